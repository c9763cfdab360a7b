// Files are written unbuffered and never synced: a full disk must still be
// reported by every step that writes, never taken for a complete file.
#include "red/Descarga.h"
#include "red/Mensajes.h"
#include "install/Paquete.h"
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
    servidor.poner ("/paquete.zip", prueba::Respuesta::datos (cuerpo));

    const auto descargado = disco.punto.getChildFile ("paquete.zip");
    EXPECT_EQ (descargar (juce::URL (servidor.direccion ("/paquete.zip")), descargado, {}).getErrorMessage(),
               mensajes::discoLleno (descargado));
    descargado.deleteFile();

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
