// Files forced to disk together: whatever the way the system does it, a file
// or folder that could not be forced is a failure, never a silent success.
#include "red/Copia.h"
#include "plataforma/Volcados.h"
#include "Ayudas.h"
#include <gtest/gtest.h>

TEST (Sincronizar, TodoEnDiscoONingunExito)
{
    struct Caso
    {
        const char* nombre;
        bool borrarArchivo; // an added file is gone before it is forced
        bool carpetaFalta;  // a folder given to terminar is not there
        bool exito;
    };

    const Caso casos[] = {
        { "every file and folder there", false, false, true },
        { "a file gone", true, false, false },
        { "a folder missing", false, true, false },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        prueba::CarpetaTemporal t;
        const auto carpeta = t / "a/b";
        juce::Array<juce::File> archivos;

        for (int i = 0; i < 40; ++i)
        {
            const auto f = carpeta.getChildFile ("f" + juce::String (i));
            prueba::escribir (f, juce::String::repeatedString ("x", 100 + i));
            archivos.add (f);
        }

        if (caso.borrarArchivo)
            archivos.getReference (17).deleteFile();

        copia::Sincronizador sincronizador;

        for (const auto& f : archivos)
            sincronizador.anadir (f);

        juce::Array<juce::File> carpetas { carpeta, carpeta.getParentDirectory(), t.raiz };

        if (caso.carpetaFalta)
            carpetas.insert (0, t / "a/otra");

        EXPECT_EQ (sincronizador.terminar (carpetas), caso.exito);
    }
}

// A copied folder forced to disk arrives whole; the platform's own pair says
// no for what is not there.
TEST (Sincronizar, CopiaForzadaYLoQueNoEsta)
{
    prueba::CarpetaTemporal t;
    prueba::escribir (t / "origen/x/uno.txt", "uno");
    prueba::escribir (t / "origen/dos.txt", "dos");

    ASSERT_TRUE (copia::copiarCarpeta (t / "origen", t / "copia", true).wasOk());
    EXPECT_EQ ((t / "copia/x/uno.txt").loadFileAsString(), "uno");
    EXPECT_EQ ((t / "copia/dos.txt").loadFileAsString(), "dos");

    EXPECT_FALSE (plataforma::empezarVolcado (t / "no-esta"));
    EXPECT_FALSE (plataforma::sincronizarVolcados ({ t / "no-esta" }));
    EXPECT_TRUE (plataforma::sincronizarVolcados ({ t.raiz, t / "copia" }));
}
