#include "install/Colocacion.h"
#include "red/Descarga.h"
#include "red/Fallos.h"
#include "install/Paquete.h"
#include "install/Traida.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"
#include "install/Pasos.h"
#include "install/Instalacion.h"
#include "install/Reparacion.h"
#include "red/Copia.h"

namespace instalacion
{
    LugaresGestor LugaresGestor::delSistema()
    {
        LugaresGestor l;
        l.programa = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        l.copiaInstalada = plataforma::copiaInstalada();
        l.accesoMenuInicio = plataforma::accesoMenuInicio();
        l.accesoEscritorio = plataforma::accesoEscritorio();
        l.carpetaActualizacion = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                     .getChildFile (prefijoActualizacion);
        return l;
    }

    namespace
    {
        // A program file is copied beside its destination under a name of the job
        // alone (".nuevo-<id>") and forced to disk, then, once checked, renamed to
        // ".listo-<id>": a ready copy is always whole, so the repair may put it in
        // place; a copy still being written never is.
        juce::File enCopia (const juce::File& programa, const juce::String& id) { return programa.getSiblingFile (programa.getFileName() + ".nuevo-" + id); }
        juce::File listo (const juce::File& programa, const juce::String& id) { return programa.getSiblingFile (programa.getFileName() + ".listo-" + id); }

        // Copies of exactly the form above, with their job's id.
        juce::Array<juce::File> preparados (const juce::File& programa, const juce::String& clase)
        {
            if (! programa.getParentDirectory().isDirectory())
                return {};

            const auto prefijo = programa.getFileName() + "." + clase + "-";
            auto lista = programa.getParentDirectory().findChildFiles (juce::File::findFiles, false, prefijo + "*");
            lista.removeIf ([&] (const juce::File& f) {
                return f.isSymbolicLink() || ! plataforma::esIdentificadorUnico (f.getFileName().substring (prefijo.length()));
            });
            return lista;
        }

        // Repairs one program file's folder: a missing program file comes back
        // from the set-aside ".old", else from a ready copy; staged copies go.
        void repararPrograma (const juce::File& programa)
        {
            const auto apartado = programaApartado (programa);

            if (! programa.exists())
            {
                if (apartado.existsAsFile() && ! apartado.isSymbolicLink())
                    plataforma::renombrar (apartado, programa);

                for (const auto& f : preparados (programa, "listo"))
                    if (! programa.exists())
                        plataforma::renombrar (f, programa);
            }

            for (const auto* clase : { "nuevo", "listo" })
                for (const auto& f : preparados (programa, clase))
                    f.deleteFile();

            if (programa.getParentDirectory().isDirectory())
                plataforma::sincronizarCarpeta (programa.getParentDirectory());
        }

        // Copies origen beside destino as a ready copy, whole, on disk, startable
        // and, when fiable is given, trusted by it; whatever fails is removed.
        // A trust check that fails gives fallaFiable.
        // Why a copy beside the program was not made ready.
        enum class FalloCopia
        {
            ninguno,
            carpetaCerrada, // its folder takes no new file
            noFiable,       // copied, but not trusted there
            otro
        };

        struct CopiaPreparada
        {
            red::Resultado resultado = juce::Result::ok();
            FalloCopia fallo = FalloCopia::ninguno;
        };

        CopiaPreparada prepararCopia (const juce::File& origen, const juce::File& destino, const juce::String& id,
                                      std::function<bool (const juce::File&)> fiable = {},
                                      const red::Resultado& fallaFiable = {})
        {
            const auto copia = enCopia (destino, id);
            bool cerrada = false;
            auto r = copia::copiarArchivo (origen, copia, true, &cerrada);
            auto fallo = r.failed() ? (cerrada ? FalloCopia::carpetaCerrada : FalloCopia::otro) : FalloCopia::ninguno;

            if (r.wasOk() && (copia.getSize() != origen.getSize() || ! plataforma::hacerEjecutable (copia)))
            {
                r = fallos::noSePuedeCopiar (copia);
                fallo = FalloCopia::otro;
            }

            if (r.wasOk() && fiable && ! fiable (copia))
            {
                r = fallaFiable;
                fallo = FalloCopia::noFiable;
            }

            pasos::paso ("programa copiado");

            if (r.wasOk() && ! plataforma::renombrar (copia, listo (destino, id)))
            {
                r = fallos::noSePuedeCopiar (copia);
                fallo = FalloCopia::otro;
            }

            if (r.failed())
                copia.deleteFile();
            else
                plataforma::sincronizarCarpeta (destino.getParentDirectory());

            return { r, fallo };
        }
    }

    void repararGestor (const LugaresGestor& lugares)
    {
        plataforma::CerrojoInstalacion cerrojo;

        if (! cerrojo.tomado())
            return;

        repararPrograma (lugares.copiaInstalada);

        if (lugares.programa != lugares.copiaInstalada)
            repararPrograma (lugares.programa);
    }

    bool colocarGestor (const LugaresGestor& lugares)
    {
        const auto& programa = lugares.programa;
        const auto& copia = lugares.copiaInstalada;

        if (programa.getFullPathName().equalsIgnoreCase (copia.getFullPathName()))
            return false;

        // Another instance installing or updating: carry on from here.
        plataforma::CerrojoInstalacion cerrojo;

        if (! cerrojo.tomado())
            return false;

        copia.getParentDirectory().createDirectory();

        // The installed copy is replaced only by a whole, startable one, in one
        // rename; until then (a full disk, a kill) it stays as it was. A running
        // installed copy cannot be replaced on Windows: carry on here.
        const auto id = plataforma::identificadorUnico();

        if (prepararCopia (programa, copia, id).resultado.failed())
            return false;

        pasos::paso ("programa listo");

        if (! plataforma::renombrar (listo (copia, id), copia))
        {
            listo (copia, id).deleteFile();
            return false;
        }

        plataforma::sincronizarCarpeta (copia.getParentDirectory());
        pasos::paso ("programa en su sitio");

        plataforma::crearAcceso (lugares.accesoMenuInicio, copia, "Vorquelindra");
        plataforma::crearAcceso (lugares.accesoEscritorio, copia, "Vorquelindra");

        return plataforma::iniciar (copia);
    }

    namespace
    {
        // The first file in the unpacked package named like the program file,
        // letter case aside, at any depth: a folder of that name (as in
        // Vorquelindra/Vorquelindra) is never taken for it.
        juce::File buscarPrograma (const juce::File& carpeta, const juce::String& nombre)
        {
            for (const auto& elemento : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFiles))
                if (elemento.getFile().getFileName().equalsIgnoreCase (nombre))
                    return elemento.getFile();

            return {};
        }
    }

    red::Resultado actualizarGestor (const juce::String& base,
                                     const juce::String& nombrePaquete,
                                     const juce::File& carpetaActualizacion,
                                     const juce::File& programa,
                                     const juce::String& firmante,
                                     const red::Control& control,
                                     const juce::String& sha256,
                                     juce::int64 bytes)
    {
        // The name comes from the network and is joined to a folder and an address:
        // refuse it before anything is deleted or written.
        if (! gestor::esNombreSimple (nombrePaquete))
            return fallos::nombreNoValido (nombrePaquete);

        carpetaActualizacion.deleteRecursively();
        carpetaActualizacion.createDirectory();

        auto traido = traerPaquete ({ base, nombrePaquete, sha256, bytes, nombrePaquete }, carpetaActualizacion, control);

        if (traido.resultado.failed())
            return traido.resultado;

        // Whole and checked, the package stays in the update folder until the
        // next self-update empties it, like one fetched there.
        const auto zip = traido.dejarEn (carpetaActualizacion.getChildFile (nombrePaquete));
        const auto carpetaNueva = carpetaActualizacion.getChildFile ("nuevo");

        if (auto r = descomprimirPaquete (zip, carpetaNueva); r.failed())
            return r;

        const auto nuevo = buscarPrograma (carpetaNueva, programa.getFileName());

        if (nuevo == juce::File())
            return fallos::noTrae (nombrePaquete, programa);

        const auto firma = plataforma::firmaAdjunta (nuevo);

        // Checked where it will run: copied beside the program file (one volume,
        // so the swap below is two instant renames), forced to disk, then trusted.
        const auto id = plataforma::identificadorUnico();

        const auto fiable = [&] (const juce::File& f) { return plataforma::firmaValida (f, firma, firmante); };

        if (auto c = prepararCopia (nuevo, programa, id, fiable, fallos::firmaNoValida (programa)); c.resultado.failed())
        {
            if (c.fallo == FalloCopia::noFiable)
                return c.resultado;

            // A folder that takes no new file does not let the program be set aside either.
            return c.fallo == FalloCopia::carpetaCerrada ? fallos::noSePuedeApartar (programa)
                                                         : fallos::noSePuedeColocarGestor (programa);
        }

        const auto preparado = listo (programa, id);
        const auto apartado = programaApartado (programa);

        // Only our own set-aside file goes; anything else of that name stays, and
        // the program is not set aside over it.
        if (apartado.existsAsFile() && ! apartado.isSymbolicLink())
            apartado.deleteFile();

        pasos::paso ("gestor listo");

        if (apartado.exists() || apartado.isSymbolicLink())
        {
            preparado.deleteFile();
            return fallos::noSePuedeApartar (programa);
        }

        if (! plataforma::apartarPrograma (programa, apartado))
        {
            preparado.deleteFile();
            return fallos::noSePuedeApartar (programa);
        }

        pasos::paso ("gestor apartado");

        if (! plataforma::renombrar (preparado, programa))
        {
            // Set aside as a second name, the program is still in place.
            if (programa.existsAsFile())
                apartado.deleteFile();
            else
                plataforma::renombrar (apartado, programa);

            preparado.deleteFile();
            return fallos::noSePuedeColocarGestor (programa);
        }

        plataforma::sincronizarCarpeta (programa.getParentDirectory());
        pasos::paso ("gestor en su sitio");

        traido.soltar();
        plataforma::iniciar (programa);
        return juce::Result::ok();
    }
}
