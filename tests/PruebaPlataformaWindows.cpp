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

// What the Restart Manager answers comes from its stand-in beside the test
// program (windows/rstrtmgr.c): the programs it names hold the files whose
// path holds the part given. This process is never a program to close, and a
// list that grows between the call that sizes it and the one that fills it
// is asked for again.
TEST (PlataformaWindows, ProgramasQueUsanSegunElGestorDeReinicio)
{
    prueba::Sandbox s;
    const auto eco = s.vst3.getChildFile ("Eco.vst3");
    prueba::escribir (eco.getChildFile ("Contents/x86_64-win/Eco.vst3"), "binario");
    prueba::escribir (s.vst3.getChildFile ("Sala.vst3/Contents/x86_64-win/Sala.vst3"), "binario");

    const auto configuracion = s.carpeta / "rm.txt";
    s.entorno.poner ("VORQUELINDRA_PRUEBA_RM", configuracion.getFullPathName());

    struct Caso { const char* que; const char* quien; const char* esperado; };
    const Caso casos[] = {
        { "nobody",                       "",                                                   "" },
        { "one program",                  "1234 Reaper Eco.vst3\n",                             "Reaper" },
        { "this process is left out",     "yo Pruebas Eco.vst3\n1234 Reaper Eco.vst3\n",        "Reaper" },
        { "only this process",            "yo Pruebas Eco.vst3\n",                              "" },
        { "another bundle's program",     "5678 Live Sala.vst3\n",                              "" },
        { "the list grows while asked",   "1234 Reaper Eco.vst3\ncrece\n",                      "Reaper,Otro" },
        { "one program, two processes",   "1234 Reaper Eco.vst3\n1235 Reaper Eco.vst3\n",       "Reaper" },
    };

    for (const auto& c : casos)
    {
        prueba::escribir (configuracion, c.quien);
        EXPECT_EQ (plataforma::programasQueUsan (eco).joinIntoString (","), c.esperado) << c.que;
    }
}
