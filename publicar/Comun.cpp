#include "publicar/Comun.h"
#include "gestor/Comprobacion.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"
#include "red/Texto.h"

namespace publicar
{
    bool leerBytes (const juce::File& archivo, juce::MemoryBlock& bytes)
    {
        return archivo.existsAsFile() && archivo.getSize() <= gestor::tamanoMaximoCatalogo
               && archivo.loadFileAsData (bytes);
    }

    juce::var leerCatalogo (const juce::File& catalogo, Faltas& faltas)
    {
        juce::MemoryBlock bytes;

        if (! leerBytes (catalogo, bytes))
        {
            faltas.add (catalogo.getFullPathName() + ": cannot be read (or is over "
                        + juce::String (gestor::tamanoMaximoCatalogo / (1024 * 1024)) + " MiB)");
            return {};
        }

        const auto documento = gestor::analizarCatalogo (red::decodificar (bytes.getData(), bytes.getSize()));

        if (documento.getDynamicObject() == nullptr)
            faltas.add (catalogo.getFullPathName() + ": not a JSON object the program can read");

        return documento;
    }

    bool escribirSeguro (const juce::File& archivo, const juce::MemoryBlock& datos)
    {
        const auto nuevo = archivo.getSiblingFile (archivo.getFileName() + ".nuevo-" + plataforma::identificadorUnico());
        bool escrito = false;
        {
            juce::FileOutputStream salida (nuevo);
            escrito = salida.openedOk() && salida.write (datos.getData(), datos.getSize());
            salida.flush();
            escrito = escrito && salida.getStatus().wasOk();
        }

        const bool ok = escrito && plataforma::sincronizarArchivo (nuevo) && plataforma::renombrar (nuevo, archivo);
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
                        lista.add ({ nombre, miembro.name.toString(), entrada, plugin });
        };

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

        return paquetes.getChildFile (archivo.toString());
    }

    juce::File archivoDe (const juce::String& ruta)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (ruta);
    }
}
