/*
 * Keeps the capped list of job outcomes as a JSON array in one file. anotar reads the whole list,
 * appends an entry, trims it and rewrites the file, so two calls at once could lose an entry.
 */
#include "sesion/Registro.h"
#include "plataforma/Plataforma.h"

namespace registro
{
    juce::File archivo()
    {
        return plataforma::carpetaLocalUsuario().getChildFile ("Vorquelindra").getChildFile ("trabajos.json");
    }

    juce::Array<juce::var> leer()
    {
        const auto f = archivo();

        // Never more than maximo small entries: anything larger is not ours.
        if (f.getSize() > 256 * 1024)
            return {};

        // A missing or malformed file parses to a value that is no array, which gives the empty
        // list below; the next anotar then starts afresh.
        const auto documento = juce::JSON::parse (f.loadFileAsString());

        if (const auto* lista = documento.getArray())
            return *lista;

        return {};
    }

    void anotar (const sesion::Desenlace& d)
    {
        using T = sesion::Desenlace::Tipo;

        if (d.tipo == T::releido || d.tipo == T::ocupado)
            return;

        auto* o = new juce::DynamicObject();
        o->setProperty ("hora", juce::Time::getCurrentTime().toISO8601 (true));
        // Stored as the enumerator's number: reordering Tipo would change what entries already on
        // disk mean.
        o->setProperty ("tipo", (int) d.tipo);
        o->setProperty ("error", d.esError());
        o->setProperty ("cantidad", d.cantidad);
        o->setProperty ("detalle", d.detalle.substring (0, 500));
        o->setProperty ("plugins", d.plugins);
        o->setProperty ("programas", d.programas);

        auto lista = leer();
        lista.add (o);

        // A loop, since the file may already hold more than maximo: 25 read plus one drops six.
        while (lista.size() > maximo)
            lista.remove (0);

        const auto f = archivo();
        f.getParentDirectory().createDirectory();
        f.replaceWithText (juce::JSON::toString (lista));
    }
}
