/*
 * Builds the two forms of the plugin list, a JSON document and tab-separated lines, and leaves the
 * printing to the caller. Both take their state names from nombreEstado. The document also looks
 * at each plugin's bundle in the VST3 and AAX folders, so it can show formats installed at
 * different versions, while a plain line is built from the plugin's entry alone.
 */
#include "app/ListaJson.h"
#include "gestor/Deteccion.h"
#include "gestor/Versiones.h"

namespace listaJson
{
    namespace
    {
        // These words appear in the output, so changing one changes what programs reading the list
        // receive.
        juce::String nombreEstado (gestor::EstadoPlugin e)
        {
            switch (e)
            {
                case gestor::EstadoPlugin::noInstalado: return "noInstalado";
                case gestor::EstadoPlugin::actualizacionDisponible: return "actualizacionDisponible";
                case gestor::EstadoPlugin::alDia: return "alDia";
            }

            return "noInstalado";
        }

        // A version as found, or null when nothing is there.
        juce::var versionO (const juce::String& v)
        {
            return v.isEmpty() ? juce::var() : juce::var (v);
        }

        juce::var formatoDe (const juce::File& bundle, const juce::String& ofrecida)
        {
            // A name that is no plain file name is never looked up (as detection does).
            const auto nombre = bundle.getFileName();
            const bool simple = nombre.isNotEmpty() && ! nombre.containsAnyOf ("/\\:") && nombre != "." && nombre != "..";

            // DynamicObject is reference counted: the var made on return takes hold of it, so
            // nothing deletes it by hand. The objects in documento work the same way.
            auto* f = new juce::DynamicObject();
            f->setProperty ("instalada", versionO (simple ? gestor::versionDeBundle (bundle) : juce::String()));
            f->setProperty ("ofrecida", versionO (ofrecida));
            return f;
        }
    }

    juce::var documento (const gestor::Catalogo& catalogo, const juce::File& carpetaVST3, const juce::File& carpetaAAX,
                         const Consulta& mantenido, const Consulta& anterior)
    {
        juce::Array<juce::var> plugins;

        for (const auto& p : catalogo.plugins)
        {
            auto* formatos = new juce::DynamicObject();
            // Both formats offer the same version. With 1.2.0 offered, a VST3 at 1.1.0 and no AAX,
            // vst3 gets "1.1.0" and "1.2.0", and aax gets null and "1.2.0".
            formatos->setProperty ("vst3", formatoDe (carpetaVST3.getChildFile (p.bundle + ".vst3"), p.version));
            formatos->setProperty ("aax", formatoDe (carpetaAAX.getChildFile (p.bundle + ".aaxplugin"), p.version));

            auto* o = new juce::DynamicObject();
            o->setProperty ("id", p.id);
            o->setProperty ("nombre", p.nombre);
            o->setProperty ("estado", nombreEstado (gestor::estadoDe (p)));
            o->setProperty ("instalada", versionO (p.versionInstalada));
            o->setProperty ("ofrecida", versionO (p.version));
            o->setProperty ("formatos", formatos);
            // An empty Consulta is allowed and gives null; calling it untested would throw.
            const auto m = mantenido ? mantenido (p.id) : std::nullopt;
            const auto a = anterior ? anterior (p.id) : std::nullopt;
            o->setProperty ("mantenido", m ? juce::var (*m) : juce::var());
            o->setProperty ("anterior", a ? juce::var (*a) : juce::var());
            plugins.add (o);
        }

        auto* d = new juce::DynamicObject();
        d->setProperty ("formato", formato);
        d->setProperty ("firmado", catalogo.firmado);
        d->setProperty ("plugins", plugins);
        return d;
    }

    juce::String linea (const gestor::Plugin& p)
    {
        // The dash keeps the third column filled, so a line still splits into four fields, such as
        // "abc", "noInstalado", "-" and "1.2.0".
        const auto instalada = p.versionInstalada.isEmpty() ? juce::String ("-") : p.versionInstalada;
        return p.id + "\t" + nombreEstado (gestor::estadoDe (p)) + "\t" + instalada + "\t" + p.version;
    }
}
