// Built into the Windows tests only: the places the product takes from Windows.
#include "gestor/Carpetas.h"
#include "red/Descarga.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include <gtest/gtest.h>

TEST (PlataformaWindows, ArchivosComunesSinLaVariable)
{
    prueba::Entorno e;
    e.quitar ("CommonProgramFiles");

    EXPECT_EQ (plataforma::carpetaArchivosComunes().getFullPathName(), "C:\\Program Files\\Common Files");
    EXPECT_EQ (gestor::carpetaVST3().getFullPathName(), "C:\\Program Files\\Common Files\\VST3");
    EXPECT_EQ (gestor::carpetaAAX().getFullPathName(), "C:\\Program Files\\Common Files\\Avid\\Audio\\Plug-Ins");
}

TEST (PlataformaWindows, ArchivosComunesDeLaVariable)
{
    prueba::Entorno e;
    e.poner ("CommonProgramFiles", "D:\\Archivos comunes");

    EXPECT_EQ (gestor::carpetaVST3().getFullPathName(), "D:\\Archivos comunes\\VST3");
    EXPECT_EQ (gestor::carpetaAAX().getFullPathName(), "D:\\Archivos comunes\\Avid\\Audio\\Plug-Ins");
}

TEST (PlataformaWindows, DatosDeProgramas)
{
    prueba::Entorno e;
    e.quitar ("ProgramData");
    EXPECT_EQ (plataforma::carpetaDatosProgramas().getFullPathName(), "C:\\ProgramData");

    e.poner ("ProgramData", "D:\\Datos");
    EXPECT_EQ (plataforma::carpetaDatosProgramas().getFullPathName(), "D:\\Datos");
}

TEST (PlataformaWindows, IdiomaDelUsuario)
{
    const auto idioma = plataforma::idiomaUsuario();
    EXPECT_EQ (idioma.length(), 2) << idioma;
    EXPECT_EQ (idioma, idioma.toLowerCase());
}

// Catalogue pictures and local packages come as file addresses with a drive.
TEST (PlataformaWindows, DescargaDeUnaDireccionDeArchivoConUnidad)
{
    prueba::CarpetaTemporal t;
    const auto origen = t / "carpeta con espacios/imagen.png";
    const auto destino = t / "destino.png";
    prueba::escribir (origen, "imagen");

    const auto ruta = origen.getFullPathName();
    ASSERT_EQ (ruta[1], ':') << ruta;
    const auto texto = "file:///" + ruta.replaceCharacter ('\\', '/').replace (" ", "%20");

    for (const auto& direccion : { juce::URL (origen), juce::URL (texto) })
    {
        destino.deleteFile();
        const auto r = descargar (direccion, destino, {});
        ASSERT_TRUE (r.wasOk()) << r.getErrorMessage() << " " << direccion.toString (false);
        EXPECT_EQ (destino.loadFileAsString(), "imagen");
    }
}

// Every file of a bundle goes to the Restart Manager; this process, which
// holds one of them here, never counts as the program to close.
TEST (PlataformaWindows, ProgramasQueUsanUnBundle)
{
    prueba::CarpetaTemporal t;
    const auto archivo = t / "Eco.vst3/Contents/x86_64-win/Eco.vst3";
    prueba::escribir (archivo, "binario");

    EXPECT_TRUE (plataforma::programasQueUsan (t / "Nada.vst3").isEmpty());

    juce::FileInputStream abierto (archivo);
    ASSERT_TRUE (abierto.openedOk());
    EXPECT_TRUE (plataforma::programasQueUsan (t / "Eco.vst3").isEmpty());
}
