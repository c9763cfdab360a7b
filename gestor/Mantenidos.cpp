/*
 * Keeps the plugin ids held at a version in a JSON file and leaves them out of the plugins to
 * update. Reading gives either a map or a state that tells why there is none. A hold and a release
 * take the same path, mantenerEn, which reads, alters, writes and reads back the list under one
 * lock. The overloads without a file work on archivoMantenidos.
 */
#include "gestor/Mantenidos.h"
#include "gestor/Versiones.h"
#include "plataforma/ArchivosComunes.h"
#include "plataforma/Plataforma.h"
#include "red/Texto.h"

namespace gestor
{
    namespace
    {
        // Far above any real list; a larger file is a damaged one.
        constexpr size_t bytesMaximos = 256 * 1024;

        // All or nothing: one entry that is not a non-empty string refuses the whole text, so a
        // list is never taken in part.
        std::optional<std::map<juce::String, juce::String>> deTexto (const juce::String& texto)
        {
            juce::var documento;

            if (juce::JSON::parse (texto, documento).failed())
                return std::nullopt;

            auto* objeto = documento.getDynamicObject();

            if (objeto == nullptr || documento.isArray())
                return std::nullopt;

            std::map<juce::String, juce::String> r;

            for (const auto& p : objeto->getProperties())
            {
                // An empty version means letting go in mantenerEn, so it cannot stand for a hold
                // here.
                if (! p.value.isString() || p.value.toString().isEmpty())
                    return std::nullopt;

                r[p.name.toString()] = p.value.toString();
            }

            return r;
        }

        juce::String aTexto (const std::map<juce::String, juce::String>& versiones)
        {
            // The var made below shares ownership of the object by reference count, so nothing
            // deletes it here.
            auto* objeto = new juce::DynamicObject();

            for (const auto& [id, version] : versiones)
                objeto->setProperty (juce::Identifier (id), version);

            return juce::JSON::toString (juce::var (objeto), false) + "\n";
        }
    }

    juce::File archivoMantenidos()
    {
        return plataforma::archivoSerieCatalogo().getSiblingFile ("mantenidos.json");
    }

    std::optional<juce::String> Mantenidos::de (const juce::String& id) const
    {
        const auto i = versiones.find (id);
        return i != versiones.end() ? std::optional<juce::String> (i->second) : std::nullopt;
    }

    Mantenidos leerMantenidos (const juce::File& archivo)
    {
        const auto leido = plataforma::leerArchivoComun (archivo, bytesMaximos);
        Mantenidos r;

        // A missing file keeps the default state, bien with an empty map; the two failures also
        // return an empty map.
        switch (leido.lectura)
        {
            case plataforma::Lectura::ausente: return r;
            case plataforma::Lectura::ilegible: r.estado = Mantenidos::Estado::ilegible; return r;
            case plataforma::Lectura::ajena: r.estado = Mantenidos::Estado::danado; return r;
            case plataforma::Lectura::leida: break;
        }

        // Data past the limit is not parsed at all and counts as damaged.
        const auto versiones = leido.datos.getSize() <= bytesMaximos
                                   ? deTexto (red::decodificar (leido.datos.getData(), leido.datos.getSize()))
                                   : std::nullopt;

        if (versiones)
            r.versiones = *versiones;
        else
            r.estado = Mantenidos::Estado::danado;

        return r;
    }

    Mantenidos leerMantenidos()
    {
        return leerMantenidos (archivoMantenidos());
    }

    bool mantenerEn (const juce::File& archivo, const juce::String& id, const juce::String& version)
    {
        if (id.isEmpty())
            return false;

        // Held until the function returns, so the read, the write and the check see one list among
        // those who take this lock.
        const plataforma::CerrojoComun cerrojo (archivo);

        if (! cerrojo.tomado())
            return false;

        // Only a list that reads well is kept; a damaged one starts anew.
        auto lista = leerMantenidos (archivo);

        if (lista.estado != Mantenidos::Estado::bien)
            lista.versiones.clear();

        // Letting go of an id that is not held leaves the map as it was, yet the file is still
        // written.
        if (version.isEmpty())
            lista.versiones.erase (id);
        else
            lista.versiones[id] = version;

        const auto texto = aTexto (lista.versiones);

        if (! plataforma::escribirArchivoComun (archivo, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8())))
            return false;

        // Whole maps are compared, so a text that JSON did not bring back the same gives false. By
        // then the file has been replaced: false here does not mean the old list is still there.
        const auto vuelta = leerMantenidos (archivo);
        return vuelta.estado == Mantenidos::Estado::bien && vuelta.versiones == lista.versiones;
    }

    bool mantenerEn (const juce::String& id, const juce::String& version)
    {
        return mantenerEn (archivoMantenidos(), id, version);
    }

    bool soltarEn (const juce::File& archivo, const juce::String& id)
    {
        return mantenerEn (archivo, id, {});
    }

    bool soltarEn (const juce::String& id)
    {
        return soltarEn (archivoMantenidos(), id);
    }

    juce::Array<Plugin> pluginsParaActualizarTodo (const Catalogo& catalogo, const Mantenidos& mantenidos)
    {
        juce::Array<Plugin> r;

        // A hold on any version leaves the plugin out. The state is not looked at: a list that did
        // not read well has an empty map and holds nothing back.
        for (const auto& p : pluginsConActualizacion (catalogo))
            if (! mantenidos.de (p.id))
                r.add (p);

        return r;
    }
}
