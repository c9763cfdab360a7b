// Linux stand-in of the Restart Manager: the programs whose open or mapped
// files lie inside a folder, read from /proc.
#include "plataforma/Plataforma.h"
#include <dirent.h>
#include <unistd.h>

namespace plataforma
{
    namespace
    {
        // The slash keeps a sibling out: for "/opt/a", "/opt/a/x.so" is inside while
        // "/opt/ab/x.so" is not.
        bool dentro (const juce::String& ruta, const juce::String& carpeta)
        {
            return ruta == carpeta || ruta.startsWith (carpeta + "/");
        }

        // Tries the open descriptors first and the memory maps second. A process whose entries
        // cannot be read yields no paths, so it counts as not using the folder.
        bool abreAlgoDentro (const juce::String& proceso, const juce::String& carpeta)
        {
            const auto dirFd = proceso + "/fd";

            if (auto* d = ::opendir (dirFd.toRawUTF8()))
            {
                bool usa = false;

                while (auto* e = ::readdir (d))
                {
                    char destino[4096];
                    // readlink writes no terminator, so n is the length of the text. It gives -1
                    // for "." and "..", which are not links.
                    const auto n = ::readlink ((dirFd + "/" + juce::String (e->d_name)).toRawUTF8(), destino, sizeof (destino) - 1);

                    if (n > 0 && dentro (juce::String::fromUTF8 (destino, (int) n), carpeta))
                    {
                        usa = true;
                        break;
                    }
                }

                ::closedir (d);

                if (usa)
                    return true;
            }

            // A loaded library stays mapped after its file is closed.
            juce::StringArray mapas;
            mapas.addLines (juce::File (proceso + "/maps").loadFileAsString());

            for (const auto& linea : mapas)
            {
                // The columns before the path hold no slash, so the first one starts it: "...
                // 08:01 42 /opt/a/x.so" gives "/opt/a/x.so". Anonymous memory and "[heap]" give an
                // empty text.
                const auto ruta = linea.fromFirstOccurrenceOf ("/", true, false);

                if (ruta.isNotEmpty() && dentro (ruta.upToLastOccurrenceOf (" (deleted)", false, false), carpeta))
                    return true;
            }

            return false;
        }
    }

    juce::StringArray programasQueUsan (const juce::File& carpeta)
    {
        juce::StringArray nombres;
        const auto ruta = carpeta.getFullPathName();
        const auto propio = juce::String ((int) ::getpid());

        auto* d = ::opendir ("/proc");

        if (d == nullptr)
            return nombres;

        while (auto* e = ::readdir (d))
        {
            const juce::String pid (e->d_name);

            // Names that are not numbers, such as "meminfo", are not processes; this program's own
            // files do not count either.
            if (! pid.containsOnly ("0123456789") || pid == propio)
                continue;

            const auto proceso = "/proc/" + pid;

            if (abreAlgoDentro (proceso, ruta))
                nombres.addIfNotAlreadyThere (juce::File (proceso + "/comm").loadFileAsString().trim());
        }

        ::closedir (d);
        // A process that ends before its comm is read leaves an empty name.
        nombres.removeEmptyStrings();
        return nombres;
    }
}
