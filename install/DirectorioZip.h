#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace instalacion
{
    // Where each entry of a zip lies in the file. libzip does not tell, and
    // entries whose data overlap let a small file unpack into many times its size
    // (the same compressed block read as one entry after another).

    // One entry as libzip lists it: its stored name (raw bytes) and compressed size.
    struct EntradaCentral
    {
        std::string nombre;
        juce::uint64 comprimido = 0;
    };

    // True when the file holds a central directory listing exactly these entries,
    // in this order, and each entry's local header and data lie within the file,
    // before that directory, apart from every other entry's. False for anything
    // else (overlapping entries, a directory that does not match libzip's, a
    // header that is not there). Reads the directory and each local header only.
    // seguir, when given, is asked between directory records; false ends the
    // check (as false).
    bool entradasSinSolapes (const juce::File& zip, const std::vector<EntradaCentral>& entradas,
                             const std::function<bool()>& seguir = {});

    // True when the file ends in exactly one end-of-directory record that
    // points at a directory, its comment running to the file's end and holding
    // no other end record. A reader looks for that record in the last 64 KiB
    // and tries every candidate it finds there against the whole directory:
    // with a comment full of copies of the record that is thousands of passes
    // over every entry. Reads the last 64 KiB once; check it before a zip is
    // opened.
    bool finUnico (const juce::File& zip);

    // Where an entry's local header and its data start in the file.
    struct LugarEntrada
    {
        juce::uint64 cabecera = 0, datos = 0;
    };

    // Each entry's place, when the directory of the file's last end record
    // lists exactly these entries, apart from each other (as
    // entradasSinSolapes checks); nothing otherwise.
    std::optional<std::vector<LugarEntrada>> lugaresEntradas (const juce::File& zip, const std::vector<EntradaCentral>& entradas);
}
