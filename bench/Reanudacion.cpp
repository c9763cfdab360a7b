// Downloads that go on after a cut, and packages of a local catalogue read
// where they lie: a package of about 1 GiB, installed whole each time.
#include "Medida.h"
#include "Paquete.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include "install/Instalacion.h"
#include "install/Traida.h"
#include "plataforma/Plataforma.h"
#include "plataforma/ArchivosPropios.h"

using namespace instalacion;

namespace
{
    // Ten binaries of 128 MiB, three quarters noise: a zip of about 1 GiB.
    constexpr medida::FormaPaquete forma { 10, 128, 200 };

    // Must be prepared before use: instalar hands over plugin as preparar filled it in. The
    // sandbox s is declared first because trabajo's initialiser reads s.carpeta, and members are
    // built in order of declaration.
    struct Banco
    {
        prueba::Sandbox s;
        juce::File zip;
        gestor::Plugin plugin;
        juce::File trabajo { s.carpeta / "tmp/VorquelindraGestor" };

        bool preparar()
        {
            zip = medida::crearPaquete (s.carpeta / "paquete", forma);

            if (zip == juce::File())
                return false;

            // The checksum and the size are read from the zip just built, so the entry matches its
            // file. archivo is the bare file name, which lets one entry serve both a server
            // address and a local folder as origin.
            plugin.id = "banco";
            plugin.nombre = "Banco";
            plugin.archivo = zip.getFileName();
            plugin.bundle = "Banco";
            plugin.sha256 = plataforma::sha256 (zip);
            plugin.bytes = zip.getSize();
            return true;
        }

        // Nothing fetched or unpacked from an earlier run, and the disk quiet.
        void limpiar() const
        {
            trabajo.deleteRecursively();
            plataforma::carpetaDescargas().deleteRecursively();
            // Writes still pending from the previous run go to disk here, or the next timed
            // stretch would share the disk with them.
            std::system ("sync");
        }

        // Returns an empty string on success and the error message otherwise. The origin may be a
        // URL or a folder path; the plugin folders are the sandbox's.
        juce::String instalar (const juce::String& origen) const
        {
            // The pauses between tries are the design's back-off, not work:
            // the figure times the transfer and the install.
            red::Control control;
            control.pausa = [] (int) { return true; };
            const auto r = instalarPlugins ({ plugin }, origen, trabajo, { s.vst3, s.aax }, control).resultado;
            return r.failed() ? r.getErrorMessage() : juce::String();
        }
    };
}

bool medirReanudacion (int rondas)
{
    Banco banco;

    if (! banco.preparar())
    {
        std::printf ("Resumed download: could not build the package (is zip installed?)\n\n");
        return false;
    }

    const auto n = banco.zip.getSize();
    prueba::Servidor servidor;
    juce::MemoryBlock cuerpo;
    banco.zip.loadFileAsData (cuerpo);

    auto respuesta = prueba::Respuesta::datos (cuerpo);
    // With ranges a client can ask for the rest of a file, and a fixed ETag tells it that the rest
    // belongs to the same file. The quotes are part of the tag in HTTP.
    respuesta.rangos = true;
    respuesta.etag = "\"banco\"";
    // Lets go of this buffer of about 1 GiB once the response has been built from it, before any
    // timing.
    cuerpo.reset();
    servidor.poner ("/banco/" + banco.zip.getFileName(), std::move (respuesta));

    const auto ruta = "/banco/" + banco.zip.getFileName();
    // Says whether the next run is cut. It flips at each preparar, so it stays in step only while
    // preparar runs exactly once before each install, uninterrupted first.
    bool cortada = false;
    juce::String fallo;
    std::vector<double> traidos;

    const auto preparar = [&]
    {
        banco.limpiar();
        // For n = 1,000,000,000 the cuts are at 500,000,000 and 750,000,000. Starting over each
        // time would send 0.5 n + 0.75 n + n = 2.25 n; going on from the cut sends about n.
        servidor.cortar (ruta, cortada ? std::vector<juce::int64> { n / 2, 3 * n / 4 } : std::vector<juce::int64> {});
        cortada = ! cortada;
    };

    const auto instalar = [&] (bool conCortes)
    {
        // The difference between two readings of the count gives the bytes of this install alone.
        const auto antes = servidor.enviados (ruta);

        if (const auto e = banco.instalar (servidor.direccion ("/banco/")); e.isNotEmpty())
            fallo = e;

        if (conCortes)
            traidos.push_back ((double) (servidor.enviados (ruta) - antes));
    };

    // alternar runs a then b after each preparar: a is the uninterrupted one.
    const auto [entera, conCortes] = medida::alternar (rondas, preparar, [&] { instalar (false); }, [&] { instalar (true); });

    // One failed install in any round discards the figures; the message shown is that of the last
    // failure.
    if (fallo.isNotEmpty())
    {
        std::printf ("Resumed download: %s\n\n", fallo.toRawUTF8());
        return false;
    }

    const auto mb = [] (double bytes) { return bytes / 1.0e6; };
    const auto titulo = "Resumed download: one package of " + juce::String (juce::roundToInt (mb ((double) n)))
                        + " MB over loopback HTTP, the connection dropped at 50 % and again at 75 % (pauses between tries skipped)";

    bool todo = medida::informar (titulo + ", bytes fetched in all, median of " + juce::String (rondas),
                                  "bytes sent by the server", mb (medida::mediana (traidos)), "the package", mb ((double) n), 1.01, "MB");
    // Unlike &&, &= still evaluates its right side, so the time is reported even when the byte
    // count misses its target.
    todo &= medida::informar (titulo + ", install time, median of " + juce::String (rondas), "instalarPlugins, cut twice", conCortes,
                              "instalarPlugins, uninterrupted", entera, 1.1);
    return todo;
}

bool medirLocal (int rondas)
{
    Banco banco;

    if (! banco.preparar())
    {
        std::printf ("Local catalogue install: could not build the package (is zip installed?)\n\n");
        return false;
    }

    const auto otra = banco.s.carpeta / "tmp/herramientas";
    juce::String fallo;

    const auto preparar = [&]
    {
        banco.limpiar();
        // This folder lies beside trabajo, not in it, so limpiar leaves it alone. It is made again
        // because cp needs it to exist.
        otra.deleteRecursively();
        otra.createDirectory();
    };

    const auto nuestra = [&]
    {
        if (const auto e = banco.instalar (banco.zip.getParentDirectory().getFullPathName()); e.isNotEmpty())
            fallo = e;
    };

    // The && chain stops at the first failure and passes its status on to std::system. The closing
    // sync puts the cost of reaching the disk inside the tools' time.
    const auto orden = "cp '" + banco.zip.getFullPathName() + "' '" + otra.getFullPathName() + "/' && unzip -q -o '"
                       + otra.getChildFile (banco.zip.getFileName()).getFullPathName() + "' -d '" + otra.getFullPathName()
                       + "/banco' && sync";

    const auto herramientas = [&]
    {
        if (std::system (orden.toRawUTF8()) != 0)
            fallo = "cp, unzip or sync failed";
    };

    const auto [a, b] = medida::alternar (rondas, preparar, nuestra, herramientas);

    if (fallo.isNotEmpty())
    {
        std::printf ("Local catalogue install: %s\n\n", fallo.toRawUTF8());
        return false;
    }

    const auto titulo = "Local catalogue install: one package of " + juce::String (juce::roundToInt ((double) banco.zip.getSize() / 1.0e6))
                        + " MB from the catalogue's folder, checksum checked, unpacked, synced and put in place; median of "
                        + juce::String (rondas);
    return medida::informar (titulo, "instalarPlugins", a, "cp of the zip + unzip + sync", b, 0.7);
}
