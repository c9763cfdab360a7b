#pragma once

#include "red/Motivo.h"
#include "red/Red.h"

namespace instalacion
{
    // Every place the manager's self-placement and self-update touch. The system's
    // places are the default; tests point them all at a temporary folder.
    struct LugaresGestor
    {
        juce::File programa;             // the running program file
        juce::File copiaInstalada;       // where the manager lives once installed
        juce::File accesoMenuInicio;     // Start Menu shortcut (all users)
        juce::File accesoEscritorio;     // desktop shortcut
        juce::File carpetaActualizacion; // private folder of a self-update

        static LugaresGestor delSistema();
    };

    // At start, before anything else: a program file (the installed copy, and
    // the running one) that an interrupted self-update or self-placement left
    // missing is restored from its ".old" or from a whole staged copy, and staged
    // copies are removed. Skipped while another instance installs.
    void repararGestor (const LugaresGestor& lugares = LugaresGestor::delSistema());

    // Places the manager in its installed folder when it runs from anywhere else:
    // copies itself there, writes both shortcuts and starts the installed copy.
    // True when the installed copy has been started and this process must end;
    // false to carry on here (already in place, or the copy failed).
    // Message thread, at start, before any window exists.
    bool colocarGestor (const LugaresGestor& lugares = LugaresGestor::delSistema());

    // Downloads the manager package base + nombrePaquete into carpetaActualizacion,
    // unpacks it, copies the new program file beside the running one and checks its
    // signature there, sets the running program file aside as its name + ".old"
    // and renames the new one into its place, then starts it. Fails, with a Spanish
    // message, without changing the program file (it is moved back when the new
    // one cannot be put in place). Blocks; worker thread only; control stops
    // and follows the download. firmante is what the new file must be signed
    // by: the Ed25519 key on Linux, the certificate's thumbprint on Windows
    // (the build's setting). Call while holding plataforma::CerrojoInstalacion.
    // sha256, when not empty, is the package's checksum from the catalogue: the
    // download must match it before it is unpacked; bytes, when not 0, its
    // size. The package is fetched as traerPaquete fetches (tried again, and
    // kept between tries and runs when its checksum is given).
    red::Resultado actualizarGestor (const juce::String& base,
                                     const juce::String& nombrePaquete,
                                     const juce::File& carpetaActualizacion,
                                     const juce::File& programa,
                                     const juce::String& firmante,
                                     const red::Control& control = {},
                                     const juce::String& sha256 = {},
                                     juce::int64 bytes = 0);
}
