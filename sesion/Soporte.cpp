/*
 * Builds the support file: a zip with soporte.json, which describes the program, the system, the
 * catalogue and the plugins, and with the journals an interrupted install left behind. escribir
 * collects everything in memory first, passes each text through anonimo before it enters the zip,
 * and writes to disk only at the end. The destination is replaced in one step from a temporary
 * file, so a failed write does not leave half a zip there.
 */
#include "sesion/Soporte.h"
#include "sesion/Registro.h"
#include "gestor/Analisis.h"
#include "gestor/Carpetas.h"
#include "gestor/Deteccion.h"
#include "gestor/Firmado.h"
#include "gestor/SerieCatalogo.h"
#include "plataforma/Plataforma.h"
#include "red/Texto.h"

namespace soporte
{
    juce::String anonimo (const juce::String& texto)
    {
        auto t = texto;
        const auto inicio = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

        // The longest first: the home folder holds the user's name.
        if (inicio.length() > 1)
        {
            t = t.replace (inicio, "<inicio>");
            t = t.replace (inicio.replaceCharacter ('\\', '/'), "<inicio>");
            t = t.replace (juce::JSON::toString (inicio).unquoted(), "<inicio>");
        }

        // Runs after the home folder, since replacing the name inside that path first would stop
        // the path from matching. Names under two characters are skipped, or a single letter would
        // be replaced throughout the text. Case is ignored here.
        for (const auto& nombre : { juce::SystemStats::getFullUserName(), juce::SystemStats::getLogonName(),
                                    juce::SystemStats::getEnvironmentVariable ("USERNAME", {}),
                                    juce::SystemStats::getEnvironmentVariable ("USER", {}) })
            if (nombre.trim().length() > 1)
                t = t.replace (nombre.trim(), "<usuario>", true);

        return t;
    }

    namespace
    {
        juce::var versionO (const juce::String& v)
        {
            return v.isEmpty() ? juce::var() : juce::var (v);
        }
    }

    juce::Result escribir (const juce::File& destino, const Datos& d)
    {
        // These objects have no owner until they are set into s, so a return added before that
        // point would leak them.
        auto* programa = new juce::DynamicObject();
        programa->setProperty ("version", d.versionPrograma);

        auto* sistema = new juce::DynamicObject();
        sistema->setProperty ("nombre", juce::SystemStats::getOperatingSystemName());
        sistema->setProperty ("64bits", juce::SystemStats::isOperatingSystem64Bit());

        auto* catalogo = new juce::DynamicObject();
        catalogo->setProperty ("direccion", d.ubicacionCatalogo);
        catalogo->setProperty ("firmado", d.catalogo.firmado);
        const auto documento = gestor::analizarCatalogo (red::decodificar (d.bytesCatalogo.getData(), d.bytesCatalogo.getSize()));

        // Without a readable serial and expiry both properties are left out, not written as empty.
        if (const auto vigencia = gestor::leerVigencia (documento))
        {
            catalogo->setProperty ("serie", vigencia->serie);
            catalogo->setProperty ("caduca", vigencia->caduca.toISO8601 (true));
        }

        if (const auto vista = gestor::serieVista (plataforma::archivoSerieCatalogo()))
            catalogo->setProperty ("serieVista", *vista);

        juce::Array<juce::var> plugins;

        // The offered version comes from the session's catalogue, the installed ones from the
        // bundles on disk now; null marks a format that is not there.
        for (const auto& p : d.catalogo.plugins)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("id", p.id);
            o->setProperty ("ofrecida", versionO (p.version));
            o->setProperty ("vst3", versionO (gestor::versionDeBundle (gestor::carpetaVST3().getChildFile (p.bundle + ".vst3"))));
            o->setProperty ("aax", versionO (gestor::versionDeBundle (gestor::carpetaAAX().getChildFile (p.bundle + ".aaxplugin"))));
            plugins.add (o);
        }

        // What an interrupted install left: its journals, small files of bundle names.
        juce::ZipFile::Builder zip;
        juce::StringArray diarios;

        for (const auto& carpeta : { gestor::carpetaVST3(), gestor::carpetaAAX() })
        {
            for (const auto& f : carpeta.findChildFiles (juce::File::findFiles, false, ".*.diario-*"))
            {
                // At most 20 journals over both folders together, and none above 1 MiB (1048576
                // bytes), to keep the file small.
                if (f.getSize() > 1024 * 1024 || diarios.size() >= 20)
                    continue;

                const auto nombre = "diarios/" + f.getFileName();
                const auto texto = anonimo (f.loadFileAsString());
                // The stream keeps its own copy (the last argument), because texto is gone at the
                // end of this turn while the zip reads its entries only in writeToStream.
                zip.addEntry (new juce::MemoryInputStream (texto.toRawUTF8(), texto.getNumBytesAsUTF8(), true), 9, nombre,
                              juce::Time::getCurrentTime());
                diarios.add (nombre);
            }
        }

        auto* s = new juce::DynamicObject();
        s->setProperty ("formato", 1);
        s->setProperty ("programa", programa);
        s->setProperty ("sistema", sistema);
        s->setProperty ("catalogo", catalogo);
        s->setProperty ("carpetas", juce::Array<juce::var> { gestor::carpetaVST3().getFullPathName(), gestor::carpetaAAX().getFullPathName() });
        s->setProperty ("plugins", plugins);
        s->setProperty ("trabajos", registro::leer());
        s->setProperty ("diarios", diarios);

        // Done on the finished JSON text, so that paths and names in any property are covered, the
        // job log's too. Passing s here also hands the tree to a var that frees it.
        const auto texto = anonimo (juce::JSON::toString (s));
        zip.addEntry (new juce::MemoryInputStream (texto.toRawUTF8(), texto.getNumBytesAsUTF8(), true), 9, "soporte.json",
                      juce::Time::getCurrentTime());

        juce::TemporaryFile temporal (destino);

        {
            // The inner block closes the stream before the replacement below; Windows does not
            // replace a file that is still open.
            juce::FileOutputStream salida (temporal.getFile());

            if (! salida.openedOk() || ! zip.writeToStream (salida, nullptr))
                return juce::Result::fail ("No se puede escribir " + destino.getFullPathName());

            salida.flush();

            // A full disk may show only once the buffered bytes are flushed, so the status is read
            // again after it.
            if (salida.getStatus().failed())
                return juce::Result::fail ("No se puede escribir " + destino.getFullPathName());
        }

        if (! temporal.overwriteTargetFileWithTemporary())
            return juce::Result::fail ("No se puede escribir " + destino.getFullPathName());

        return juce::Result::ok();
    }
}
