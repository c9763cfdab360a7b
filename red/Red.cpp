/*
 * Opens an address as a stream, following redirects by hand, and reads whole bodies into memory
 * under a size cap. In abrir, each HTTP stream is registered with the Cancelacion before it
 * connects, and the final one is wrapped in a FlujoConPlazo that the returned Flujo owns. The
 * Flujo unregisters the stream when it is destroyed. leerBytes drains it and then asks incompleto
 * whether the body can be trusted to be whole, and leerTexto decodes the result.
 */
#include "red/Red.h"
#include "red/Copia.h"
#include "red/Texto.h"

namespace red
{
    bool Cancelacion::registrar (juce::WebInputStream* flujo)
    {
        std::lock_guard<std::mutex> l (candado);

        // Tested under the lock that cancelar takes: a cancellation either comes first and is seen
        // here, or comes later and finds activo set.
        if (cancelado)
            return false;

        activo = flujo;
        return true;
    }

    void Cancelacion::soltar (juce::WebInputStream* flujo)
    {
        std::lock_guard<std::mutex> l (candado);

        // A late call for an earlier stream must not unregister the one that has since taken its
        // place.
        if (activo == flujo)
            activo = nullptr;
    }

    bool Cancelacion::enCurso()
    {
        std::lock_guard<std::mutex> l (candado);
        return activo != nullptr;
    }

    void Cancelacion::cancelar()
    {
        std::lock_guard<std::mutex> l (candado);
        cancelado = true;

        // Done with the lock held: soltar needs the same lock, so an owner that unregisters before
        // destroying its stream cannot free it during this call.
        if (activo != nullptr)
            activo->cancel();
    }

    // The raw pointers are emptied in the source, or its destructor would unregister a stream that
    // the new object still uses.
    Flujo::Flujo (Flujo&& otro) noexcept
        : entrada (std::move (otro.entrada)),
          estado (otro.estado),
          longitud (otro.longitud),
          cabeceras (std::move (otro.cabeceras)),
          web (std::exchange (otro.web, nullptr)),
          cancelacion (std::exchange (otro.cancelacion, nullptr)),
          plazo (std::exchange (otro.plazo, nullptr)),
          plazoVencido (otro.plazoVencido)
    {
    }

    Flujo::~Flujo()
    {
        // Runs before the members are destroyed, so the stream in entrada is still alive while it
        // is unregistered.
        if (cancelacion != nullptr && web != nullptr)
            cancelacion->soltar (web);
    }

    namespace
    {
        bool esRedireccion (int estado)
        {
            return estado == 301 || estado == 302 || estado == 303 || estado == 307 || estado == 308;
        }

        juce::String esquemaDe (const juce::String& direccion)
        {
            return direccion.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
        }

        juce::String resolver (const juce::String& base, const juce::String& destino)
        {
            if (destino.containsIgnoreCase ("://"))
                return destino;

            const auto esquema = esquemaDe (base);

            if (destino.startsWith ("//"))
                return esquema + ":" + destino;

            // The search starts past "://", so the slash found is the path's first; with "https"
            // that is index 8. Negative means the address has no path.
            const auto inicioRuta = base.indexOf (esquema.length() + 3, "/");
            const auto raiz = inicioRuta < 0 ? base : base.substring (0, inicioRuta);

            if (destino.startsWithChar ('/'))
                return raiz + destino;

            // The query goes first, as it may hold slashes: from "/a/b?c=d/e", the target "f"
            // gives "/a/f".
            const auto sinConsulta = base.upToFirstOccurrenceOf ("?", false, false);
            const auto carpeta = inicioRuta < 0 ? raiz + "/" : sinConsulta.upToLastOccurrenceOf ("/", true, false);
            return carpeta + destino;
        }
    }

    juce::String destinoPermitido (const juce::String& original, const juce::String& actual, const juce::String& location)
    {
        const auto siguiente = resolver (actual, location);
        const auto esquema = esquemaDe (siguiente);

        if (esquema != "http" && esquema != "https")
            return {};

        // Judged against the first address, not the current hop, so a chain that began in https
        // stays there throughout.
        if (esquemaDe (original) == "https" && esquema != "https")
            return {};

        return siguiente;
    }

    bool Control::esperar (int ms) const
    {
        // A given pausa decides alone: neither seguir nor the cancellation is asked here.
        if (pausa)
            return pausa (ms);

        const auto fin = juce::Time::getMillisecondCounterHiRes() + ms;

        while (juce::Time::getMillisecondCounterHiRes() < fin)
        {
            if (! sigue() || (cancelacion != nullptr && cancelacion->cancelada()))
                return false;

            // Short sleeps, so a stop is noticed within about 20 ms instead of after the whole
            // pause.
            juce::Thread::sleep (20);
        }

        // Asked once more, which also covers a pause of 0 ms, where the loop never runs.
        return sigue();
    }

    juce::String cabecera (const Flujo& flujo, const juce::String& nombre)
    {
        // JUCE's header pairs compare their keys without letter case.
        return flujo.cabeceras[nombre].trim();
    }

    Flujo abrir (const juce::URL& direccion, Cancelacion* cancelacion, const Limites& limites, const juce::String& cabecerasExtra)
    {
        Flujo flujo;

        if (direccion.isLocalFile())
        {
            flujo.entrada = direccion.getLocalFile().createInputStream();

            // A file that cannot be opened leaves entrada null and longitud at -1.
            if (flujo.entrada != nullptr)
                flujo.longitud = flujo.entrada->getTotalLength();

            return flujo;
        }

        auto actual = direccion;
        const auto inicio = juce::Time::getMillisecondCounterHiRes();

        for (int saltos = 0;; ++saltos)
        {
            // Redirects and connections count against the whole transfer's time.
            if (limites.plazoTotalMs > 0 && juce::Time::getMillisecondCounterHiRes() - inicio > (double) limites.plazoTotalMs)
            {
                // After a redirect, estado still holds that answer's status; 0 marks that no final
                // answer came.
                flujo.estado = 0;
                flujo.plazoVencido = true;
                return flujo;
            }

            auto web = std::make_unique<juce::WebInputStream> (actual, false);
            web->withConnectionTimeout (tiempoConexionMs);
            web->withNumRedirectsToFollow (0); // followed here, so that each target can be checked

            if (cabecerasExtra.isNotEmpty())
                web->withExtraHeaders (cabecerasExtra);

            // Registered before connecting, so that cancelar can also reach a blocked connection.
            // Once cancelled, the flow returns without a stream.
            if (cancelacion != nullptr && ! cancelacion->registrar (web.get()))
                return flujo;

            flujo.web = web.get();
            flujo.cancelacion = cancelacion;

            const bool conectado = web->connect (nullptr);
            flujo.estado = web->getStatusCode();

            // A transfer that broke off after the server answered still gives its
            // stream: the reader then reports it as incomplete.
            if (! conectado || (web->isError() && flujo.estado == 0))
            {
                // Unregistered before web is destroyed on return; flujo.web is then cleared so the
                // destructor does not touch a dead pointer.
                if (cancelacion != nullptr)
                    cancelacion->soltar (web.get());

                flujo.web = nullptr;
                return flujo;
            }

            // With a maximum of 5, saltos 0 to 4 are followed; a sixth redirect is handed back as
            // the answer, its 3xx status included. So is one without a Location.
            if (esRedireccion (flujo.estado) && saltos < maximoRedirecciones)
            {
                const auto destino = web->getResponseHeaders()["Location"].trim();

                if (destino.isNotEmpty())
                {
                    if (cancelacion != nullptr)
                        cancelacion->soltar (web.get());

                    flujo.web = nullptr;
                    // The first address sets the https rule, while the current one is the base for
                    // a relative target.
                    const auto siguiente = destinoPermitido (direccion.toString (true), actual.toString (true), destino);

                    if (siguiente.isEmpty())
                        return flujo;

                    actual = juce::URL (siguiente);
                    continue;
                }
            }

            flujo.longitud = web->getTotalLength();
            flujo.cabeceras = web->getResponseHeaders();
            // Length and headers are taken before this move empties web. flujo.web stays valid
            // because the wrapper now owns the stream, and inicio makes the earlier hops count
            // towards its deadline.
            auto conPlazo = std::make_unique<FlujoConPlazo> (std::move (web), limites, inicio);
            flujo.plazo = conPlazo.get();
            flujo.entrada = std::move (conPlazo);
            return flujo;
        }
    }

    bool incompleto (const Flujo& flujo, juce::int64 leidos)
    {
        if (flujo.vencido())
            return true;

        if (flujo.web != nullptr && flujo.web->isError())
            return true;

        // An unknown length (-1) cannot be checked; a known one must match exactly, so surplus
        // bytes count as incomplete too.
        return flujo.longitud >= 0 && leidos != flujo.longitud;
    }

    std::optional<juce::MemoryBlock> leerBytes (Flujo& flujo, juce::int64 limite)
    {
        // A failed open thus gives an empty block, not nullopt; callers tell the two apart by
        // estado and vencido().
        if (flujo.entrada == nullptr)
            return juce::MemoryBlock();

        juce::MemoryOutputStream memoria;
        const auto v = copia::volcar (*flujo.entrada, memoria, limite);

        // Exactly limite bytes are accepted. A partial body is dropped whole, never returned.
        if (v.escritos > limite || incompleto (flujo, v.escritos))
            return std::nullopt;

        return memoria.getMemoryBlock();
    }

    std::optional<juce::String> leerTexto (Flujo& flujo, juce::int64 limite)
    {
        const auto bytes = leerBytes (flujo, limite);

        if (! bytes)
            return std::nullopt;

        return decodificar (bytes->getData(), bytes->getSize());
    }
}
