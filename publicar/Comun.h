#pragma once

#include "publicar/Publicar.h"
#include "plataforma/ArchivosComunes.h"

// What the commands share.
namespace publicar
{
    // The catalogue as the program parses it; a void var, with a fault, when
    // it cannot be read, is over the size limit or is not a JSON object.
    juce::var leerCatalogo (const juce::File& catalogo, Faltas& faltas);

    // The file's bytes, within the program's catalogue size limit.
    bool leerBytes (const juce::File& archivo, juce::MemoryBlock& bytes);

    // A regular file of at most maximo bytes, read as the program reads a
    // catalogue or its signature (plataforma::leerArchivoNormal); why not.
    plataforma::FalloLectura leerArchivo (const juce::File& archivo, size_t maximo, juce::MemoryBlock& bytes);
    juce::String porQueNoSeLee (plataforma::FalloLectura fallo, size_t maximo);

    // Replaces a file so that a failure or a kill leaves the old one or the
    // new one: written beside it as <name>.nuevo-<id>, forced to disk, renamed.
    bool escribirSeguro (const juce::File& archivo, const juce::MemoryBlock& datos);

    // One package entry: a member of "sistemas" of the manager or of a
    // plugin, or an element of such a member's "anteriores".
    struct Entrada
    {
        juce::String nombre;  // "gestor", or "plugins[i]" and the plugin's id
        juce::String sistema; // the member's name ("Windows"), and "anteriores[j]" for an earlier version
        juce::DynamicObject::Ptr objeto;
        juce::var plugin;        // the plugin's element; void for the manager
        juce::var sistemaActual; // for an earlier version, the system entry that lists it; else void
    };

    // Every package entry of the document, the manager's first; each
    // plugin's earlier versions right after its system entry.
    juce::Array<Entrada> entradas (const juce::var& documento);

    // The package an entry names inside paquetes; void when it names none.
    juce::File paqueteDe (const Entrada& e, const juce::File& paquetes);

    // The list of a package's entries beside it: "<package>.indice".
    juce::File indiceDe (const juce::File& paquete);

    // Writes that list and names it in the entry's "indice" (file, sha256,
    // bytes); a fault when it could not.
    juce::String escribirIndice (const Entrada& e, const juce::File& paquete);

    // A path as the command line gives it: relative to the working folder.
    juce::File archivoDe (const juce::String& ruta);
}
