#include "install/Reemplazo.h"
#include "install/Guardados.h"
#include "install/Pasos.h"
#include "install/Tiempos.h"
#include "gestor/NombreArchivo.h"
#include "red/Copia.h"
#include "red/Paralelo.h"
#include "red/Fallos.h"
#include "plataforma/Plataforma.h"
#include <algorithm>
#include <cstring>
#include <optional>

namespace instalacion
{
    namespace
    {
        constexpr char prefijoPreparacion[] = ".Vorquelindra-preparacion-";
        constexpr char cabeceraDiario[] = "vorquelindra diario 2";

        bool esBundle (const juce::String& nombre)
        {
            return juce::File::createFileWithoutCheckingPath (nombre).hasFileExtension ("vst3;aaxplugin")
                   && gestor::esNombreSimple (nombre);
        }

        // What a hidden name in a plugin folder stands for.
        struct Resto
        {
            juce::String destino; // name of the installed bundle
            juce::String clase;   // "nuevo", "viejo" or "diario"
            juce::String id;
            bool temporal = false; // a journal not yet in place (".tmp")
        };

        // Only the exact forms this program writes, always with their job's id.
        std::optional<Resto> leerNombre (const juce::String& nombre)
        {
            if (! nombre.startsWithChar ('.'))
                return std::nullopt;

            for (const auto* clase : { "nuevo", "viejo", "diario" })
            {
                const auto marca = juce::String (".") + clase + "-";
                const auto donde = nombre.lastIndexOf (marca);

                if (donde <= 1)
                    continue;

                Resto r;
                r.destino = nombre.substring (1, donde);
                r.clase = clase;
                r.id = nombre.substring (donde + marca.length());

                if (r.clase == "diario" && r.id.endsWith (".tmp"))
                {
                    r.temporal = true;
                    r.id = r.id.dropLastCharacters (4);
                }

                if (plataforma::esIdentificadorUnico (r.id) && esBundle (r.destino))
                    return r;
            }

            return std::nullopt;
        }

        juce::String oculto (const juce::String& bundle, const juce::String& clase, const juce::String& id)
        {
            return "." + bundle + "." + clase + "-" + id;
        }

        juce::File hermano (const juce::File& destino, const juce::String& clase, const juce::String& id)
        {
            return destino.getSiblingFile (oculto (destino.getFileName(), clase, id));
        }

        // A bundle of thousands of files goes several files at a time: each
        // removal mostly waits on the file system. Links are removed, never followed.
        void borrar (const juce::File& f)
        {
            if (! f.isDirectory() || f.isSymbolicLink())
            {
                f.deleteFile();
                return;
            }

            juce::Array<juce::File> archivos, carpetas;

            for (const auto& e : juce::RangedDirectoryIterator (f, true, "*", juce::File::findFilesAndDirectories,
                                                                juce::File::FollowSymlinks::no))
                (e.isDirectory() && ! e.getFile().isSymbolicLink() ? carpetas : archivos).add (e.getFile());

            red::repartir (archivos.size(), 4, [&] (int) {
                return [&] (int i) { archivos.getReference (i).deleteFile(); return true; };
            });

            // Inner folders first; whatever could not go keeps its folder, and
            // the walk below picks it up.
            for (int i = carpetas.size(); --i >= 0;)
                carpetas.getReference (i).deleteFile();

            f.deleteRecursively (false);
        }

        //==============================================================================
        // One bundle of a change, as its journal names it.
        struct Entrada
        {
            juce::File destino;
            bool habia = false;  // an old bundle was in place when the journal was written
            bool retira = false; // nothing new comes: the old one only goes
        };

        // The bundles of one change and the job's id in their names.
        struct Cambio
        {
            juce::Array<Entrada> entradas;
            juce::String id;

            juce::File nuevo (const Entrada& e) const { return hermano (e.destino, "nuevo", id); }
            juce::File viejo (const Entrada& e) const { return hermano (e.destino, "viejo", id); }

            juce::Array<juce::File> carpetas() const
            {
                juce::Array<juce::File> c;
                for (const auto& e : entradas)
                    c.addIfNotAlreadyThere (e.destino.getParentDirectory());
                return c;
            }

            void sincronizar() const
            {
                for (const auto& c : carpetas())
                    plataforma::sincronizarCarpeta (c);
            }
        };

        // Written with our own name for the unfinished file (JUCE's temporary
        // files have a name no repair could tell from another's), forced to disk
        // and renamed, so it is either absent or complete.
        bool escribirDiario (const juce::File& diario, const Cambio& cambio)
        {
            const auto temporal = diario.getSiblingFile (diario.getFileName() + ".tmp");
            auto texto = juce::String (cabeceraDiario) + "\n";

            for (const auto& e : cambio.entradas)
                texto << (e.retira ? "retira " : e.habia ? "reemplaza "
                                                         : "estrena ")
                      << e.destino.getFileName() << "\n";

            bool escrito = false;

            if (temporal.deleteFile())
            {
                juce::FileOutputStream salida (temporal);
                escrito = salida.openedOk() && salida.writeText (texto, false, false, "\n");
                salida.flush();
                escrito = escrito && salida.getStatus().wasOk();
            }

            if (! escrito || ! plataforma::sincronizarArchivo (temporal))
            {
                temporal.deleteFile();
                return false;
            }

            pasos::paso ("diario escrito");

            if (! plataforma::renombrar (temporal, diario))
            {
                temporal.deleteFile();
                return false;
            }

            plataforma::sincronizarCarpeta (diario.getParentDirectory());
            return true;
        }

        // Where the bundles a journal names are: each in the folder of its kind.
        std::optional<Cambio> leerDiario (const juce::File& diario, const Resto& r,
                                          const juce::File& carpetaVST3, const juce::File& carpetaAAX)
        {
            const auto destinoDe = [&] (const juce::String& nombre) {
                return (juce::File::createFileWithoutCheckingPath (nombre).hasFileExtension ("aaxplugin") ? carpetaAAX : carpetaVST3)
                    .getChildFile (nombre);
            };

            Cambio cambio;
            cambio.id = r.id;

            juce::StringArray lineas;
            lineas.addLines (diario.loadFileAsString());

            if (lineas[0] != cabeceraDiario)
            {
                // An earlier version's journal: one bundle, the one it is named after.
                Entrada e { diario.getSiblingFile (r.destino) };
                e.habia = e.destino.exists() || cambio.viejo (e).exists();
                cambio.entradas.add (e);
                return cambio;
            }

            for (int i = 1; i < lineas.size(); ++i)
            {
                const auto clase = lineas[i].upToFirstOccurrenceOf (" ", false, false);
                const auto nombre = lineas[i].fromFirstOccurrenceOf (" ", false, false);

                if (lineas[i].isEmpty())
                    continue;

                if ((clase != "reemplaza" && clase != "estrena" && clase != "retira") || ! esBundle (nombre))
                    return std::nullopt;

                cambio.entradas.add ({ destinoDe (nombre), clase != "estrena", clase == "retira" });
            }

            if (cambio.entradas.isEmpty())
                return std::nullopt;

            return cambio;
        }

        //==============================================================================
        // How far a swap went.
        struct Avance
        {
            int fallo = -1;         // the entry that could not be moved; -1: none
            bool alApartar = false; // its old bundle could not be set aside
        };

        // Every staged bundle into its place, the old one set aside first.
        Avance avanzar (const Cambio& c)
        {
            for (int i = 0; i < c.entradas.size(); ++i)
            {
                const auto& e = c.entradas.getReference (i);

                // Set aside, or already gone.
                if (e.retira)
                {
                    if (e.destino.exists() && ! plataforma::renombrar (e.destino, c.viejo (e)))
                        return { i, true };

                    pasos::paso ("retirado apartado");
                    continue;
                }

                // Already in place; or, with nothing staged and nothing in
                // place, there is no way forward.
                if (! c.nuevo (e).exists())
                {
                    if (! e.destino.exists())
                        return { i, false };

                    continue;
                }

                if (e.destino.exists() && ! plataforma::renombrar (e.destino, c.viejo (e)))
                    return { i, true };

                pasos::paso ("viejo apartado");

                if (! plataforma::renombrar (c.nuevo (e), e.destino))
                    return { i, false };

                pasos::paso ("nuevo en su sitio");
            }

            return {};
        }

        // Every old bundle back in its place (a new one in place goes back to its
        // staged name) and every staged one removed. False when a rename failed:
        // the journal must stay for a later run.
        bool retroceder (const Cambio& c)
        {
            bool ok = true;

            for (int i = c.entradas.size(); --i >= 0;)
            {
                const auto& e = c.entradas.getReference (i);
                const bool estrenado = ! e.habia && e.destino.exists() && ! c.nuevo (e).exists();

                if (c.viejo (e).exists() || estrenado)
                {
                    if (e.destino.exists() && ! plataforma::renombrar (e.destino, c.nuevo (e)))
                    {
                        ok = false;
                        continue;
                    }

                    if (! estrenado && ! plataforma::renombrar (c.viejo (e), e.destino))
                        ok = false;
                }
            }

            c.sincronizar();

            if (ok)
                for (const auto& e : c.entradas)
                    borrar (c.nuevo (e));

            return ok;
        }

        // Once every new bundle is in place the old ones and the journal go.
        // A host still holding a file of an old bundle only leaves it behind, for
        // the next run's repair.
        void terminar (const Cambio& c, const juce::File& diario)
        {
            const tiempos::Tramo tramo (tiempos::Paso::limpieza);
            c.sincronizar();

            // The old version is kept instead, when the change said so; until
            // its folder is sealed it does not count, and a repair picks the
            // keeping up where it stopped.
            bool guardado = false;

            if (const auto carpeta = guardadoDelCambio (c.id); carpeta != juce::File())
            {
                bool todo = true;

                for (const auto& e : c.entradas)
                {
                    if (! c.viejo (e).exists())
                        continue;

                    todo = guardarBundle (c.viejo (e), carpeta, e.destino.getFileName()) && todo;
                    pasos::paso ("viejo guardado");
                }

                plataforma::sincronizarCarpeta (carpeta);
                guardado = todo && tieneBundles (carpeta) && (estaSellado (carpeta) || sellarGuardado (carpeta));

                if (guardado)
                    pasos::paso ("guardado sellado");
                else
                    descartarGuardado (carpeta);
            }

            for (const auto& e : c.entradas)
                borrar (c.viejo (e));

            pasos::paso ("viejo borrado");

            diario.deleteFile();
            c.sincronizar();

            if (guardado)
                recortarGuardados();
        }

        // A journal found at start: a swap that had begun is finished, one that
        // had not is undone; if finishing fails, it is undone. False when it must
        // stay for a later run.
        bool aplicarDiario (const juce::File& diario, const Cambio& c)
        {
            // Old bundles already moved into the store: the swap was complete.
            const auto carpeta = guardadoDelCambio (c.id);
            const bool empezado = (carpeta != juce::File() && tieneBundles (carpeta))
                                  || std::any_of (c.entradas.begin(), c.entradas.end(), [&] (const Entrada& e) {
                                         return c.viejo (e).exists() || (! e.habia && e.destino.exists() && ! c.nuevo (e).exists());
                                     });

            if (empezado && avanzar (c).fallo < 0)
            {
                terminar (c, diario);
                return true;
            }

            if (! retroceder (c))
                return false;

            diario.deleteFile();
            c.sincronizar();
            return true;
        }

        //==============================================================================
        // Stages each bundle beside its destination; on failure, removes what it staged.
        red::Resultado preparar (const juce::Array<Traslado>& traslados, const Cambio& c)
        {
            const tiempos::Tramo tramo (tiempos::Paso::preparacion);
            pasos::paso ("antes de copiar");

            for (int i = 0; i < traslados.size(); ++i)
            {
                const auto& t = traslados.getReference (i);
                const auto nuevo = c.nuevo (c.entradas.getReference (i));

                if (t.retirar)
                    continue;

                // Every file and folder of the staged bundle on disk before the
                // journal points at it: a moved one was forced to disk as it was unpacked.
                const bool movido = t.mover && ! t.bundle.isSymbolicLink() && plataforma::renombrar (t.bundle, nuevo);

                if (! movido && copia::copiarCarpeta (t.bundle, nuevo, true).failed())
                {
                    for (int j = 0; j <= i; ++j)
                        borrar (c.nuevo (c.entradas.getReference (j)));

                    return fallos::noSePuedeCopiar (t.destino);
                }

                pasos::paso ("copiado");
            }

            const tiempos::Tramo sincronizacion (tiempos::Paso::sincronizacion);
            c.sincronizar();
            return juce::Result::ok();
        }

        juce::Array<std::pair<juce::File, Resto>> restos (const juce::File& carpeta)
        {
            juce::Array<std::pair<juce::File, Resto>> lista;

            if (carpeta.isDirectory())
                for (const auto& e : juce::RangedDirectoryIterator (carpeta, false, "*", juce::File::findFilesAndDirectories,
                                                                    juce::File::FollowSymlinks::no))
                    if (auto r = leerNombre (e.getFile().getFileName()))
                        lista.add ({ e.getFile(), *r });

            return lista;
        }
    }

    red::Resultado reemplazarBundles (const juce::Array<Traslado>& traslados, const Conservar& conservar)
    {
        Cambio c;
        c.id = plataforma::identificadorUnico();

        juce::Array<Traslado> aplicables;

        for (const auto& t : traslados)
        {
            // A name the journal could not hold unambiguously is never staged.
            if (! esBundle (t.destino.getFileName()))
                return fallos::noSePuedeCopiar (t.destino);

            // Nothing to retire where nothing is installed.
            if (t.retirar && ! t.destino.exists())
                continue;

            aplicables.add (t);
            c.entradas.add ({ t.destino, t.destino.exists() || t.retirar, t.retirar });
        }

        if (c.entradas.isEmpty())
            return juce::Result::ok();

        if (auto r = preparar (aplicables, c); r.failed())
            return r;

        // Where the old version will be kept, made before the journal names the
        // change: a kill before then leaves a folder that the repair removes.
        if (conservar.id.isNotEmpty()
            && std::any_of (c.entradas.begin(), c.entradas.end(), [] (const Entrada& e) { return e.habia; }))
        {
            preverGuardado (conservar.id, conservar.version, c.id);
            pasos::paso ("guardado previsto");
        }

        const auto diario = hermano (c.entradas.getFirst().destino, "diario", c.id);
        std::optional<tiempos::Tramo> tramo (std::in_place, tiempos::Paso::cambio);

        const auto sinGuardar = [&c] {
            if (const auto carpeta = guardadoDelCambio (c.id); carpeta != juce::File() && ! estaSellado (carpeta))
                descartarGuardado (carpeta);
        };

        if (! escribirDiario (diario, c))
        {
            retroceder (c);
            sinGuardar();
            return fallos::noSePuedeCopiar (c.entradas.getFirst().destino);
        }

        pasos::paso ("diario en su sitio");

        // The lock held is still the one every instance takes: moved or removed
        // away, another instance may be repairing these very folders now.
        if (! plataforma::cerrojoIntacto())
        {
            if (retroceder (c))
            {
                diario.deleteFile();
                c.sincronizar();
                sinGuardar();
            }

            return fallos::cerrojoPerdido (plataforma::lugarDelCerrojo());
        }

        if (const auto a = avanzar (c); a.fallo >= 0)
        {
            const auto& destino = c.entradas.getReference (a.fallo).destino;

            // Put back as it was; if even that fails, the journal stays and the
            // next run's repair finishes the job either way.
            if (retroceder (c))
            {
                diario.deleteFile();
                c.sincronizar();
                sinGuardar();
            }

            return a.alApartar ? fallos::noSePuedeReemplazar (destino) : fallos::noSePuedeCopiar (destino);
        }

        tramo.reset();
        terminar (c, diario);
        pasos::paso ("terminado");

        for (const auto& e : c.entradas)
            if (e.retira ? e.destino.exists() : ! e.destino.isDirectory())
                return fallos::noSePuedeCopiar (e.destino);

        return juce::Result::ok();
    }

    red::Resultado reemplazarBundle (const juce::File& bundle, const juce::File& destino, bool mover)
    {
        return reemplazarBundles ({ Traslado { bundle, destino, mover } });
    }

    juce::String nombrePreparado (const juce::String& bundle, const juce::String& id)
    {
        return oculto (bundle, "nuevo", id);
    }

    juce::String nombrePreparacion (const juce::String& id)
    {
        return prefijoPreparacion + id;
    }

    juce::File carpetaPreparacion (const juce::File& carpetaVST3)
    {
        return carpetaVST3.getSiblingFile (nombrePreparacion (plataforma::identificadorUnico()));
    }

    void recuperarInstalacion (const juce::File& carpetaVST3, const juce::File& carpetaAAX)
    {
        juce::Array<juce::File> carpetas { carpetaVST3 };
        carpetas.addIfNotAlreadyThere (carpetaAAX);

        // Journals first, in both folders: one names bundles of either folder,
        // and says which way each interrupted swap goes.
        juce::StringArray pendientes; // ids of journals that must wait

        for (const auto& carpeta : carpetas)
        {
            for (const auto& [f, r] : restos (carpeta))
            {
                if (r.clase != "diario")
                    continue;

                if (r.temporal)
                {
                    f.deleteFile();
                    continue;
                }

                const auto cambio = leerDiario (f, r, carpetaVST3, carpetaAAX);

                if (! cambio || ! aplicarDiario (f, *cambio))
                    pendientes.add (r.id);
            }
        }

        // Without a journal a staged copy never went live, and a set-aside copy is
        // either redundant or the only one left.
        for (const auto& carpeta : carpetas)
        {
            for (const auto& [f, r] : restos (carpeta))
            {
                if (pendientes.contains (r.id))
                    continue;

                if (r.clase == "nuevo")
                {
                    borrar (f);
                }
                else if (r.clase == "viejo")
                {
                    const auto destino = carpeta.getChildFile (r.destino);

                    // Never deleted while it is the only copy.
                    if (destino.exists())
                        borrar (f);
                    else
                        plataforma::renombrar (f, destino);
                }
            }

            if (carpeta.isDirectory())
                plataforma::sincronizarCarpeta (carpeta);
        }

        // Keepings whose change is over without a sealed copy.
        limpiarGuardados (pendientes);

        // Nothing in an unpacking folder is installed; the lock says its job is dead.
        const auto padre = carpetaVST3.getParentDirectory();

        if (padre.isDirectory())
            for (const auto& e : juce::RangedDirectoryIterator (padre, false, juce::String (prefijoPreparacion) + "*", juce::File::findDirectories,
                                                                juce::File::FollowSymlinks::no))
                if (plataforma::esIdentificadorUnico (e.getFile().getFileName().substring ((int) std::strlen (prefijoPreparacion))))
                    borrar (e.getFile());
    }
}
