#include "sesion/CargadorFotos.h"
#include "gestor/Imagenes.h"
#include "gestor/Miniaturas.h"
#include "plataforma/Plataforma.h"

CargadorFotos::CargadorFotos (int numeroHilos, int cpu) : milisegundosCPU (cpu)
{
    // One decoder and at least one fetcher; all made before any starts, as
    // each looks at which one it is.
    for (int i = 0; i < juce::jmax (2, numeroHilos); ++i)
        hilos.add (new Hilo (*this));

    for (auto* h : hilos)
        h->startThread();
}

CargadorFotos::~CargadorFotos()
{
    parar();
}

bool CargadorFotos::parar()
{
    {
        const std::lock_guard<std::mutex> lock (candado);
        salir = true;
        pedidos.clear();
        porDecodificar.clear();
        porDescargar.clear();
    }

    avisoDescarga.notify_all();
    avisoDecodificacion.notify_all();

    for (auto* h : hilos)
    {
        h->signalThreadShouldExit();
        h->cancelacion.cancelar();
    }

    bool limpio = true;

    for (auto* h : hilos)
        limpio = h->stopThread (8000) && limpio;

    return limpio;
}

void CargadorFotos::pedir (const void* clave, const juce::String& imagen, int ancho, int alto,
                           std::function<void (const juce::Image&)> entregar)
{
    Pedido pedido { clave, imagen, ancho, alto, std::move (entregar) };

    {
        const std::lock_guard<std::mutex> lock (candado);

        if (salir)
            return;

        pedidos.push_back (std::move (pedido));
    }

    // One fetcher is enough: one that finds the address being fetched leaves
    // the request to the thread fetching it, which looks again when done.
    avisoDescarga.notify_one();
}

void CargadorFotos::olvidar (const void* clave)
{
    const std::lock_guard<std::mutex> lock (candado);
    for (auto* cola : { &pedidos, &porDecodificar })
        cola->erase (std::remove_if (cola->begin(), cola->end(), [clave] (const Pedido& p) { return p.clave == clave; }),
                     cola->end());
}

void CargadorFotos::nuevaRonda (const juce::StringArray& imagenes, bool local)
{
    {
        const std::lock_guard<std::mutex> lock (candado);

        if (salir)
            return;

        catalogoLocal = local;
        fallidas.clear();
        porDescargar.clear();

        for (const auto& i : imagenes)
            if (i.isNotEmpty())
                porDescargar.push_back (i);
    }

    avisoDescarga.notify_all();
}

juce::Image CargadorFotos::aTamano (const juce::Image& foto, int ancho, int alto)
{
    return gestor::aTamano (foto, ancho, alto);
}

CargadorFotos::Descarga CargadorFotos::asegurar (const juce::String& imagen, Hilo& hilo, std::unique_lock<std::mutex>& lock)
{
    if (fallidas.count (imagen) != 0)
        return Descarga::fallida;

    // No other thread fetches this address meanwhile: one transfer per address.
    enCurso.insert (imagen);
    const auto local = catalogoLocal;
    lock.unlock();
    const bool bien = gestor::descargarImagen (imagen, local, &hilo.cancelacion);
    lock.lock();
    enCurso.erase (imagen);

    if (! bien)
        fallidas.insert (imagen);

    return bien ? Descarga::lista : Descarga::fallida;
}

void CargadorFotos::entregar (const Pedido& p, const juce::Image& foto)
{
    juce::MessageManager::callAsync ([entregar = p.entregar, foto] { entregar (foto); });
}

void CargadorFotos::Hilo::run()
{
    // Below the message thread: a picture may come a little later, a frame
    // should not.
    plataforma::hiloDeFondo();
    cargador.trabajar (*this);
}

void CargadorFotos::trabajar (Hilo& hilo)
{
    std::unique_lock<std::mutex> lock (candado);

    // The first thread only decodes, one picture at a time: a large picture
    // takes its whole size in memory while it is decoded, and the allocator
    // keeps such blocks per thread, so decoding on every thread would hold
    // that much on each of them. The message thread keeps a core. It first
    // clears what killed transfers left in the cache; no fetch starts before.
    if (&hilo == hilos.getFirst())
    {
        lock.unlock();
        gestor::limpiarImagenes();
        lock.lock();
        cacheLimpia = true;
        avisoDescarga.notify_all();

        while (! salir)
        {
            if (porDecodificar.empty())
            {
                avisoDecodificacion.wait (lock);
                continue;
            }

            const auto p = std::move (porDecodificar.front());
            porDecodificar.pop_front();
            lock.unlock();
            // Closing the window ends a decode at its next row or chunk.
            gestor::LimitesDecodificacion limites { [&hilo] { return ! hilo.threadShouldExit(); }, milisegundosCPU };
            ++empezadas;
            const auto foto = gestor::fotoParaTarjeta (p.imagen, p.ancho, p.alto, limites);
            decodificadas += foto.decodificada ? 1 : 0;
            entregar (p, foto.imagen);
            lock.lock();
        }

        return;
    }

    while (! salir)
    {
        if (! cacheLimpia)
        {
            avisoDescarga.wait (lock);
            continue;
        }

        const auto libre = [this] (const juce::String& imagen) { return enCurso.count (imagen) == 0; };

        // The cards' pictures first, oldest request first.
        const auto pedido = std::find_if (pedidos.begin(), pedidos.end(), [&] (const Pedido& p) { return libre (p.imagen); });

        if (pedido != pedidos.end())
        {
            auto p = std::move (*pedido);
            pedidos.erase (pedido);

            if (asegurar (p.imagen, hilo, lock) == Descarga::lista)
            {
                porDecodificar.push_back (std::move (p));
                avisoDecodificacion.notify_one();
            }
            else
            {
                lock.unlock();
                entregar (p, {});
                lock.lock();
            }

            continue;
        }

        // Then the rest of the catalogue's pictures, into the cache only.
        const auto resto = std::find_if (porDescargar.begin(), porDescargar.end(), libre);

        if (resto != porDescargar.end())
        {
            const auto imagen = *resto;
            porDescargar.erase (resto);
            asegurar (imagen, hilo, lock);
            continue;
        }

        // Nothing to do (or only addresses another thread is fetching, which
        // takes their requests when done): sleep until there is; no polling.
        avisoDescarga.wait (lock);
    }
}
