#pragma once

// Runs tests/ayudante_instalar.cpp, which sits beside the test program, as a
// process of its own, and reads what it printed.
#include "Ayudas.h"
#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace prueba::ayudante
{
    // The helper beside this test program, run as a process of its own.
    struct Salida
    {
        juce::StringArray lineas;
        int codigo = -1;

        juce::String ultima() const { return lineas.isEmpty() ? juce::String() : lineas[lineas.size() - 1]; }
        int pasos() const
        {
            int n = 0;
            for (const auto& l : lineas)
                n += l.startsWith ("paso ") ? 1 : 0;
            return n;
        }
    };

    inline juce::File programaAyudante()
    {
        const auto yo = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
       #if JUCE_WINDOWS
        return yo.getSiblingFile ("ayudante_instalar.exe");
       #else
        return yo.getSiblingFile ("ayudante_instalar");
       #endif
    }

    // A helper process, and the file where it writes what it says besides
    // its output: under wine the end of a dead process's output may be lost
    // on its way through the pipe.
    struct Proceso
    {
        juce::ChildProcess hijo;
        juce::File salida;
    };

    // Starts the helper; antes, when given, is the command line that starts it
    // (another account's, say) and comes before the helper's own path.
    inline bool lanzar (Proceso& proceso, juce::StringArray args, const juce::StringArray& antes = {})
    {
        proceso.salida = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("ayudante-salida", ".txt", false);
        proceso.salida.create();
        proceso.salida.setReadOnly (false, false);
       #if ! JUCE_WINDOWS
        ::chmod (proceso.salida.getFullPathName().toRawUTF8(), 0666);
       #endif

        prueba::Entorno entorno;
        entorno.poner ("VORQUELINDRA_PRUEBA_SALIDA", proceso.salida.getFullPathName());

        auto orden = antes;
        orden.add (programaAyudante().getFullPathName());
        orden.addArray (args);
        return proceso.hijo.start (orden, juce::ChildProcess::wantStdOut);
    }

    inline Salida terminar (Proceso& proceso)
    {
        Salida s;
        const auto porTuberia = proceso.hijo.readAllProcessOutput().trimEnd();
        proceso.hijo.waitForProcessToFinish (60000);
        s.codigo = (int) proceso.hijo.getExitCode();

        const auto escrito = proceso.salida.loadFileAsString().trimEnd();
        s.lineas.addLines (escrito.isNotEmpty() ? escrito : porTuberia);
        proceso.salida.deleteFile();
        return s;
    }

    inline Salida ejecutar (const juce::StringArray& args, const juce::StringArray& antes = {})
    {
        Proceso proceso;

        if (! lanzar (proceso, args, antes))
            return {};

        return terminar (proceso);
    }

    // What beside a program file is left besides the file itself and the
    // set-aside ".old" (which the window deletes).
    inline juce::String sobrantes (const juce::File& programa)
    {
        juce::StringArray nombres;

        for (const auto& f : programa.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
            if (f != programa && f.getFileName() != programa.getFileName() + ".old")
                nombres.add (f.getFileName());

        return nombres.joinIntoString (",");
    }

    inline Salida muertoEn (int n, const juce::StringArray& args)
    {
        prueba::Entorno morir;
        morir.poner ("VORQUELINDRA_PRUEBA_MORIR", juce::String (n));
        return ejecutar (args);
    }
}
