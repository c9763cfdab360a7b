/*
 * Takes an installed plugin back to an earlier version. The job finds the plugin by id, takes the
 * install lock, repairs what an interrupted install left and then runs the return itself, which
 * reads the disk again, picks a target and installs it. The target is a copy kept on this machine
 * if one fits, otherwise an earlier package listed in the catalogue. Whatever the outcome, the job
 * ends by reading the installed versions once more.
 */
#include "install/Vuelta.h"
#include "install/Instalacion.h"
#include "install/Paquete.h"
#include "install/Pasos.h"
#include "install/Reemplazo.h"
#include "install/Traida.h"
#include "gestor/Firmado.h"
#include "gestor/NombreArchivo.h"
#include "gestor/Versiones.h"
#include "red/Mensajes.h"

namespace instalacion
{
    namespace
    {
        bool debajo (const juce::String& version, const juce::String& instalada)
        {
            // An empty version is never a candidate, whatever the comparison would say of it.
            return version.isNotEmpty() && gestor::compararVersiones (version, instalada) < 0;
        }

        bool masAlta (const juce::String& a, const juce::String& b)
        {
            return gestor::compararVersiones (a, b) > 0;
        }

        // Detection works on a whole catalogue, so the plugin goes through one that holds it
        // alone; the caller's record stays as it was.
        gestor::Plugin conInstalada (const gestor::Plugin& p, const gestor::CarpetasPlugins& carpetas)
        {
            gestor::Catalogo uno;
            uno.plugins.add (p);
            uno.detectarInstaladas (carpetas.vst3, carpetas.aax);
            return uno.plugins.getReference (0);
        }
    }

    std::optional<DestinoVuelta> destinoDeVuelta (const gestor::Plugin& p)
    {
        const auto& instalada = p.versionInstalada;

        // Without an installed version nothing can be below it, and the id must be a simple name
        // before kept copies are looked up by it.
        if (instalada.isEmpty() || ! gestor::esNombreSimple (p.id))
            return std::nullopt;

        std::optional<DestinoVuelta> destino;

        // Keeps the highest version below the installed one: with 1.4 installed and 1.2, 1.3 and
        // 1.5 kept, 1.2 is taken, 1.3 replaces it and 1.5 is passed over. Between equals the first
        // stays.
        for (const auto& g : guardados (p.id))
            if (debajo (g.version, instalada) && (! destino || masAlta (g.version, destino->version)))
                destino = DestinoVuelta { g.version, g, std::nullopt };

        // A kept copy wins even over a higher listed version: kept 1.2 is chosen before listed
        // 1.3.
        if (destino)
            return destino;

        for (const auto& a : p.anteriores)
            if (debajo (a.version, instalada) && (! destino || masAlta (a.version, destino->version)))
                destino = DestinoVuelta { a.version, std::nullopt, a };

        return destino;
    }

    ResultadoVuelta volverPlugin (const gestor::Catalogo& catalogo, const gestor::Plugin& plugin, const juce::String& origen,
                                  const gestor::CarpetasPlugins& carpetas, const juce::File& temporal,
                                  const red::Control& control)
    {
        ResultadoVuelta r;
        r.nombre = plugin.nombre;

        // What is on disk now decides, not what the window last read.
        const auto p = conInstalada (plugin, carpetas);
        const auto destino = destinoDeVuelta (p);

        if (! destino)
        {
            r.sinAnterior = true;
            r.resultado = juce::Result::fail (mensajes::sinVersionAnterior (p.nombre));
            return r;
        }

        r.version = destino->version;

        // Looked for before the kept copy is opened, so a blocked plugin leaves that copy in place
        // for another try.
        if (auto bloqueo = buscarBloqueo (p, carpetas.vst3, carpetas.aax))
        {
            r.retenido = bloqueo;
            return r;
        }

        // From here p tells what is on disk and q what is to be installed.
        auto q = p;
        q.version = destino->version;

        if (const auto& g = destino->guardado)
        {
            // Checked whole before anything moves: a copy changed since it was
            // kept is never installed, and is of no more use.
            if (! guardadoIntacto (*g))
            {
                descartarGuardado (g->carpeta);
                r.alterado = true;
                r.resultado = juce::Result::fail (mensajes::guardadoAlterado (p.nombre, g->version));
                return r;
            }

            pasos::paso ("guardado comprobado");

            // It stops counting as kept before its bundles move: a kill from
            // here on loses the kept copy, never leaves half of one counted.
            abrirGuardado (g->carpeta);
            pasos::paso ("guardado abierto");

            r.resultado = instalarPaquete (g->carpeta, q, carpetas, true).resultado;
            // Goes whether or not the install succeeded, as an opened copy no longer counts as
            // kept.
            descartarGuardado (g->carpeta);
            return r;
        }

        const auto& a = *destino->anterior;
        q.archivo = a.archivo;
        q.sha256 = a.sha256;
        q.bytes = a.bytes;

        juce::String rechazado;

        // The older package must pass the same test as a normal install, with its own checksum and
        // size, before anything is fetched.
        if (gestor::instalables (catalogo, { q }, rechazado).isEmpty())
        {
            r.resultado = juce::Result::fail (mensajes::sinSumaFirmada (a.archivo));
            return r;
        }

        const auto trabajo = carpetaTrabajoPrivada (temporal, prefijoTrabajo);
        const auto hecho = instalarPlugins ({ q }, origen, trabajo, carpetas, control);
        trabajo.deleteRecursively (false);

        r.resultado = hecho.resultado;

        // Only one plugin was requested, so the first held entry is the one to report.
        if (! hecho.retenidos.isEmpty())
            r.retenido = hecho.retenidos.getFirst();

        return r;
    }

    ResultadoVuelta trabajoDeVuelta (const gestor::Catalogo& catalogo, const juce::String& id, const juce::String& origen,
                                     const gestor::CarpetasPlugins& carpetas, const juce::File& temporal,
                                     const red::Control& control)
    {
        ResultadoVuelta r;
        const gestor::Plugin* plugin = nullptr;

        // If an id is repeated, the first record wins. The pointer refers into catalogo, which
        // outlives its use here.
        for (const auto& p : catalogo.plugins)
            if (p.id == id && plugin == nullptr)
                plugin = &p;

        if (plugin == nullptr)
        {
            r.sinAnterior = true;
            r.nombre = id;
            r.resultado = juce::Result::fail (mensajes::sinVersionAnterior (id));
        }
        else
        {
            plataforma::CerrojoInstalacion cerrojo;

            if (cerrojo.tomado())
            {
                // Comes before volverPlugin reads the installed version, because the repair can
                // change what is on disk.
                recuperarInstalacion (carpetas.vst3, carpetas.aax);
                r = volverPlugin (catalogo, *plugin, origen, carpetas, temporal, control);
            }
            else
            {
                r.cerrojo = cerrojo.estado();
                r.nombre = plugin->nombre;
            }
        }

        // Set last because volverPlugin's result replaces the whole of r; a refused lock or an
        // unknown id gets a fresh catalogue too.
        r.catalogo = catalogo;
        r.catalogo.detectarInstaladas (carpetas.vst3, carpetas.aax);
        return r;
    }
}
