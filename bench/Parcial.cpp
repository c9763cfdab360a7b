// An update with 5 % of its files changed, over a paced link (50 Mbit/s,
// 40 ms before each answer): only the changed entries fetched by range
// against the whole package, in bytes and in time.
#include "Medida.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include "install/Indice.h"
#include "install/Instalacion.h"
#include "plataforma/ArchivosPropios.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Suma.h"
#include "publicar/Publicar.h"

namespace
{
    // 100 sample files of 1 MiB of noise (about 100 MB zipped); every
    // twentieth differs in the new version.
    constexpr int archivos = 100;
    constexpr int cadaCuantos = 20;

    // Writes a whole bundle into carpeta. Each sample has a generator of its own seeded from its
    // number, so a file that does not change comes out byte for byte the same in both versions.
    void version (const juce::File& carpeta, bool nueva)
    {
        const auto recursos = carpeta.getChildFile ("Banco.vst3/Contents/Resources");
        recursos.createDirectory();
        recursos.getChildFile ("moduleinfo.json").replaceWithText (nueva ? "{ \"Version\": \"2.0\" }" : "{ \"Version\": \"1.0\" }");
        juce::HeapBlock<juce::uint8> bytes (1 << 20);

        for (int i = 0; i < archivos; ++i)
        {
            // Files 7, 27, 47, 67 and 87 change, 5 of the 100. Their new seeds, 1007 to 1087, lie
            // outside the 0 to 99 of the old ones, so no changed file repeats the seed of another
            // sample.
            juce::Random azar (nueva && i % cadaCuantos == 7 ? 1000 + i : i);

            for (int k = 0; k < (1 << 20); ++k)
                bytes[k] = (juce::uint8) azar.nextInt (256);

            recursos.getChildFile ("muestra-" + juce::String (i) + ".bin").replaceWithData (bytes, 1 << 20);
        }
    }
}

// Installs the same update over the same old bundle in two ways, one with an index of the package
// and one without, and judges both the bytes sent and the time taken. Returns true only when both
// targets hold.
bool medirParcial (int rondas)
{
    prueba::Sandbox s;
    const auto v1 = s.carpeta / "v1", v2 = s.carpeta / "v2", paquete = s.carpeta / "paquetes/Banco-2.0.zip";
    version (v1, false);
    version (v2, true);

    if (! publicar::empaquetar (v2, paquete).isEmpty())
    {
        std::printf ("Partial update: could not build the package\n\n");
        return false;
    }

    const auto texto = instalacion::textoIndice (*instalacion::indexarPaquete (paquete));
    // The exact UTF-8 bytes, without the closing null. The checksum, the declared size and the
    // served body all come from this one block, so they agree.
    const juce::MemoryBlock indice (texto.toRawUTF8(), texto.getNumBytesAsUTF8());
    plataforma::SumaSha256 suma;
    suma.anadir (indice.getData(), indice.getSize());

    gestor::Plugin entero;
    entero.id = "banco";
    entero.nombre = "Banco";
    entero.version = "2.0";
    entero.versionInstalada = "1.0";
    entero.bundle = "Banco";
    entero.archivo = paquete.getFileName();
    entero.sha256 = plataforma::sha256 (paquete);
    entero.bytes = paquete.getSize();

    // A copy that differs only in the three index fields, so that nothing else separates the two
    // sides.
    auto parcial = entero;
    parcial.indiceArchivo = entero.archivo + ".indice";
    parcial.indiceSha256 = suma.terminar();
    parcial.indiceBytes = (juce::int64) indice.getSize();

    // 50 Mbit/s and 40 ms before each answer.
    prueba::Servidor servidor;
    juce::MemoryBlock cuerpo;
    paquete.loadFileAsData (cuerpo);

    // Package and index get the same pace, 6,250,000 bytes a second. At that rate the roughly 105
    // MB of the whole package take about 17 seconds, which makes the transfer weigh heavily in the
    // time.
    for (auto [ruta, datos] : { std::pair { "/" + entero.archivo, cuerpo }, std::pair { "/" + parcial.indiceArchivo, indice } })
    {
        auto r = prueba::Respuesta::datos (datos);
        r.rangos = true;
        r.latenciaMs = 40;
        r.bytesPorSegundo = 50 * 1000 * 1000 / 8;
        servidor.poner (ruta, std::move (r));
    }

    const auto trabajo = s.carpeta / "tmp/VorquelindraGestor";
    juce::String fallo;
    std::vector<double> traidosParcial, traidosEntero;

    // Each run leaves the new version installed, so the old one is put back first; otherwise the
    // next run would have nothing to update. The work and download folders go too, so that no run
    // starts with what an earlier one fetched, and sync writes pending data out before the clock
    // starts.
    const auto preparar = [&]
    {
        s.vst3.getChildFile ("Banco.vst3").deleteRecursively();
        v1.getChildFile ("Banco.vst3").copyDirectoryTo (s.vst3.getChildFile ("Banco.vst3"));
        trabajo.deleteRecursively();
        plataforma::carpetaDescargas().deleteRecursively();
        std::system ("sync");
    };

    // One install through either description, with its bytes added to traidos. The closing
    // comparison uses sample 7 because it is one of those that change: the old bundle left in
    // place would not match. That check falls inside the timed part, on both sides alike.
    const auto instalar = [&] (const gestor::Plugin& p, std::vector<double>& traidos)
    {
        // The server's counts carry on from run to run, so a run's share is the difference between
        // after and before. The index is counted as well, so that its cost is charged to the side
        // that uses it.
        const auto antes = servidor.enviados ("/" + p.archivo) + servidor.enviados ("/" + parcial.indiceArchivo);
        red::Control control;
        control.pausa = [] (int) { return true; };
        const auto r = instalacion::instalarPlugins ({ p }, servidor.direccion ("/"), trabajo, { s.vst3, s.aax }, control).resultado;

        if (r.failed())
            fallo = r.getErrorMessage();

        // Recorded on every call, including the untimed first one, so with rondas = 3 the byte
        // medians rest on four values and the time medians on three.
        traidos.push_back ((double) (servidor.enviados ("/" + p.archivo) + servidor.enviados ("/" + parcial.indiceArchivo) - antes));

        // The result must be the new version, whichever way it came.
        if (! v2.getChildFile ("Banco.vst3").getChildFile ("Contents/Resources/muestra-7.bin").hasIdenticalContentTo (
                s.vst3.getChildFile ("Banco.vst3/Contents/Resources/muestra-7.bin")))
            fallo = "the installed bundle is not the new version";
    };

    // Both sides share instalar and differ only in the plugin description and the list that
    // receives the bytes.
    const auto [tParcial, tEntero] = medida::alternar (rondas, preparar, [&] { instalar (parcial, traidosParcial); },
                                                       [&] { instalar (entero, traidosEntero); });

    // A failure in any run, even the untimed one, drops both figures; the message shown is the
    // last one recorded.
    if (fallo.isNotEmpty())
    {
        std::printf ("Partial update: %s\n\n", fallo.toRawUTF8());
        return false;
    }

    const auto mb = [] (double bytes) { return bytes / 1.0e6; };
    const auto titulo = "Update with 5 % of files changed: a package of " + juce::String (juce::roundToInt (mb ((double) entero.bytes)))
                        + " MB over a paced loopback link (50 Mbit/s, 40 ms), median of " + juce::String (rondas);

    // Five changed samples of 1 MiB are about 5.2 MB of some 105 MB, a ratio near 0.05 before the
    // index and the small changed file, so the target of 0.10 leaves room for those.
    bool todo = medida::informar (titulo + ", bytes fetched", "changed entries by range", mb (medida::mediana (traidosParcial)),
                                  "the whole package", mb (medida::mediana (traidosEntero)), 0.10, "MB");
    // The &= still makes the call when the first target was missed, so both figures are printed;
    // && would skip the second.
    todo &= medida::informar (titulo + ", update time", "changed entries by range", tParcial, "the whole package", tEntero, 0.5);
    return todo;
}
