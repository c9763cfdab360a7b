#include "plataforma/Plataforma.h"

// Linux stand-in. The same environment variables as on Windows are honoured, so
// tests and the demo can point every place at a temporary folder; unset ones
// fall back to folders under /opt and /var/opt.
namespace plataforma
{
    juce::String archivosComunesPorDefecto()
    {
        return "/opt/Common Files";
    }

    juce::File carpetaDatosProgramas()
    {
        return juce::File (entorno ("ProgramData", "/var/opt"));
    }

    juce::File carpetaProgramas()
    {
        return juce::File (entorno ("ProgramFiles", "/opt"));
    }

    juce::File carpetaEscritorio()
    {
        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    }

    juce::String idiomaUsuario()
    {
        // getUserLanguage() gives the locale's language name here, not its code,
        // so read the code the way the C library picks the messages locale.
        for (auto* nombre : { "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            auto valor = entorno (nombre, {}).trim();

            if (valor.isEmpty())
                continue;

            auto codigo = valor.upToFirstOccurrenceOf ("_", false, false)
                               .upToFirstOccurrenceOf (".", false, false)
                               .upToFirstOccurrenceOf ("@", false, false)
                               .toLowerCase();

            if (codigo == "c" || codigo == "posix")
                return {};

            return codigo;
        }

        return {};
    }
}
