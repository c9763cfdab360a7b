/*
 * Reads files under a size and time limit, flattens the catalogue into a list of package entries,
 * and replaces files by way of a temporary one beside them. leerCatalogo goes through leerArchivo,
 * then decodes and parses; entradas walks the document it returns, and paqueteDe turns an entry
 * into a file. Entries point at the document's own objects, so a change to an entry is a change to
 * the document, and reaches the disk when the document is written with escribirSeguro.
 */
#include "publicar/Comun.h"
#include "gestor/Comprobacion.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/ArchivosComunes.h"
#include "plataforma/Plataforma.h"
#include "red/Texto.h"

namespace publicar
{
    plataforma::FalloLectura leerArchivo (const juce::File& archivo, size_t maximo, juce::MemoryBlock& bytes)
    {
        // As the program reads it: a regular file, counted as read, in time.
        auto leido = plataforma::leerArchivoNormal (archivo, maximo, gestor::plazoArchivoMs);
        // Moved out even on a failure, so callers look at the returned fault before using the
        // bytes.
        bytes = std::move (leido.datos);
        return leido.fallo;
    }

    bool leerBytes (const juce::File& archivo, juce::MemoryBlock& bytes)
    {
        return leerArchivo (archivo, (size_t) gestor::tamanoMaximoCatalogo, bytes) == plataforma::FalloLectura::ninguno;
    }

    juce::String porQueNoSeLee (plataforma::FalloLectura fallo, size_t maximo)
    {
        switch (fallo)
        {
            case plataforma::FalloLectura::noEsArchivo: return "not a regular file";
            case plataforma::FalloLectura::demasiadoLargo: return "over " + juce::String ((juce::int64) maximo) + " bytes";
            case plataforma::FalloLectura::tiempo: return "not read within " + juce::String (gestor::plazoArchivoMs / 1000) + " s";
            case plataforma::FalloLectura::falta:
            case plataforma::FalloLectura::ninguno: break;
        }

        return "cannot be read";
    }

    juce::var leerCatalogo (const juce::File& catalogo, Faltas& faltas)
    {
        juce::MemoryBlock bytes;

        if (const auto fallo = leerArchivo (catalogo, (size_t) gestor::tamanoMaximoCatalogo, bytes);
            fallo != plataforma::FalloLectura::ninguno)
        {
            faltas.add (catalogo.getFullPathName() + ": " + porQueNoSeLee (fallo, (size_t) gestor::tamanoMaximoCatalogo));
            return {};
        }

        const auto documento = gestor::analizarCatalogo (red::decodificar (bytes.getData(), bytes.getSize()));

        // Callers rely on this fault: completar uses the object without testing it for null.
        if (documento.getDynamicObject() == nullptr)
            faltas.add (catalogo.getFullPathName() + ": not a JSON object the program can read");

        return documento;
    }

    bool escribirSeguro (const juce::File& archivo, const juce::MemoryBlock& datos)
    {
        // Being in the same folder keeps the rename within one volume, and the identifier keeps
        // two writers apart.
        const auto nuevo = archivo.getSiblingFile (archivo.getFileName() + ".nuevo-" + plataforma::identificadorUnico());
        bool escrito = false;
        {
            juce::FileOutputStream salida (nuevo);
            escrito = salida.openedOk() && salida.write (datos.getData(), datos.getSize());
            // write may just fill the stream's buffer, so an error such as a full disk can show up
            // in the status after the flush.
            salida.flush();
            escrito = escrito && salida.getStatus().wasOk();
        }

        // Synced before the rename; otherwise a power cut could leave the final name on incomplete
        // contents.
        const bool ok = escrito && plataforma::sincronizarArchivo (nuevo) && plataforma::renombrar (nuevo, archivo);
        // After a rename nothing is left under this name; after a failure this removes the
        // remains.
        nuevo.deleteFile();
        return ok;
    }

    juce::Array<Entrada> entradas (const juce::var& documento)
    {
        juce::Array<Entrada> lista;

        auto anadir = [&lista] (const juce::String& nombre, const juce::var& sistemas, const juce::var& plugin) {
            if (auto* objeto = sistemas.getDynamicObject())
                for (const auto& miembro : objeto->getProperties())
                    if (auto* entrada = miembro.value.getDynamicObject())
                    {
                        lista.add ({ nombre, miembro.name.toString(), entrada, plugin, {} });

                        // j counts places in the array, so an element that is not an object is
                        // passed over without renumbering the rest: "Windows, anteriores[2]" is
                        // the third element either way.
                        if (const auto* previas = miembro.value["anteriores"].getArray(); previas != nullptr && ! plugin.isVoid())
                            for (int j = 0; j < previas->size(); ++j)
                                if (auto* previa = previas->getReference (j).getDynamicObject())
                                    lista.add ({ nombre, miembro.name.toString() + ", anteriores[" + juce::String (j) + "]",
                                                 previa, plugin, miembro.value });
                    }
        };

        // The void plugin marks the manager's entries: their "anteriores" are not listed, and
        // completar writes no index for them.
        anadir ("gestor", documento["gestor"]["sistemas"], {});

        if (const auto* plugins = documento["plugins"].getArray())
        {
            for (int i = 0; i < plugins->size(); ++i)
            {
                const auto& elemento = plugins->getReference (i);
                const auto id = elemento["id"];
                anadir ("plugins[" + juce::String (i) + "]" + (id.isString() ? " (" + id.toString() + ")" : juce::String()),
                        elemento["sistemas"], elemento);
            }
        }

        return lista;
    }

    juce::File paqueteDe (const Entrada& e, const juce::File& paquetes)
    {
        const auto archivo = e.objeto->getProperty ("archivo");

        // A name the program refuses is never looked up outside the folder.
        if (! archivo.isString() || ! gestor::esNombreSimple (archivo.toString()))
            return {};

        // getChildFile takes absolute paths and climbs on "..", so the name has to be tested
        // first.
        return paquetes.getChildFile (archivo.toString());
    }

    juce::File archivoDe (const juce::String& ruta)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (ruta);
    }
}
