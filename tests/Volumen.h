#pragma once

#include <juce_core/juce_core.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace prueba
{
    // A small tmpfs over a folder, for as long as the object lives (Linux, as
    // root). The test process has a mount namespace of its own (tests/main.cpp),
    // so the volume is never seen outside it, and goes with it whatever happens.
    struct DiscoPequeno
    {
        DiscoPequeno (const juce::File& carpeta, const char* tamano) : punto (carpeta)
        {
            punto.createDirectory();
            ok = ::mount ("tmpfs", punto.getFullPathName().toRawUTF8(), "tmpfs", 0,
                          (juce::String ("size=") + tamano).toRawUTF8()) == 0;
        }

        ~DiscoPequeno()
        {
            if (ok)
                ::umount2 (punto.getFullPathName().toRawUTF8(), MNT_DETACH);
        }

        // Bytes in use on the volume.
        juce::int64 usados() const
        {
            struct statvfs v {};
            ::statvfs (punto.getFullPathName().toRawUTF8(), &v);
            return (juce::int64) (v.f_blocks - v.f_bfree) * (juce::int64) v.f_frsize;
        }

        juce::File punto;
        bool ok = false;
    };
}
