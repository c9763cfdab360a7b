// revisar: what the program will make of the catalogue and its packages,
// found out with the program's own readers, name rules, unpacker and
// installer rather than copies of them.
#include "publicar/Comun.h"
#include "gestor/Carpetas.h"
#include "gestor/Deteccion.h"
#include "gestor/FechaUTC.h"
#include "gestor/Firmado.h"
#include "gestor/NombreArchivo.h"
#include "gestor/Versiones.h"
#include "install/Instalacion.h"
#include "install/Paquete.h"
#include "install/Indice.h"
#include "install/Reemplazo.h"
#include "plataforma/Plataforma.h"
#include <map>

namespace publicar
{
    namespace
    {
        // Windows' usual Common Files folder; the part of every job's names
        // that is its own is at most a 10-digit process id and 8 hexadecimal
        // digits (plataforma::identificadorUnico).
        const juce::String comunesWindows ("C:\\Program Files\\Common Files");
        // The first part is the largest 32-bit number, ten digits, which makes 19 characters with
        // the dash and the eight digits after it.
        const juce::String idMasLargo ("4294967295-ffffffff");

        // The longest temporary folder Windows gives a user, where a package is
        // unpacked when no folder can be made beside the plugin folders: a
        // profile named after a 20-character user and a 15-character domain,
        // and a session's own subfolder (up to 5 digits). The maker's own
        // temporary folder says nothing about the musician's.
        const juce::String temporalWindows ("C:\\Users\\" + juce::String::repeatedString ("u", 20) + "."
                                            + juce::String::repeatedString ("d", 15) + "\\AppData\\Local\\Temp\\65535");

        // "1.2.3" passes; "1..2", "1." and "v1.2" do not, since an empty part or a non-digit
        // fails. The number 1.2 without quotes in the JSON is refused too, as it is not a string.
        bool esVersion (const juce::var& v)
        {
            if (! v.isString() || v.toString().isEmpty())
                return false;

            juce::StringArray partes;
            partes.addTokens (v.toString(), ".", "");

            for (const auto& parte : partes)
                if (parte.isEmpty() || ! parte.containsOnly ("0123456789"))
                    return false;

            return true;
        }

        // The type is tested before the value because the cast would also turn the text "5" or the
        // double 5.0 into 5.
        bool esEnteroPositivo (const juce::var& v)
        {
            return (v.isInt() || v.isInt64()) && static_cast<juce::int64> (v) > 0;
        }

        bool esColor (const juce::var& v)
        {
            const auto t = v.toString();
            return v.isString() && t.length() == 7 && t.startsWithChar ('#') && t.substring (1).containsOnly ("0123456789abcdefABCDEF");
        }

        // Needed because relative paths use the separator of the system this runs on, which need
        // not be Windows.
        juce::String enWindows (const juce::String& ruta)
        {
            return ruta.replaceCharacter ('/', '\\');
        }

        // The shape and names of what the program reads.
        struct Forma
        {
            // The caller's own list: faults found here join those that revisar gathers, in the
            // same order.
            Faltas& faltas;

            // Notes the fault and lets the check go on, so one run shows as many faults as it can.
            // It guards nothing: code after it still meets the wrong value, and leans on juce::var
            // giving a void value for a property that is not there.
            void exigir (bool condicion, const juce::String& donde, const juce::String& que)
            {
                if (! condicion)
                    faltas.add (donde + ": " + que);
            }

            void texto (const juce::var& objeto, const char* clave, const juce::String& donde)
            {
                // An empty string passes, and a missing parent object fails like a missing text,
                // because looking up clave in a void value gives void again.
                exigir (objeto[clave].isString(), donde, juce::String ("\"") + clave + "\" must be a string");
            }

            // Used for a plugin's current version, its earlier ones and the gestor entry, so the
            // three follow the same rules.
            void paquete (const juce::var& entrada, const juce::String& donde)
            {
                const auto archivo = entrada["archivo"];
                exigir (archivo.isString() && gestor::esNombreSimple (archivo.toString()), donde,
                        "\"archivo\" must be a plain file name (" + archivo.toString() + ")");
                exigir (esEnteroPositivo (entrada["bytes"]), donde, "\"bytes\" must be a positive integer");
                // The size handed over is a fixed 1, not the entry's own "bytes", so that a wrong
                // size is reported by the line above and not as a bad hash.
                exigir (gestor::paqueteCompleto (entrada["sha256"].toString(), 1) && entrada["sha256"].isString(), donde,
                        "\"sha256\" must be 64 hexadecimal digits");
            }

            void novedades (const juce::var& notas, const juce::String& donde)
            {
                // A missing list is allowed. Anything else that is not a list gets one fault, and
                // the loop below is then skipped.
                if (notas.isVoid())
                    return;

                exigir (notas.isArray(), donde, "\"novedades\" must be a list");

                if (const auto* lista = notas.getArray())
                    for (int i = 0; i < lista->size(); ++i)
                    {
                        const auto nota = lista->getReference (i);
                        const auto aqui = donde + ", novedades[" + juce::String (i) + "]";
                        exigir (esVersion (nota["version"]), aqui, "\"version\" must be numbers between dots");
                        texto (nota, "es", aqui);
                        texto (nota, "en", aqui);
                    }
            }

            // ids gathers the identifiers of the plugins seen so far; documento passes the same
            // list for each plugin, which is how a repeated one is noticed.
            void plugin (const juce::var& p, const juce::String& donde, juce::StringArray& ids)
            {
                if (! p.isObject())
                {
                    faltas.add (donde + ": must be an object");
                    return;
                }

                const auto id = p["id"].toString();
                exigir (p["id"].isString() && gestor::esNombreSimple (id), donde, "\"id\" must be a plain file name (" + id + ")");
                // Must come before the add, or each id would find itself in the list.
                exigir (! ids.contains (id), donde, "\"id\" " + id + " is used twice");
                ids.add (id);
                exigir (p["nombre"].isString() && p["nombre"].toString().isNotEmpty(), donde, "\"nombre\" must be a text");
                texto (p["descripcion"], "es", donde + ", descripcion");
                texto (p["descripcion"], "en", donde + ", descripcion");
                exigir (esColor (p["color"]), donde, "\"color\" must be # and six hexadecimal digits");
                texto (p, "imagen", donde);
                exigir (p["gratis"].isBool(), donde, "\"gratis\" must be true or false");
                novedades (p["novedades"], donde);

                const auto windows = p["sistemas"]["Windows"];

                if (! windows.isObject())
                    return; // not offered on Windows

                const auto aqui = donde + ", Windows";
                exigir (esVersion (windows["version"]), aqui, "\"version\" must be numbers between dots");
                // The extension is added before the test because the name ends up as a folder on
                // disk: "Eco" is judged as "Eco.vst3". probarInstalacion builds the same name.
                exigir (windows["bundle"].isString() && gestor::esNombreSimple (windows["bundle"].toString() + ".vst3"), aqui,
                        "\"bundle\" must be a plain file name without .vst3");
                paquete (windows, aqui);
                anteriores (windows, aqui);
            }

            // Earlier versions, each a package as the current one is, and
            // each below it: going back never goes up.
            void anteriores (const juce::var& windows, const juce::String& donde)
            {
                const auto previas = windows["anteriores"];

                if (previas.isVoid())
                    return;

                exigir (previas.isArray(), donde, "\"anteriores\" must be a list");

                if (const auto* lista = previas.getArray())
                {
                    // Going over the limit is a fault, yet the loop still checks the entries
                    // beyond it.
                    exigir (lista->size() <= gestor::anterioresMaximas, donde,
                            "\"anteriores\" lists more than " + juce::String (gestor::anterioresMaximas) + " versions; the program reads the first "
                                + juce::String (gestor::anterioresMaximas));

                    for (int j = 0; j < lista->size(); ++j)
                    {
                        const auto& a = lista->getReference (j);
                        const auto aqui = donde + ", anteriores[" + juce::String (j) + "]";

                        if (! a.isObject())
                        {
                            faltas.add (aqui + ": must be an object");
                            continue;
                        }

                        exigir (esVersion (a["version"]), aqui, "\"version\" must be numbers between dots");
                        // Compared only when both versions are well formed; otherwise the
                        // malformed one has its own fault and a second would mislead. Under a
                        // current "2.1.0", "2.0.3" passes, while "2.1.0" itself is refused, as
                        // equal is not below.
                        exigir (! esVersion (a["version"]) || ! esVersion (windows["version"])
                                    || gestor::compararVersiones (a["version"].toString(), windows["version"].toString()) < 0,
                                aqui, "\"version\" " + a["version"].toString() + " is not below the current " + windows["version"].toString());
                        paquete (a, aqui);
                    }
                }
            }

            void documento (const juce::var& d, juce::Time ahora)
            {
                // Serial and expiry are read together: if either is wrong there is no vigencia,
                // and the expiry test below is skipped because there is no date to compare.
                const auto vigencia = gestor::leerVigencia (d);
                exigir (vigencia.has_value(), "catalogue",
                        "\"serie\" must be a positive integer and \"caduca\" a time as YYYY-MM-DDTHH:MM:SSZ");

                // The comparison is strict, so a catalogue whose "caduca" is exactly ahora already
                // counts as expired.
                if (vigencia)
                    exigir (ahora < vigencia->caduca, "catalogue", "expired at " + gestor::textoFechaUTC (vigencia->caduca));

                const auto gestorEntrada = d["gestor"];
                exigir (esVersion (gestorEntrada["version"]), "gestor", "\"version\" must be numbers between dots");

                const auto windows = gestorEntrada["sistemas"]["Windows"];

                // The gestor's Windows package is optional: without an "archivo", neither its size
                // nor its hash is asked for.
                if (windows.isObject() && windows["archivo"].toString().isNotEmpty())
                    paquete (windows, "gestor, Windows");

                const auto plugins = d["plugins"];
                exigir (plugins.isArray(), "catalogue", "\"plugins\" must be a list");
                juce::StringArray ids;

                if (const auto* lista = plugins.getArray())
                    for (int i = 0; i < lista->size(); ++i)
                        plugin (lista->getReference (i), "plugins[" + juce::String (i) + "]", ids);
            }
        };

        // The entries' list an entry names: its file as the catalogue says,
        // and the very list the package gives, byte for byte.
        void revisarIndice (const Entrada& e, const juce::File& paquete, Faltas& faltas)
        {
            // The list is optional, and an entry without one ends here without a fault.
            const auto indice = e.objeto->getProperty ("indice");

            if (indice.isVoid())
                return;

            const auto donde = e.nombre + ", " + e.sistema + ", indice";
            const auto archivo = indice["archivo"];

            // The name is settled before it is used to reach a file. The tests after this point
            // assume that indice is an object.
            if (! indice.isObject() || ! archivo.isString() || ! gestor::esNombreSimple (archivo.toString()))
            {
                faltas.add (donde + ": must be an object whose \"archivo\" is a plain file name");
                return;
            }

            // Looked for in the package's own folder, whatever folder that is.
            const auto lista = paquete.getSiblingFile (archivo.toString());
            juce::MemoryBlock bytes;

            // The size is compared before loading, so that an oversized file is never read into
            // memory. It gets the same message as a missing one.
            if (! lista.existsAsFile() || lista.getSize() > instalacion::bytesMaximosIndice || ! lista.loadFileAsData (bytes))
            {
                faltas.add (donde + ": no file \"" + archivo.toString() + "\" beside the package");
                return;
            }

            if (indice["sha256"].toString().toLowerCase() != plataforma::sha256 (lista))
                faltas.add (archivo.toString() + ": its sha256 is " + plataforma::sha256 (lista) + ", not the catalogue's");

            // The cast would accept the text "812" for 812 bytes, so the type is tested as well.
            if (static_cast<juce::int64> (indice["bytes"]) != (juce::int64) bytes.getSize() || ! esEnteroPositivo (indice["bytes"]))
                faltas.add (archivo.toString() + ": " + juce::String ((juce::int64) bytes.getSize()) + " bytes, not the catalogue's "
                            + indice["bytes"].toString());

            // The list is made again from the package, which shows whether the file beside it is
            // up to date; matching the catalogue's hash alone would not.
            const auto hecho = instalacion::indexarPaquete (paquete);

            // The string is built with an explicit length so that a zero byte in the file counts
            // as a difference instead of ending the text. A package that cannot be indexed falls
            // under the same fault. Only a list that matches goes on to the program's reader,
            // together with the package's size.
            if (! hecho || instalacion::textoIndice (*hecho).toStdString() != std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()))
                faltas.add (archivo.toString() + ": does not list " + paquete.getFileName() + " as it is (run \"completar\")");
            else if (! instalacion::leerIndice (bytes, paquete.getSize()))
                faltas.add (archivo.toString() + ": the program would not read it");
        }

        // Where a package of the plugin id is unpacked on Windows: beside the
        // plugin folders, or in the temporary folder where that cannot be made.
        std::vector<instalacion::LugaresPaquete> lugaresWindows (const juce::String& id)
        {
            const auto comunes = plataforma::carpetaArchivosComunes();
            // Takes the part of a folder's path below this system's common folder and puts it
            // under the Windows one: a folder VST3 directly inside comunes becomes "C:\Program
            // Files\Common Files\VST3".
            const auto enComunesWindows = [&] (const juce::File& f) { return comunesWindows + "\\" + enWindows (f.getRelativePathFrom (comunes)); };

            instalacion::LugaresPaquete lugares;
            lugares.carpeta = comunesWindows + "\\" + instalacion::nombrePreparacion (idMasLargo) + "\\" + id;
            lugares.vst3 = enComunesWindows (gestor::carpetaVST3());
            lugares.aax = enComunesWindows (gestor::carpetaAAX());
            lugares.id = idMasLargo;
            // These places are plain strings and not juce::File, which would read them by the
            // rules of the system at hand; the separator therefore travels with them.
            lugares.separador = '\\';

            // Only the unpacking folder changes in the copy; the plugin folders and the job id are
            // the same in both places.
            auto enTemporal = lugares;
            enTemporal.carpeta = temporalWindows + "\\" + instalacion::prefijoTrabajo + "-" + idMasLargo + "\\" + id;
            return { lugares, enTemporal };
        }

        // Every path of the package that Windows could not hold on its way in,
        // in either place, under the longest job id, by the program's own rule
        // (install/Paquete.h).
        void revisarRutas (const juce::String& id, const juce::File& paquete, Faltas& faltas)
        {
            const auto lugares = lugaresWindows (id);

            // If the paths cannot be listed, the loop runs over an empty list and adds nothing;
            // probarInstalacion then goes on to unpack the package.
            for (const auto& ruta : instalacion::rutasDelPaquete (paquete).value_or (juce::StringArray()))
            {
                // A zip marks a folder with a final slash. It is taken off so that it does not
                // count towards the length, and remembered because folders have a lower limit than
                // files.
                const auto esCarpeta = ruta.endsWithChar ('/');
                const auto sinBarra = esCarpeta ? ruta.dropLastCharacters (1) : ruta;
                juce::String larga;

                // The first place where the path does not fit settles it; the second is tried only
                // while larga is empty.
                for (const auto& l : lugares)
                    if (larga.isEmpty())
                        larga = instalacion::rutaQueNoCabe (sinBarra, esCarpeta, l);

                if (larga.isNotEmpty())
                {
                    faltas.add (paquete.getFileName() + ": a path of " + juce::String (gestor::longitudWindows (larga))
                                + " characters on the way in (Windows takes " + juce::String (gestor::rutaMaximaArchivo)
                                + ", " + juce::String (gestor::rutaMaximaCarpeta) + " for a folder): " + larga);
                    // One path a package is enough: a deep folder would otherwise bring a line for
                    // each file inside it.
                    return;
                }
            }
        }

        // What installing one Windows plugin package would do, done in a
        // folder of our own with the program's unpacker and installer: the
        // paths on the way, the installed bundles' versions.
        void probarInstalacion (const Entrada& e, const juce::File& paquete, Faltas& faltas)
        {
            const auto donde = paquete.getFileName();
            const auto id = e.plugin["id"].toString();
            const auto version = e.objeto->getProperty ("version").toString();
            // An earlier version installs under its current entry's bundle name.
            const auto bundle = (e.sistemaActual.isVoid() ? e.objeto->getProperty ("bundle") : e.sistemaActual["bundle"]).toString() + ".vst3";

            // The id names a folder below, so nothing is unpacked under one that is not a plain
            // name.
            if (! gestor::esNombreSimple (id))
                return; // reported with the shape

            // A path this system's unpacker might still take, in its own
            // folders, would not install on Windows.
            const auto antes = faltas.size();
            // revisarRutas returns nothing, so a longer fault list is the sign that a path did not
            // fit, and the trial stops.
            revisarRutas (id, paquete, faltas);

            if (faltas.size() > antes)
                return;

            const auto prueba = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("vorquelindra-publicar-" + plataforma::identificadorUnico());
            // Set up before anything is unpacked, so the folder goes away on each way out,
            // failures included. With false, symbolic links are not followed: a link that came
            // with the package is removed, not what it points to.
            const juce::ScopeGuard borrar { [&] { prueba.deleteRecursively (false); } };
            // The last folder carries the id, as the Windows places in lugaresWindows do.
            const auto desempaque = prueba.getChildFile ("preparacion").getChildFile (id);
            const auto vst3 = prueba.getChildFile ("VST3"), aax = prueba.getChildFile ("AAX");

            // Paths are judged by Windows' places only, never by this folder's.
            auto r = instalacion::descomprimirPaquete (paquete, desempaque, {}, false, {}, lugaresWindows (id));

            // Installing is tried only on a complete unpacking; r keeps whichever step failed, so
            // one test below covers both.
            if (r.wasOk())
                r = instalacion::instalarBundles (desempaque, { vst3, aax });

            if (r.failed())
            {
                faltas.add (donde + ": " + r.getErrorMessage());
                return;
            }

            for (const auto& instalados : { vst3, aax })
            {
                // Not recursive: each folder directly inside is a bundle, and the folders within a
                // bundle must not be taken for more of them. A package with no AAX bundle leaves
                // nothing to visit there.
                for (const auto& b : instalados.findChildFiles (juce::File::findDirectories, false))
                {
                    // "?" stands for a version that could not be found and is handled first, since
                    // comparing it would give a misleading mismatch.
                    const auto instalada = gestor::versionDeBundle (b);

                    if (instalada == "?")
                        faltas.add (donde + ": " + b.getFileName() + " has no version in moduleinfo.json or Info.plist");
                    else if (gestor::compararVersiones (instalada, version) != 0)
                        faltas.add (donde + ": " + b.getFileName() + " says version " + instalada + ", the catalogue " + version);
                }
            }

            // The loop above judges whatever was installed and would not notice a bundle that is
            // absent. With "bundle" as "Eco", the package must have left VST3/Eco.vst3.
            if (! vst3.getChildFile (bundle).isDirectory())
                faltas.add (donde + ": no " + bundle + ", the bundle whose version the program reads");
        }
    }

    Faltas revisar (const juce::File& catalogo, const juce::File& paquetes, const juce::File& anterior, juce::Time ahora)
    {
        Faltas faltas;
        const auto documento = leerCatalogo (catalogo, faltas);

        // A catalogue that could not be read has nothing further to check.
        if (! faltas.isEmpty())
            return faltas;

        // Faults of shape do not stop the work: the packages are still compared below, so both
        // kinds come out in one run.
        Forma { faltas }.documento (documento, ahora);

        // Each package against its entry; what a name stands for now.
        std::map<juce::String, juce::String> sumas;

        for (const auto& e : entradas (documento))
        {
            const auto archivo = e.objeto->getProperty ("archivo").toString();

            // Without a plain name there is no package to look up, and nothing is entered in
            // sumas.
            if (archivo.isEmpty() || ! gestor::esNombreSimple (archivo))
                continue;

            const auto paquete = paqueteDe (e, paquetes);
            // A missing package leaves the sum empty, which the next test reports before the hash,
            // size and installation checks need the file.
            const auto suma = paquete.existsAsFile() ? plataforma::sha256 (paquete) : juce::String();

            if (suma.isEmpty())
            {
                faltas.add (e.nombre + ", " + e.sistema + ": no package \"" + archivo + "\" in " + paquetes.getFullPathName());
                continue;
            }

            // Keeps the hash of the file as it is on disk, even if the catalogue states another,
            // so the comparison with the previous catalogue rests on the real bytes.
            sumas[archivo] = suma;

            // The catalogue's hash is put in lower case first, so that capitals in it do not count
            // as a difference.
            if (e.objeto->getProperty ("sha256").toString().toLowerCase() != suma)
                faltas.add (archivo + ": its sha256 is " + suma + ", not the catalogue's");

            if (static_cast<juce::int64> (e.objeto->getProperty ("bytes")) != paquete.getSize())
                faltas.add (archivo + ": " + juce::String (paquete.getSize()) + " bytes, not the catalogue's "
                            + e.objeto->getProperty ("bytes").toString());

            // What follows a comma in sistema is ignored: "Windows, 1.2" counts as "Windows", and
            // so does the name without a comma. Entries that belong to no plugin are not put
            // through a trial installation.
            if (e.sistema.upToFirstOccurrenceOf (",", false, false) == "Windows" && ! e.plugin.isVoid())
                probarInstalacion (e, paquete, faltas);

            revisarIndice (e, paquete, faltas);
        }

        // A name already published may sit in caches and mirrors with its old
        // bytes: new bytes need a new name.
        if (anterior != juce::File())
        {
            const auto viejo = leerCatalogo (anterior, faltas);

            // Every machine that saw the previous serial refuses one not above it.
            const auto nueva = gestor::leerVigencia (documento), vieja = gestor::leerVigencia (viejo);

            // Equal is a fault too: after 41, another 41 fails and 42 passes. If the new serial is
            // invalid, documento has already said so. The second case speaks only when the
            // previous catalogue is an object, so one that could not be read at all does not get
            // this complaint as well.
            if (nueva && vieja && nueva->serie <= vieja->serie)
                faltas.add ("catalogue: \"serie\" " + juce::String (nueva->serie) + " is not above the previous catalogue's "
                            + juce::String (vieja->serie) + " (run \"completar\")");
            else if (nueva && ! vieja && viejo.getDynamicObject() != nullptr)
                faltas.add (anterior.getFullPathName() + ": no valid \"serie\" to compare with");

            for (const auto& e : entradas (viejo))
            {
                const auto archivo = e.objeto->getProperty ("archivo").toString();
                const auto antes = e.objeto->getProperty ("sha256").toString().toLowerCase();
                // Names that the new catalogue dropped, or whose package was not found, are absent
                // from sumas and are not compared.
                const auto ahoraEs = sumas.find (archivo);

                // An old entry without a hash proves nothing about its bytes and is passed over.
                if (ahoraEs != sumas.end() && antes.isNotEmpty() && antes != ahoraEs->second)
                    faltas.add (archivo + ": published before with other bytes; new bytes need a new name");
            }
        }

        // Two entries that name the same package can give the same line twice; the first stays in
        // place. false makes the comparison mind upper and lower case, so only identical lines go.
        faltas.removeDuplicates (false);
        return faltas;
    }
}
