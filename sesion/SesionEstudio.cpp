/*
 * Carries plugins from one machine to another as a single bundle: one job packs the catalogue's
 * own bytes, their signature, the packages and a manifest, the other unpacks such a bundle and
 * installs from it. Both run on the worker through admitir and answer with a Desenlace. Both keep
 * one order: the catalogue is verified, turned into a list of plugins with what is installed here,
 * then each package is checked against it, and only after that is a bundle written or an install
 * started. Verifying reads and saves the catalogue serial kept on this machine; the machine's
 * holds are read for the manifest and written on import.
 */
#include "sesion/Sesion.h"
#include "gestor/Analisis.h"
#include "gestor/Carpetas.h"
#include "gestor/Comprobacion.h"
#include "gestor/Deteccion.h"
#include "gestor/Mantenidos.h"
#include "gestor/SerieCatalogo.h"
#include "gestor/Versiones.h"
#include "install/Estudio.h"
#include "install/Suma.h"
#include "install/Traida.h"
#include "install/Instalacion.h"
#include "plataforma/Plataforma.h"
#include "red/Fallos.h"
#include "red/Texto.h"

namespace sesion
{
    namespace
    {
        // A catalogue's bytes and signature, checked as a check checks
        // them. Without a key the bytes are read unsigned (any signature is
        // of no use then). aceptarCaducado: an expired one passes, its date in
        // caduca.
        struct Verificado
        {
            // Counts as refused until a check sets it; documento is to be used only when this is
            // ninguno.
            gestor::Rechazo rechazo = gestor::Rechazo::ilegible;
            juce::var documento;
            // On an accepted catalogue this is set only if it has expired; on a refused one it is
            // whatever date the check read.
            juce::Time caduca;
            // The serial file's path, filled only when that file is the cause of the refusal.
            juce::String lugar;
        };

        // Works in steps that each return early on refusal: signature and serial, expiry, then
        // saving the serial. The document is handed over last, so a refused signed catalogue comes
        // back without one.
        Verificado verificar (const juce::MemoryBlock& bytes, const juce::MemoryBlock& firma, const juce::String& clave,
                              bool aceptarCaducado)
        {
            Verificado v;

            if (clave.isEmpty())
            {
                // Parsing may give a value that is not an object, such as an array or nothing;
                // getDynamicObject is null for those and the catalogue is refused as unreadable.
                v.documento = gestor::analizarCatalogo (red::decodificar (bytes.getData(), bytes.getSize()));
                v.rechazo = v.documento.getDynamicObject() != nullptr ? gestor::Rechazo::ninguno : gestor::Rechazo::ilegible;
                return v;
            }

            const auto archivoSerie = plataforma::archivoSerieCatalogo();
            // The floor is the higher of the serial on disk and the one this process remembers.
            // With 41 on disk and 43 remembered it is 43; if the file cannot be relied on, the
            // disk counts as 0 and the remembered 43 still holds.
            const auto guardada = gestor::leerSerie (archivoSerie);
            const bool fiable = guardada.estado == gestor::SerieGuardada::Estado::bien;
            const auto suelo = juce::jmax (fiable ? guardada.valor : 0, gestor::serieDeEsteProceso (archivoSerie));

            // The expiry is judged here, the rest by the one check.
            auto r = gestor::revisarFirmado (bytes, firma, clave, suelo, juce::Time());
            v.rechazo = r.rechazo;
            v.caduca = r.vigencia.caduca;

            if (r.rechazo != gestor::Rechazo::ninguno)
                return v;

            // revisarFirmado was given juce::Time(), which is 1970, as the current time, so the
            // real clock is compared here. This comes after the signature check, so the date
            // judged is the signed one. A refusal keeps caduca, which rechazado passes on.
            if (juce::Time::getCurrentTime() >= r.vigencia.caduca && ! aceptarCaducado)
            {
                v.rechazo = gestor::Rechazo::caducado;
                return v;
            }

            // Kept in two places: the file carries the floor to later runs, and the process's
            // memory keeps it for this run even if the file cannot be written.
            const bool guardado = gestor::guardarSerie (archivoSerie, r.vigencia.serie);
            gestor::recordarSerie (archivoSerie, r.vigencia.serie);

            // With no reliable serial on disk and no way to write one, a later run would have no
            // floor, so the catalogue is refused. If the stored serial was good and only the save
            // failed, the catalogue still passes.
            if (! fiable && ! guardado)
            {
                v.rechazo = guardada.estado == gestor::SerieGuardada::Estado::ilegible ? gestor::Rechazo::serieIlegible
                                                                                       : gestor::Rechazo::serieDanada;
                v.lugar = archivoSerie.getFullPathName();
                return v;
            }

            v.documento = r.documento;

            // Empties the date of a catalogue still in force, so that a date left in an accepted
            // result means it was taken although expired.
            if (juce::Time::getCurrentTime() < r.vigencia.caduca)
                v.caduca = {};

            return v;
        }

        Desenlace rechazado (const Verificado& v)
        {
            Desenlace d;
            d.tipo = Desenlace::Tipo::catalogoRechazado;
            d.rechazo = v.rechazo;
            d.caduca = v.caduca;
            d.lugar = v.lugar;
            return d;
        }

        // Also takes a plain juce::Result, which converts to red::Resultado; that is how failures
        // to write or read the bundle get here.
        Desenlace fallido (const red::Resultado& r)
        {
            Desenlace d;
            d.tipo = Desenlace::Tipo::fallo;
            d.detalle = r.getErrorMessage();
            d.motivo = r.motivo();
            return d;
        }

        // For a request or a bundle that does not fit the catalogue, as opposed to an operation
        // that failed.
        Desenlace entradaRechazada (const juce::String& detalle)
        {
            Desenlace d;
            d.tipo = Desenlace::Tipo::entradaRechazada;
            d.detalle = detalle;
            return d;
        }

        // firmado and local are the caller's word, not worked out from the document. The installed
        // versions are read from the system's plugin folders at this moment, so the result
        // describes this machine.
        gestor::Catalogo catalogoDe (const juce::var& documento, bool firmado, bool local)
        {
            auto c = gestor::leerCatalogo (documento, "Windows");
            c.firmado = firmado;
            c.origenLocal = local;
            c.detectarInstaladas (gestor::carpetaVST3(), gestor::carpetaAAX());
            return c;
        }

        // An empty version becomes a void var, which JSON writes as null, so a format that is not
        // installed differs from one with an empty name.
        juce::var versionO (const juce::String& v)
        {
            return v.isEmpty() ? juce::var() : juce::var (v);
        }

        juce::String manifiestoDe (const juce::Array<gestor::Plugin>& plugins)
        {
            juce::Array<juce::var> lista;

            for (const auto& p : plugins)
            {
                // Read from the bundles on disk, one per format, because the VST3 and AAX copies
                // of a plugin can be at different versions.
                auto* formatos = new juce::DynamicObject();
                formatos->setProperty ("vst3", versionO (gestor::versionDeBundle (gestor::carpetaVST3().getChildFile (p.bundle + ".vst3"))));
                formatos->setProperty ("aax", versionO (gestor::versionDeBundle (gestor::carpetaAAX().getChildFile (p.bundle + ".aaxplugin"))));

                auto* o = new juce::DynamicObject();
                o->setProperty ("id", p.id);
                o->setProperty ("version", p.version);
                o->setProperty ("archivo", p.archivo);
                o->setProperty ("instaladas", formatos);
                lista.add (o);
            }

            auto* m = new juce::DynamicObject();
            m->setProperty ("formato", instalacion::estudio::formato);
            m->setProperty ("plugins", lista);
            // The holds of the plugins carried, so that the studio keeps them.
            juce::Array<juce::var> mantenidos;

            // A hold on a plugin that is not carried is left out, since the importing machine gets
            // no package for it.
            for (const auto& [id, version] : gestor::leerMantenidos().versiones)
            {
                for (const auto& p : plugins)
                {
                    if (p.id != id)
                        continue;

                    auto* h = new juce::DynamicObject();
                    h->setProperty ("id", id);
                    h->setProperty ("version", version);
                    mantenidos.add (h);
                }
            }

            m->setProperty ("mantenidos", mantenidos);
            // The var made from m owns the whole tree and frees it after this call, so nothing
            // built above may be used afterwards.
            return juce::JSON::toString (m);
        }

        // The pointer leads into c.plugins: it is good only while that catalogue lives and its
        // list is unchanged. Returns nullptr for an unknown id.
        const gestor::Plugin* buscar (const gestor::Catalogo& c, const juce::String& id)
        {
            for (const auto& p : c.plugins)
                if (p.id == id)
                    return &p;

            return nullptr;
        }

        // The package, checked against what the catalogue vouches for.
        red::Resultado revisarPaquete (const gestor::Catalogo& c, const gestor::Plugin& p, const juce::File& paquete)
        {
            if (! gestor::sePuedeInstalar (c, p))
                return fallos::sinSumaFirmada (p.nombre);

            // A size of 0 means the catalogue gives none, and the check is skipped. Comparing
            // sizes first spares hashing a package that is already known to differ.
            if (p.bytes > 0 && paquete.getSize() != p.bytes)
                return fallos::sumaDistinta (p.archivo);

            if (p.sha256.isNotEmpty())
                return instalacion::comprobarSuma (paquete, p.sha256, p.archivo);

            // Reached without a sum only for a plugin that sePuedeInstalar has accepted.
            return red::Resultado::ok();
        }
    }

    Sesion::Admision Sesion::exportar (const juce::File& destino, const juce::StringArray& ids)
    {
        return admitir ([this, destino, ids] (std::optional<gestor::Catalogo>&) {
            avisar ({ Paso::Tipo::comprobando, {}, 0, 0 });

            // The catalogue again, as its source gives it: the bundle carries
            // these very bytes and their signature.
            const auto bytes = gestor::leerDeUbicacion (origen.ubicacionCatalogo, gestor::tamanoMaximoCatalogo, &cancelacion);
            // Stays empty in a build without a key, and the bundle then carries an empty
            // signature.
            juce::MemoryBlock firma;

            if (origen.claveCatalogo.isNotEmpty())
                firma = gestor::leerDeUbicacion (origen.ubicacionCatalogo + ".sig", instalacion::estudio::maximoFirma, &cancelacion);

            // An expired catalogue is refused here, although importar takes one: a bundle must
            // start out valid and may only expire on the way.
            const auto v = verificar (bytes, firma, origen.claveCatalogo, false);

            if (v.rechazo != gestor::Rechazo::ninguno)
                return rechazado (v);

            const auto catalogo = catalogoDe (v.documento, origen.claveCatalogo.isNotEmpty(),
                                              ! origen.ubicacionCatalogo.startsWith ("http"));

            juce::Array<gestor::Plugin> elegidos;

            // With no ids the installed plugins are taken; with ids exactly those named, installed
            // or not.
            for (const auto& p : catalogo.plugins)
                if (ids.isEmpty() ? p.versionInstalada.isNotEmpty() : ids.contains (p.id))
                    elegidos.add (p);

            // One unknown id refuses the whole export, before any package is fetched.
            for (const auto& id : ids)
                if (buscar (catalogo, id) == nullptr)
                    return entradaRechazada ("No hay plugin " + id + " en el catálogo");

            // TemporaryFile is used only to get an unused name in the temporary folder; a
            // directory is made under it. Its destructor does not remove a directory with
            // contents, hence the deleteRecursively at the end.
            juce::TemporaryFile trabajo (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("VorquelindraEstudio"));
            const auto carpeta = trabajo.getFile();
            carpeta.createDirectory();

            juce::Array<juce::File> paquetes;
            juce::Array<instalacion::Traido> traidos;
            auto c = control();
            Desenlace d;

            // From here on a failure sets d and breaks instead of returning, so that the working
            // folder is still deleted below.
            for (int i = 0; i < elegidos.size(); ++i)
            {
                const auto& p = elegidos.getReference (i);

                if (! gestor::sePuedeInstalar (catalogo, p))
                {
                    d = entradaRechazada ("El catálogo no da la suma de " + p.nombre);
                    break;
                }

                const auto etiqueta = instalacion::etiquetaProgreso (p, i + 1, elegidos.size());
                avisar ({ Paso::Tipo::descargando, etiqueta, 0, 0 });

                auto t = instalacion::traerPaquete ({ origen.baseDescargas, p.archivo, p.sha256, p.bytes, etiqueta }, carpeta, c);
                traidos.add (t);

                if (t.resultado.failed())
                {
                    d = fallido (t.resultado);
                    break;
                }

                if (const auto r = revisarPaquete (catalogo, p, t.archivo); r.failed())
                {
                    d = entradaRechazada (r.getErrorMessage());
                    d.motivo = r.motivo();
                    break;
                }

                // The bundle names each package as the catalogue does.
                auto archivo = t.archivo;

                // The import looks packages up by the catalogue's file name, so one fetched under
                // another name is copied to the right one.
                if (archivo.getFileName() != p.archivo)
                {
                    archivo = carpeta.getChildFile (p.archivo);

                    if (! t.archivo.copyFileTo (archivo))
                    {
                        d = fallido (juce::Result::fail ("No se puede escribir " + archivo.getFullPathName()));
                        break;
                    }
                }

                paquetes.add (archivo);
            }

            // d still has its initial type only if no package failed; a partial bundle is not
            // written.
            if (d.tipo == Desenlace::Tipo::hecho)
            {
                instalacion::ContenidoEstudio contenido;
                contenido.catalogo = bytes;
                contenido.firma = firma;
                contenido.manifiesto = manifiestoDe (elegidos);

                if (const auto r = instalacion::escribirEstudio (destino, contenido, paquetes); r.failed())
                    d = fallido (r);
                else
                    d.cantidad = paquetes.size();
            }

            carpeta.deleteRecursively();
            return d;
        });
    }

    Sesion::Admision Sesion::importar (const juce::File& estudio)
    {
        return admitir ([this, estudio] (std::optional<gestor::Catalogo>& nuevo) {
            avisar ({ Paso::Tipo::comprobando, {}, 0, 0 });

            const auto temporal = juce::File::getSpecialLocation (juce::File::tempDirectory);
            juce::TemporaryFile trabajo (temporal.getChildFile ("VorquelindraEstudio"));
            const auto carpeta = trabajo.getFile();

            // Deletes the unpacked bundle on every way out of the job, the early returns included.
            // Declared after trabajo, it is destroyed before it.
            struct Borrar
            {
                juce::File f;
                ~Borrar() { f.deleteRecursively(); }
            } borrar { carpeta };

            instalacion::ContenidoEstudio contenido;

            if (const auto r = instalacion::leerEstudio (estudio, carpeta, contenido); r.failed())
                return fallido (r);

            // An expired catalogue passes here, but its signature and serial are still checked.
            const auto v = verificar (contenido.catalogo, contenido.firma, origen.claveCatalogo, true);

            if (v.rechazo != gestor::Rechazo::ninguno)
                return rechazado (v);

            const auto catalogo = catalogoDe (v.documento, origen.claveCatalogo.isNotEmpty(), true);
            const auto manifiesto = juce::JSON::parse (contenido.manifiesto);

            // Text that is not valid JSON parses to a void var, whose formato reads as 0.
            if ((int) manifiesto["formato"] != instalacion::estudio::formato)
                return fallido (juce::Result::fail ("Manifiesto no válido en " + estudio.getFullPathName()));

            // Every package the bundle carries, before anything changes.
            for (const auto& archivo : contenido.paquetes)
            {
                // Packages the manifest does not mention are checked as well, so each file of the
                // bundle has to belong to the catalogue.
                const gestor::Plugin* de = nullptr;

                for (const auto& p : catalogo.plugins)
                    if (p.archivo == archivo)
                        de = &p;

                if (de == nullptr)
                    return entradaRechazada ("El paquete " + archivo + " no está en el catálogo");

                if (const auto r = revisarPaquete (catalogo, *de, carpeta.getChildFile (archivo)); r.failed())
                    return entradaRechazada (r.getErrorMessage());
            }

            juce::Array<gestor::Plugin> pedidos;

            if (const auto* lista = manifiesto["plugins"].getArray())
            {
                for (const auto& entrada : *lista)
                {
                    // Only the id is taken from the entry; what gets installed is the catalogue's
                    // version, not the one the manifest states.
                    const auto* p = buscar (catalogo, entrada["id"].toString());

                    if (p == nullptr || ! contenido.paquetes.contains (p->archivo))
                        return entradaRechazada ("El paquete de " + entrada["id"].toString() + " no está en el estudio");

                    // A plugin already up to date is not installed again, though its package must
                    // still be in the bundle.
                    if (gestor::estadoDe (*p) != gestor::EstadoPlugin::alDia)
                        pedidos.add (*p);
                }
            }

            Desenlace d;

            // Nothing to install counts as success, and the catalogue just read is still handed
            // back.
            if (pedidos.isEmpty())
            {
                d.tipo = Desenlace::Tipo::instalado;
                nuevo = catalogo;
            }
            else
            {
                auto c = control();
                c.etapa = [this] (const red::Control::Etapa& e) {
                    avisar ({ Paso::Tipo::descargando, e.nombre, e.reintento, e.reintentos });
                };

                // The unpacked folder stands in for the download address, which is what keeps this
                // install off the network.
                auto hecho = instalacion::trabajoDeInstalacion (catalogo, pedidos, carpeta.getFullPathName(),
                                                                gestor::CarpetasPlugins::delSistema(), temporal, c);
                // Set before the holds below, which compare against it. If the bundle holds a
                // plugin at 1.2.0 but its catalogue installed 1.3.0, the versions differ and no
                // hold is made.
                nuevo = std::move (hecho.catalogo);
                d = Desenlace::deInstalacion (hecho.resultado);
            }

            // The bundle's holds, for each plugin now installed at its held version.
            if (! d.esError())
                if (const auto* lista = manifiesto["mantenidos"].getArray())
                    for (const auto& h : *lista)
                        if (const auto* p = nuevo ? buscar (*nuevo, h["id"].toString()) : nullptr)
                            if (p->versionInstalada.isNotEmpty() && p->versionInstalada == h["version"].toString()
                                && ! gestor::mantenerEn (p->id, p->versionInstalada))
                            {
                                // The plugins stay installed and the loop goes on to the remaining
                                // holds; only the outcome changes, to tell which file could not be
                                // written.
                                d.tipo = Desenlace::Tipo::mantenerImposible;
                                d.lugar = gestor::archivoMantenidos().getFullPathName();
                            }

            // Assigned last because d may have been replaced by the install's outcome; empty
            // unless the catalogue had expired.
            d.caduca = v.caduca;
            return d;
        });
    }
}
