#pragma once

// Runs tests/ayudante_instalar.cpp, which sits beside the test program, as a
// process of its own, and reads what it printed.
#include "Ayudas.h"
#include <juce_core/juce_core.h>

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

    inline bool lanzar (juce::ChildProcess& proceso, juce::StringArray args)
    {
        args.insert (0, programaAyudante().getFullPathName());
        return proceso.start (args, juce::ChildProcess::wantStdOut);
    }

    inline Salida terminar (juce::ChildProcess& proceso)
    {
        Salida s;
        s.lineas.addLines (proceso.readAllProcessOutput().trimEnd());
        proceso.waitForProcessToFinish (60000);
        s.codigo = (int) proceso.getExitCode();
        return s;
    }

    inline Salida ejecutar (const juce::StringArray& args)
    {
        juce::ChildProcess proceso;

        if (! lanzar (proceso, args))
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
