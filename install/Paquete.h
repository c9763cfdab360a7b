#pragma once

#include "red/Motivo.h"
#include "gestor/Carpetas.h"
#include "gestor/Catalogo.h"
#include "red/Red.h"
#include <optional>
#include <vector>

namespace instalacion
{
    // Plugin packages: zip archives holding ".vst3" and ".aaxplugin" bundle folders
    // at any depth. Both routines block and run on the worker thread only; their
    // messages are Spanish and shown as they are in both languages.

    // Room that unpacking leaves free on its volume beyond what the entries declare.
    inline constexpr juce::int64 margenDescompresion = 64 * 1024 * 1024;

    // Where a package's entries go, as paths of the system that will hold them
    // (each in its own form: a Windows one can be checked from Linux).
    struct LugaresPaquete
    {
        juce::String carpeta;   // the unpacking folder
        juce::String vst3, aax; // the plugin folders; both empty: not checked
        juce::String id;        // the job's part of the bundles' staged names
        juce::juce_wchar separador = juce::File::getSeparatorChar();
    };

    // The first path on an entry's way in that Windows could not hold (a file's
    // full path within rutaMaximaArchivo, a folder's within rutaMaximaCarpeta):
    // where it is unpacked and, inside a bundle, where the bundle is staged
    // (install/Reemplazo.h) and where it is installed; empty when all fit.
    // ruta: the entry's path inside the package, '/' between names; esCarpeta:
    // the entry is a folder.
    juce::String rutaQueNoCabe (const juce::String& ruta, bool esCarpeta, const LugaresPaquete& lugares);

    // The entries' paths as the package stores them (a folder's ends in '/');
    // none when it cannot be read as a zip or does not end in one end record
    // (DirectorioZip.h, finUnico).
    std::optional<juce::StringArray> rutasDelPaquete (const juce::File& zip);

    // Unpacks the zip into carpeta, overwriting what is there. The zip is left in place.
    // Refused before anything is written ("Zip dañado: " unless said otherwise):
    // a file not ending in exactly one end record (finUnico, checked before
    // the zip is opened), two entries whose paths Windows takes as one, letter
    // case and composed accents aside (install/NombresWindows.h; "Zip dañado: "
    // + the zip + both paths), symbolic links, encrypted entries, entries whose data overlap; an entry
    // leading out of carpeta; an entry path with a component that is not a plain
    // Windows name ("Nombre no válido en el zip: " + the path); a path longer than
    // Windows takes below carpeta or, for what lies in a bundle, below its plugin
    // folder in destinos (none given: not checked) under the bundle's staged name ("Ruta demasiado larga en
    // el zip: " + the path's start); entries that declare more than the volume has
    // free, less margenDescompresion ("Disco lleno: " + carpeta). Every unpacked
    // file must hold all the bytes its entry announces.
    // control.avance is told the entries done of all the zip's entries;
    // control.seguir is asked between directory records as the package is
    // checked, between entries and between pieces of each, from
    // the unpacking threads (so it must be safe on any thread); false ends the
    // unpacking with "cancelado", leaving what was written.
    // sincronizar: every file and folder written is forced to disk before it
    // returns, files while later ones are still being unpacked; a failure to do
    // so is "No se puede escribir " + the folder.
    // lugares: where given, paths are checked below each of these places
    // instead of below carpeta and destinos (the maker's tool checks the
    // places Windows gives, whatever folder it tries the package in).
    red::Resultado descomprimirPaquete (const juce::File& zip, const juce::File& carpeta,
                                        const red::Control& control = {}, bool sincronizar = false,
                                        const gestor::CarpetasPlugins& destinos = {},
                                        const std::vector<LugaresPaquete>& lugares = {});

    // Puts every bundle found in the unpacked folder into the VST3 or AAX folder,
    // replacing an installed bundle of the same name, all of them as one change:
    // either every one is complete in place or every old one is left untouched.
    // mover: the unpacked folder is this job's own, on the plugin folders' volume,
    // and was forced to disk as it was unpacked; its bundles are moved into place
    // rather than copied (a bundle that holds another one found by the walk is
    // still copied, so that both arrive).
    red::Resultado instalarBundles (const juce::File& carpeta,
                                    const gestor::CarpetasPlugins& carpetas,
                                    bool mover = false);

    // A format of a plugin that was installed and that its new package no
    // longer carries: taken away with the update, so that what is installed
    // is one version (and detection agrees with the card).
    struct Retirado
    {
        juce::String plugin;          // the plugin's name
        juce::String version;         // the version installed now, which lacks it
        juce::String formato;         // "VST3" or "AAX"
        juce::String versionRetirada; // the version it had ("?" unreadable)
    };

    // What installing one plugin's unpacked package did.
    struct InstalacionPaquete
    {
        red::Resultado resultado = juce::Result::ok();
        juce::Array<Retirado> retirados;
    };

    // Installs one plugin's unpacked package as one change (as instalarBundles):
    // the package must hold a bundle the catalogue names (plugin.bundle with
    // ".vst3" or ".aaxplugin", letter case as the plugin folders' file system
    // compares names), else nothing changes and it fails with
    // mensajes::zipSinBundle; each of the plugin's formats installed here that
    // the package lacks is retired in the same change.
    InstalacionPaquete instalarPaquete (const juce::File& carpeta, const gestor::Plugin& plugin,
                                        const gestor::CarpetasPlugins& carpetas, bool mover = false);
}
