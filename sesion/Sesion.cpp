#include "sesion/Sesion.h"
#include "gestor/Carpetas.h"
#include "gestor/Comprobacion.h"
#include "gestor/Versiones.h"
#include "install/Reparacion.h"
#include "plataforma/Plataforma.h"
#include <filesystem>

namespace sesion
{
    // The one worker: it waits for a job, runs it, and waits again. Its
    // jobs run one after another, in the order given.
    class Sesion::Trabajador : public juce::Thread
    {
    public:
        Trabajador() : juce::Thread ("gestor") {}

        // Any thread.
        void dar (std::function<void()> trabajo)
        {
            {
                const juce::ScopedLock cierre (seccion);
                pendientes.push_back (std::move (trabajo));
            }

            hay.signal();
        }

        // Wakes the worker to end; the running job must see threadShouldExit.
        void parar()
        {
            signalThreadShouldExit();
            hay.signal();
        }

    private:
        void run() override
        {
            while (! threadShouldExit())
            {
                std::function<void()> trabajo;

                {
                    const juce::ScopedLock cierre (seccion);

                    if (! pendientes.empty())
                    {
                        trabajo = std::move (pendientes.front());
                        pendientes.erase (pendientes.begin());
                    }
                }

                if (trabajo)
                    trabajo();
                else
                    hay.wait (-1);
            }
        }

        juce::CriticalSection seccion;
        std::vector<std::function<void()>> pendientes;
        juce::WaitableEvent hay;
    };

    std::atomic<int> Sesion::finalesForzados { 0 };

    Sesion::Sesion (const Fuentes& f)
        : origen (f), trabajador (std::make_unique<Trabajador>())
    {
        // Made here, on the message thread: the worker only copies it.
        yo = this;
        marcas = marcasCarpetas();
        trabajador->startThread();
        startTimer (vigilanciaMs);
    }

    Sesion::~Sesion()
    {
        stopTimer();

        // The worker reads members: stop it before any of them goes.
        trabajador->parar();
        cancelacion.cancelar();

        if (! trabajador->stopThread (8000))
            ++finalesForzados;

        trabajador = nullptr;
    }

    void Sesion::enviar (std::function<void (Sesion&)> accion)
    {
        juce::MessageManager::callAsync ([w = yo, accion = std::move (accion)] {
            if (auto* s = w.get())
                accion (*s);
        });
    }

    void Sesion::avisar (const Paso& paso)
    {
        enviar ([paso] (Sesion& s) {
            if (s.oyenteActual != nullptr)
                s.oyenteActual->paso (paso);
        });
    }

    red::Control Sesion::control()
    {
        red::Control c;
        c.seguir = [this] { return ! trabajador->threadShouldExit(); };
        c.cancelacion = &cancelacion;

        // Posts only when the bar would grow by a visible step (half a
        // percent), and always the start and the end of a step: a few
        // hundred posts per step at most, and the last value before a stall
        // is always shown.
        c.avance = [this, ultima = -1.0] (juce::int64 hechos, juce::int64 total) mutable {
            const auto parte = total > 0 ? juce::jlimit (0.0, 1.0, (double) hechos / (double) total) : 0.0;

            if (hechos != 0 && parte < 1.0 && parte - ultima < 0.005)
                return;

            ultima = parte;

            enviar ([parte] (Sesion& s) {
                if (s.ocupado() && s.oyenteActual != nullptr)
                    s.oyenteActual->progreso (parte);
            });
        };

        return c;
    }

    Sesion::Admision Sesion::admitir (std::function<Desenlace (std::optional<gestor::Catalogo>&)> trabajo)
    {
        if (ocupado())
            return Admision::ocupado;

        ++empezados;

        trabajador->dar ([this, trabajo = std::move (trabajo)] {
            std::optional<gestor::Catalogo> nuevo;
            auto desenlace = trabajo (nuevo);

            // Holds may change in any job, or in another instance: read
            // again as every job ends, off the message thread.
            auto vistos = gestor::leerMantenidos();

            enviar ([d = std::move (desenlace), n = std::move (nuevo), v = std::move (vistos)] (Sesion& s) mutable {
                s.alTerminar (std::move (d), std::move (n), std::move (v));
            });
        });

        if (oyenteActual != nullptr)
            oyenteActual->ocupacion (true);

        return Admision::empezado;
    }

    void Sesion::alTerminar (Desenlace desenlace, std::optional<gestor::Catalogo> nuevo, gestor::Mantenidos vistos)
    {
        if (nuevo)
            actual = std::move (*nuevo);

        // A list that does not read well holds nothing; a check says so.
        desenlace.mantenidosIlegibles = vistos.estado != gestor::Mantenidos::Estado::bien;
        mantenidos = std::move (vistos);

        ++terminados;

        // A job of ours that found the lock held waits, like the lock's
        // watch, for it to be let go; any other end has read the disk itself.
        cerrojoVisto = desenlace.tipo == Desenlace::Tipo::otraInstalacion;
        marcas = marcasCarpetas();

        if (oyenteActual != nullptr)
        {
            oyenteActual->ocupacion (false);
            oyenteActual->terminado (desenlace);
        }
    }

    Sesion::Admision Sesion::lanzar (std::function<void()> trabajo)
    {
        return admitir ([trabajo = std::move (trabajo)] (std::optional<gestor::Catalogo>&) {
            if (trabajo)
                trabajo();

            return Desenlace {};
        });
    }

    Desenlace Sesion::trabajoComprobar (std::optional<gestor::Catalogo>& nuevo)
    {
        avisar ({ Paso::Tipo::comprobando, {}, 0, 0 });

        auto hecho = gestor::comprobarCatalogo (origen.ubicacionCatalogo, gestor::carpetaVST3(), gestor::carpetaAAX(),
                                                { origen.claveCatalogo, plataforma::archivoSerieCatalogo() }, &cancelacion);

        Desenlace d;

        // A refused catalogue changes nothing here.
        if (! hecho.catalogo)
        {
            d.tipo = Desenlace::Tipo::catalogoRechazado;
            d.rechazo = hecho.rechazo;
            d.caduca = hecho.caduca;
            d.estadoHttp = hecho.estadoHttp;
            d.lugar = hecho.lugar;
            d.motivo = hecho.motivo;
            return d;
        }

        nuevo = std::move (hecho.catalogo);
        d.tipo = Desenlace::Tipo::comprobado;
        d.hora = juce::Time::getCurrentTime();
        return d;
    }

    Sesion::Admision Sesion::empezar()
    {
        return admitir ([this] (std::optional<gestor::Catalogo>& nuevo) {
            instalacion::repararAlEmpezar (gestor::carpetaVST3(), gestor::carpetaAAX(),
                                           juce::File::getSpecialLocation (juce::File::tempDirectory),
                                           origen.lugaresGestor.programa);
            return trabajoComprobar (nuevo);
        });
    }

    Sesion::Admision Sesion::comprobar()
    {
        return admitir ([this] (std::optional<gestor::Catalogo>& nuevo) { return trabajoComprobar (nuevo); });
    }

    Sesion::Admision Sesion::instalar (const juce::Array<gestor::Plugin>& plugins)
    {
        if (plugins.isEmpty())
            return Admision::nada;

        // The job reads its own copy: the message thread keeps the current one.
        return admitir ([this, plugins, catalogo = actual] (std::optional<gestor::Catalogo>& nuevo) {
            auto c = control();
            c.etapa = [this] (const red::Control::Etapa& e) {
                avisar ({ Paso::Tipo::descargando, e.nombre, e.reintento, e.reintentos });
            };

            auto hecho = instalacion::trabajoDeInstalacion (catalogo, plugins, origen.baseDescargas,
                                                            gestor::CarpetasPlugins::delSistema(),
                                                            juce::File::getSpecialLocation (juce::File::tempDirectory), c);
            // A held plugin the user updated anyway stays held, at what is
            // installed now: the badge never names a version that is gone.
            const auto vistos = gestor::leerMantenidos();

            for (const auto& p : plugins)
                if (const auto antes = vistos.de (p.id))
                    for (const auto& q : hecho.catalogo.plugins)
                        if (q.id == p.id && q.versionInstalada.isNotEmpty() && q.versionInstalada != "?"
                            && q.versionInstalada != *antes)
                            gestor::mantenerEn (p.id, q.versionInstalada);

            nuevo = std::move (hecho.catalogo);
            return Desenlace::deInstalacion (hecho.resultado);
        });
    }

    Sesion::Admision Sesion::actualizarTodo()
    {
        if (ocupado())
            return Admision::ocupado;

        return instalar (paraActualizarTodo());
    }

    juce::Array<gestor::Plugin> Sesion::paraActualizarTodo() const
    {
        return gestor::pluginsParaActualizarTodo (actual, mantenidos);
    }

    std::optional<juce::String> Sesion::mantenido (const juce::String& id) const
    {
        return mantenidos.de (id);
    }

    Sesion::Admision Sesion::mantener (const juce::String& id)
    {
        const gestor::Plugin* plugin = nullptr;

        for (const auto& p : actual.plugins)
            if (p.id == id)
                plugin = &p;

        // Only an installed plugin whose version could be read has a version to stay at.
        if (plugin == nullptr || plugin->versionInstalada.isEmpty() || plugin->versionInstalada == "?")
            return Admision::nada;

        if (ocupado())
            return Admision::ocupado;

        return admitir ([id, nombre = plugin->nombre, version = plugin->versionInstalada] (std::optional<gestor::Catalogo>&) {
            Desenlace d;
            d.plugins.add (nombre);
            d.version = version;
            d.tipo = gestor::mantenerEn (id, version) ? Desenlace::Tipo::mantenido : Desenlace::Tipo::mantenerImposible;
            d.lugar = gestor::archivoMantenidos().getFullPathName();
            return d;
        });
    }

    Sesion::Admision Sesion::soltar (const juce::String& id)
    {
        const auto version = mantenido (id);

        if (! version)
            return Admision::nada;

        if (ocupado())
            return Admision::ocupado;

        auto nombre = id;

        for (const auto& p : actual.plugins)
            if (p.id == id)
                nombre = p.nombre;

        return admitir ([id, nombre, version = *version] (std::optional<gestor::Catalogo>&) {
            Desenlace d;
            d.plugins.add (nombre);
            d.version = version;
            d.tipo = gestor::soltarEn (id) ? Desenlace::Tipo::soltado : Desenlace::Tipo::mantenerImposible;
            d.lugar = gestor::archivoMantenidos().getFullPathName();
            return d;
        });
    }

    Sesion::Admision Sesion::gestorNuevo()
    {
        return admitir ([this, catalogo = actual] (std::optional<gestor::Catalogo>&) {
            auto c = control();
            c.etapa = [this] (const red::Control::Etapa& e) {
                avisar ({ Paso::Tipo::descargandoGestor, {}, e.reintento, e.reintentos });
            };

            return Desenlace::deGestor (instalacion::trabajoDeGestorNuevo (catalogo, origen.gestor, origen.lugaresGestor, c));
        });
    }

    void Sesion::ponerCatalogo (gestor::Catalogo nuevo)
    {
        actual = std::move (nuevo);

        if (oyenteActual != nullptr)
            oyenteActual->catalogoNuevo (actual);
    }

    namespace
    {
        // To the file system's own precision: JUCE's is the second, and a
        // quick job fits in one.
        juce::int64 marcaDe (const juce::File& carpeta)
        {
#if JUCE_WINDOWS
            const std::filesystem::path ruta (carpeta.getFullPathName().toWideCharPointer());
#else
            const std::filesystem::path ruta (carpeta.getFullPathName().toStdString());
#endif
            std::error_code error;
            const auto hora = std::filesystem::last_write_time (ruta, error);
            return error ? 0 : (juce::int64) hora.time_since_epoch().count();
        }
    }

    std::pair<juce::int64, juce::int64> Sesion::marcasCarpetas()
    {
        // Putting a bundle in place or taking one away renames an entry of
        // its plugin folder, which changes the folder's modification time.
        return { marcaDe (gestor::carpetaVST3()), marcaDe (gestor::carpetaAAX()) };
    }

    void Sesion::timerCallback()
    {
        // A job of ours reads the disk again as it ends.
        if (ocupado())
            return;

        // A quick job may start and end between two looks: the plugin
        // folders it changed tell of it.
        const bool enUso = plataforma::cerrojoEnUso();
        const auto ahora = marcasCarpetas();
        const bool liberado = ! enUso && (cerrojoVisto || ahora != marcas);
        cerrojoVisto = enUso;

        if (! liberado)
            return;

        marcas = ahora;

        admitir ([catalogo = actual] (std::optional<gestor::Catalogo>& nuevo) mutable {
            catalogo.detectarInstaladas (gestor::carpetaVST3(), gestor::carpetaAAX());
            nuevo = std::move (catalogo);

            Desenlace d;
            d.tipo = Desenlace::Tipo::releido;
            return d;
        });
    }
}
