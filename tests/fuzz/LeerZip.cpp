// The package unpacker on any bytes a server may send as a package: whatever
// it unpacks stays inside its folder and holds no link.
#include "Entrada.h"
#include "install/Paquete.h"
#include "plataforma/Plataforma.h"

using namespace instalacion;

namespace
{
    struct Lugar
    {
        Lugar()  { raiz.createDirectory(); }
        ~Lugar() { raiz.deleteRecursively(); }

        // Must stay declared before zip and carpeta: members initialise in declaration order, and
        // both paths are built from this one.
        juce::File raiz { juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile ("fuzz_LeerZip-" + plataforma::identificadorUnico()) };
        juce::File zip { raiz.getChildFile ("paquete.zip") };
        juce::File carpeta { raiz.getChildFile ("paquete") };
    };

    bool sinEnlaces (const juce::File& carpeta)
    {
        // Links are listed but not entered, so one pointing at a parent folder cannot send the
        // walk round in circles.
        for (const auto& e : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
            if (e.getFile().isSymbolicLink())
                return false;

        return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    // Built on the first input and reused by later ones in the same process.
    static Lugar lugar;

    fuzz::exigir (lugar.zip.replaceWithData (datos, tamano));
    const auto r = descomprimirPaquete (lugar.zip, lugar.carpeta);

    fuzz::exigir (r.wasOk() || r.getErrorMessage().isNotEmpty());
    // Only paquete.zip and paquete may sit here: an entry such as "../x" written outside carpeta
    // would make a third child.
    fuzz::exigir (lugar.raiz.getNumberOfChildFiles (juce::File::findFilesAndDirectories) <= 2);
    fuzz::exigir (! lugar.carpeta.exists() || sinEnlaces (lugar.carpeta));

    // The next input must not find files left by this one.
    lugar.carpeta.deleteRecursively();
    return 0;
}
