/*
 * Gives tests a private place to run and a way to wait for asynchronous work. A sandbox makes a
 * randomly named folder and points the environment's folder variables into it, so code that looks
 * those up afterwards lands there; set one up before such code runs. Each change goes through a
 * record of earlier values, which the destructor puts back. Waiting pumps the message queue on the
 * calling thread until a condition holds or time runs out. The remaining helpers build small files
 * and pictures as test input, or keep a picture for viewing.
 */
#include "Ayudas.h"
#include "plataforma/Plataforma.h"
#include <cstdlib>

#if JUCE_WINDOWS
// No setenv here. _putenv_s also sets the process environment, which is what
// JUCE reads; an empty value removes the variable.
static int setenv (const char* nombre, const char* valor, int) { return _putenv_s (nombre, valor); }
static int unsetenv (const char* nombre) { return _putenv_s (nombre, ""); }
#endif

namespace juce
{
    // Defined by juce_events for every platform; not in its public headers.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace prueba
{
    // Named by process and at random: tests run in parallel processes, and a
    // name that is merely free when looked at can be taken by another test
    // before it is made, after which both share, and one removes, the folder.
    CarpetaTemporal::CarpetaTemporal()
        : raiz (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("vorquelindra-prueba-" + plataforma::identificadorUnico()))
    {
        raiz.createDirectory();
    }

    CarpetaTemporal::~CarpetaTemporal()
    {
        raiz.deleteRecursively();
    }

    void Entorno::recordar (const juce::String& nombre)
    {
        // Only the first change to a name is recorded: setting LANG to "a" and then to "b" still
        // restores what it held before "a".
        if (previos.count (nombre) == 0)
        {
            const char* v = std::getenv (nombre.toRawUTF8());
            // The value is copied because a later setenv may invalidate getenv's pointer. nullopt
            // marks a variable that was not set, which the destructor must remove rather than set
            // to empty.
            previos[nombre] = v != nullptr ? std::optional<juce::String> (juce::String (v)) : std::nullopt;
        }
    }

    void Entorno::poner (const juce::String& nombre, const juce::String& valor)
    {
        recordar (nombre);
        ::setenv (nombre.toRawUTF8(), valor.toRawUTF8(), 1);
    }

    void Entorno::quitar (const juce::String& nombre)
    {
        recordar (nombre);
        ::unsetenv (nombre.toRawUTF8());
    }

    Entorno::~Entorno()
    {
        for (auto& [nombre, valor] : previos)
        {
            if (valor)
                ::setenv (nombre.toRawUTF8(), valor->toRawUTF8(), 1);
            else
                ::unsetenv (nombre.toRawUTF8());
        }
    }

    void Sandbox::idioma (const juce::String& lang)
    {
        entorno.poner ("LANG", lang);
        entorno.quitar ("LC_ALL");
        entorno.quitar ("LC_MESSAGES");
    }

    Sandbox::Sandbox()
    {
        // carpeta is built before this body runs, so it lies under the temporary folder in force
        // before TMPDIR changes. Being declared before entorno, it is also destroyed after it: the
        // variables are restored first, then the folder goes. comunes, vst3 and aax are just paths
        // here; nothing creates them yet.
        comunes = carpeta / "Common Files";
        vst3 = comunes.getChildFile ("VST3");
        aax = comunes.getChildFile ("Avid/Audio/Plug-Ins");
        entorno.poner ("CommonProgramFiles", comunes.getFullPathName());
        entorno.poner ("ProgramData", (carpeta / "ProgramData").getFullPathName());
        entorno.poner ("ProgramFiles", (carpeta / "Program Files").getFullPathName());
        entorno.poner ("HOME", (carpeta / "home").getFullPathName());
        entorno.poner ("XDG_CONFIG_HOME", (carpeta / "home/.config").getFullPathName());
        entorno.poner ("TMPDIR", (carpeta / "tmp").getFullPathName());
       #if JUCE_WINDOWS
        // Windows looks up its temporary folder in TMP, then TEMP, not in TMPDIR.
        entorno.poner ("TMP", (carpeta / "tmp").getFullPathName());
        entorno.poner ("TEMP", (carpeta / "tmp").getFullPathName());
       #endif
        (carpeta / "home/.config").createDirectory();
        (carpeta / "tmp").createDirectory();
    }

    bool esperar (std::function<bool()> condicion, int maximoMs)
    {
        const auto fin = juce::Time::getMillisecondCounter() + (juce::uint32) maximoMs;

        // The condition is tested before the clock, so one that already holds succeeds even with
        // maximoMs at 0.
        while (! condicion())
        {
            if (juce::Time::getMillisecondCounter() > fin)
                return false;

            // JUCE's own dispatch step, as its message loop runs it: the
            // program opens no modal loop, so runDispatchLoopUntil is not built.
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    bool esperarLibre (const sesion::Sesion& s, std::function<bool()> condicion, int maximoMs)
    {
        // condicion is evaluated only once the session is idle; an empty one counts as true.
        return esperar ([&] { return ! s.ocupado() && (! condicion || condicion()); }, maximoMs);
    }

    void escribir (const juce::File& f, const juce::String& texto)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText (texto);
    }

    juce::File crearBundle (const juce::File& carpeta, const juce::String& nombre,
                            const juce::String& versionModulo, const juce::String& versionPlist)
    {
        auto bundle = carpeta.getChildFile (nombre);
        bundle.createDirectory();

        // An empty version leaves its file out, so two empty ones give a bare bundle folder.
        if (versionModulo.isNotEmpty())
            escribir (bundle.getChildFile ("Contents/Resources/moduleinfo.json"),
                      "{\n  \"Name\": \"" + nombre + "\",\n  \"Version\": \"" + versionModulo + "\"\n}\n");

        if (versionPlist.isNotEmpty())
            escribir (bundle.getChildFile ("Contents/Info.plist"),
                      "<plist><dict><key>CFBundleShortVersionString</key>\n<string>" + versionPlist + "</string></dict></plist>");

        return bundle;
    }
}

namespace prueba
{
    juce::MemoryBlock png()
    {
        juce::Image imagen (juce::Image::RGB, 4, 4, true);
        imagen.setPixelAt (1, 1, juce::Colours::red);
        juce::MemoryOutputStream salida;
        juce::PNGImageFormat().writeImageToStream (imagen, salida);
        return salida.getMemoryBlock();
    }

    void paraVer (const juce::Image& imagen, const juce::String& nombre)
    {
        const auto carpeta = plataforma::entorno ("VORQUELINDRA_CAPTURAS", {});

        if (carpeta.isEmpty())
            return;

        const auto archivo = juce::File (carpeta).getChildFile (nombre + ".png");
        // FileOutputStream appends to an existing file, so an earlier picture would otherwise stay
        // in front of the new one.
        archivo.deleteFile();
        juce::FileOutputStream salida (archivo);
        juce::PNGImageFormat().writeImageToStream (imagen, salida);
    }
}
