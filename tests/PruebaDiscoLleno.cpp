// Files are written unbuffered and never synced: a full disk must still be
// reported by every step that writes, never taken for a complete file.
#include "red/Descarga.h"
#include "red/Mensajes.h"
#include "install/Paquete.h"
#include "install/Instalacion.h"
#include "plataforma/ArchivosPropios.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include "ServidorPrueba.h"
#include "Volumen.h"
#include <gtest/gtest.h>

using namespace instalacion;

namespace
{
    // 600 kB that deflate cannot shrink.
    juce::String ruido()
    {
        juce::Random azar (3);
        juce::MemoryOutputStream texto;

        for (int i = 0; i < 600000 / 16; ++i)
            texto << juce::String::toHexString (azar.nextInt64()).paddedLeft ('0', 16);

        return texto.toString();
    }
}

TEST (DiscoLleno, DescargarDescomprimirEInstalarLoNotan)
{
    prueba::CarpetaTemporal t;
    prueba::DiscoPequeno disco (t / "lleno", "256k");

    if (! disco.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    const auto grande = ruido();
    const auto zip = t / "paquete.zip";
    prueba::crearZip (zip, { { "A.vst3/Contents/binario", grande } });

    prueba::Servidor servidor;
    juce::MemoryBlock cuerpo;
    zip.loadFileAsData (cuerpo);
    const auto tamano = (juce::int64) cuerpo.getSize();
    auto sinLongitud = prueba::Respuesta::datos (cuerpo);
    sinLongitud.sinLongitud = true;
    servidor.poner ("/anunciado.zip", prueba::Respuesta::datos (cuerpo));
    servidor.poner ("/sinlongitud.zip", sinLongitud);

    // Known beforehand, nothing is written; found by the write the volume
    // refused, what was written goes. Either way the volume is named, with
    // what the download needs, and its space is all back.
    const auto usados = disco.usados();
    const auto descargado = disco.punto.getChildFile ("paquete.zip");

    struct Caso
    {
        const char* ruta;
        juce::int64 esperados;
        bool escribe;
    };

    for (const auto& c : { Caso { "/anunciado.zip", 0, false }, Caso { "/sinlongitud.zip", tamano, false }, Caso { "/sinlongitud.zip", 0, true } })
    {
        SCOPED_TRACE (juce::String (c.ruta) + " " + juce::String (c.esperados));
        const auto r = descargar (juce::URL (servidor.direccion (c.ruta)), descargado, {}, c.esperados);

        // Without a size, only a lower bound of what it needs can be named.
        if (c.escribe)
            EXPECT_TRUE (r.getErrorMessage().startsWith (mensajes::discoLlenoDescarga (disco.punto, 0, false))
                         && r.getErrorMessage().contains (juce::CharPointer_UTF8 ("necesita m\xc3\xa1s de ")))
                << r.getErrorMessage();
        else
            EXPECT_EQ (r.getErrorMessage(), mensajes::discoLlenoDescarga (disco.punto, tamano, false));

        EXPECT_FALSE (descargado.exists());
        EXPECT_EQ (disco.usados(), usados);
    }

    const auto r = descomprimirPaquete (zip, disco.punto.getChildFile ("banco"));
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().startsWith (mensajes::discoLleno (juce::File()).upToFirstOccurrenceOf (":", false, false)))
        << r.getErrorMessage();
    disco.punto.getChildFile ("banco").deleteRecursively();

    // The whole bundle unpacked elsewhere, then copied into the full folder.
    ASSERT_TRUE (descomprimirPaquete (zip, t / "banco").wasOk());
    const auto vst3 = disco.punto.getChildFile ("VST3");
    EXPECT_EQ (instalarBundles (t / "banco", { vst3, disco.punto.getChildFile ("AAX") }).getErrorMessage(),
               mensajes::noSePuedeCopiar (vst3.getChildFile ("A.vst3")));
    EXPECT_FALSE (vst3.getChildFile ("A.vst3").exists()) << "nothing half-copied is left in place";
}

namespace
{
    // A plugin whose package, stored, holds about relleno bytes, served at
    // its name; the catalogue gives its checksum, and its size when conTamano.
    gestor::Plugin publicar (prueba::Servidor& servidor, const juce::File& carpeta, const juce::String& nombre, int relleno,
                             bool conTamano, bool conLongitud)
    {
        const auto zip = carpeta.getChildFile (nombre + "-1.0.zip");
        const prueba::Entradas propias { { nombre + ".vst3/Contents/relleno.bin", juce::String::repeatedString ("r", relleno) } };
        prueba::crearZip (zip, prueba::juntar (prueba::entradasBundle (nombre + ".vst3", "1.0"), propias), 0);

        juce::MemoryBlock cuerpo;
        zip.loadFileAsData (cuerpo);
        auto r = prueba::Respuesta::datos (cuerpo);
        r.sinLongitud = ! conLongitud;
        servidor.poner ("/" + zip.getFileName(), r);

        gestor::Plugin p;
        p.id = nombre.toLowerCase();
        p.nombre = nombre;
        p.archivo = zip.getFileName();
        p.bundle = nombre;
        p.sha256 = plataforma::sha256 (zip);
        p.bytes = conTamano ? (juce::int64) cuerpo.getSize() : 0;
        return p;
    }
}

// The kept downloads' volume, 16 MiB, filled by one install: the volume is
// named with what the package needs, its space is all back at once, and the
// next install fits, even beside the half of a package a killed one left.
TEST (DiscoLleno, LoQueDejaUnaInstalacionNoImpideLaSiguiente)
{
    prueba::Sandbox s;
    prueba::DiscoPequeno disco (s.carpeta / "ProgramData", "16m");

    if (! disco.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    const auto carpeta = plataforma::carpetaDescargas();
    ASSERT_TRUE (plataforma::prepararCarpetaPropia (carpeta));
    const auto usados = disco.usados();

    prueba::Servidor servidor;
    const auto grande = publicar (servidor, s.carpeta / "paquetes", "Grande", 20 << 20, false, false);
    const auto chico = publicar (servidor, s.carpeta / "paquetes", "Chico", 6 << 20, true, true);
    const auto instalar = [&] (const gestor::Plugin& p) {
        red::Control control;
        control.pausa = [] (int) { return true; };
        return instalarPlugins ({ p }, servidor.direccion ("/"), s.carpeta / "tmp/trabajo", { s.vst3, s.aax }, control).resultado;
    };

    const auto r = instalar (grande);
    EXPECT_TRUE (r.getErrorMessage().startsWith (mensajes::discoLlenoDescarga (disco.punto, 0, false) + ": ")) << r.getErrorMessage();
    EXPECT_FALSE (r.getErrorMessage().contains ("descargas")) << "the volume, not a folder of ours";
    EXPECT_EQ (disco.usados(), usados);
    EXPECT_TRUE (carpeta.findChildFiles (juce::File::findFiles, false).isEmpty());

    // What a kill in the middle of another download leaves: 12 MiB kept, so
    // that the next package, 6 MiB, cannot fit beside it.
    const auto resto = red::Parcial::en (carpeta.getChildFile (juce::String::repeatedString ("cd", 32) + ".zip"));
    prueba::escribir (resto.datos, juce::String::repeatedString ("k", 12 << 20));
    prueba::escribir (resto.validador, servidor.direccion ("/Otro-1.0.zip") + "\n\"o\"\n");

    const auto segunda = instalar (chico);
    ASSERT_TRUE (segunda.wasOk()) << segunda.getErrorMessage();
    EXPECT_TRUE (s.vst3.getChildFile ("Chico.vst3/Contents/relleno.bin").existsAsFile());
    EXPECT_FALSE (resto.datos.exists());
    EXPECT_FALSE (resto.validador.exists());
    EXPECT_EQ (disco.usados(), usados) << "installed, its download is gone too";
}
