/*
 * Turns a parsed JSON document into a Catalogo for one operating system. leerCatalogo reads the
 * manager's entry, then walks the plugin list, combining each plugin's shared fields with its
 * entry for the requested system. Missing values take defaults, but a malformed checksum is kept
 * so that esSha256 rejects it. versionInstalada stays empty until detectarInstaladas fills it.
 */
#include "gestor/Catalogo.h"

namespace gestor
{
    namespace
    {
        // An object or a list where a text belongs reads as missing, not as
        // JUCE's "Object 0x…" description of it.
        bool esCompuesto (const juce::var& v)
        {
            return v.isObject() || v.isArray() || v.isMethod() || v.isBinaryData();
        }

        // Each key made once per reading: a juce::Identifier made from text
        // is looked up in JUCE's global pool under a lock, which for every key
        // of every plugin cost more than reading the values.
        struct Claves
        {
            const juce::Identifier gestor { "gestor" }, plugins { "plugins" }, version { "version" },
                sistemas { "sistemas" }, archivo { "archivo" }, sha256 { "sha256" },
                id { "id" }, nombre { "nombre" }, descripcion { "descripcion" },
                es { "es" }, en { "en" }, color { "color" }, imagen { "imagen" },
                gratis { "gratis" }, bundle { "bundle" }, bytes { "bytes" },
                novedades { "novedades" }, anteriores { "anteriores" }, indice { "indice" };
        };

        juce::String textoDe (const juce::var& v)
        {
            // Numbers still become text, so a version given as 3 reads as "3"; null reads as
            // empty.
            return esCompuesto (v) ? juce::String() : v.toString();
        }

        // A checksum, once given, is checked: a value that is not text (a
        // list, an object, null) or is empty keeps its JSON form, which
        // matches no package. Missing: not given.
        juce::String sumaDe (const juce::var& entrada, const juce::Identifier& clave)
        {
            const auto* objeto = entrada.getDynamicObject();

            // hasProperty tells an absent key from an explicit null, which getProperty alone would
            // not.
            if (objeto == nullptr || ! objeto->hasProperty (clave))
                return {};

            const auto& v = objeto->getProperty (clave);
            // Null becomes the text "null" and a blank string keeps its quotes, so neither passes
            // for "not given". Trimming only picks the branch: spaces around a checksum stay in
            // the result.
            return v.isString() && v.toString().trim().isNotEmpty() ? v.toString() : juce::JSON::toString (v, true);
        }
    }

    Catalogo leerCatalogo (const juce::var& documento, const juce::String& sistema)
    {
        Catalogo catalogo;

        if (documento.getDynamicObject() == nullptr)
            return catalogo;

        // JUCE asserts on an Identifier made from empty text, so an empty system looks up "_"
        // instead.
        const juce::Identifier claveSistema (sistema.isEmpty() ? juce::String ("_") : sistema);
        const Claves k;

        // Indexing a var that is not an object gives an empty var, so a missing level ends in
        // defaults.
        const auto& gestorEntrada = documento[k.gestor];
        const auto& sistemaGestor = gestorEntrada[k.sistemas][claveSistema];

        // clang-format off
        catalogo.versionGestor = textoDe (gestorEntrada[k.version]);
        catalogo.archivoGestor = textoDe (sistemaGestor[k.archivo]);
        catalogo.sha256Gestor  = sumaDe (sistemaGestor, k.sha256);
        catalogo.bytesGestor   = esCompuesto (sistemaGestor[k.bytes]) ? 0 : static_cast<juce::int64> (sistemaGestor[k.bytes]);
        // clang-format on

        const auto& lista = documento[k.plugins];

        if (! lista.isArray())
            return catalogo;

        catalogo.plugins.ensureStorageAllocated (lista.size());

        for (const auto& elemento : *lista.getArray())
        {
            const auto& entrada = elemento[k.sistemas][claveSistema];

            // No object for this system leaves the plugin out; an empty id or nombre does not.
            if (entrada.getDynamicObject() == nullptr)
                continue;

            const auto& textos = elemento[k.descripcion];
            const auto& esGratis = elemento[k.gratis];
            const auto& tamano = entrada[k.bytes];

            Plugin p;
            // clang-format off
            p.id            = textoDe (elemento[k.id]);
            p.nombre        = textoDe (elemento[k.nombre]);
            p.descripcionEs = textoDe (textos[k.es]);
            p.descripcionEn = textoDe (textos[k.en]);
            p.color         = textoDe (elemento[k.color]);
            p.imagen        = textoDe (elemento[k.imagen]);
            // JUCE converts an object to true, so without the guard "gratis": {} would mark the
            // plugin free.
            p.gratis        = ! esCompuesto (esGratis) && static_cast<bool> (esGratis);
            p.version       = textoDe (entrada[k.version]);
            p.archivo       = textoDe (entrada[k.archivo]);
            p.bundle        = textoDe (entrada[k.bundle]);
            p.sha256        = sumaDe (entrada, k.sha256);
            p.bytes         = esCompuesto (tamano) ? 0 : static_cast<juce::int64> (tamano);
            // clang-format on

            if (const auto& previas = entrada[k.anteriores]; previas.isArray())
            {
                for (const auto& a : *previas.getArray())
                {
                    // Counts entries added, not items seen: three numbers followed by twenty
                    // objects still give the first sixteen objects.
                    if (p.anteriores.size() >= anterioresMaximas)
                        break;

                    if (a.getDynamicObject() == nullptr)
                        continue;

                    const auto& n = a[k.bytes];
                    p.anteriores.add ({ textoDe (a[k.version]), textoDe (a[k.archivo]), sumaDe (a, k.sha256),
                                        esCompuesto (n) ? 0 : static_cast<juce::int64> (n) });
                }
            }

            // Without a package, an index stands for nothing.
            if (const auto& indice = entrada[k.indice]; indice.getDynamicObject() != nullptr && p.archivo.isNotEmpty())
            {
                // The condition reads p.archivo, so this block must stay after the line that fills
                // it.
                p.indiceArchivo = textoDe (indice[k.archivo]);
                p.indiceSha256 = sumaDe (indice, k.sha256);
                p.indiceBytes = esCompuesto (indice[k.bytes]) ? 0 : static_cast<juce::int64> (indice[k.bytes]);
            }

            // Notes come from the plugin, so every system shares them. They have no cap here, and
            // an item that is no object adds a note with three empty texts.
            const auto& notas = elemento[k.novedades];

            if (notas.isArray())
                for (const auto& nota : *notas.getArray())
                    p.novedades.add ({ textoDe (nota[k.version]), textoDe (nota[k.es]), textoDe (nota[k.en]) });

            catalogo.plugins.add (std::move (p));
        }

        return catalogo;
    }

    bool esSha256 (const juce::String& texto)
    {
        // The length test is needed because containsOnly accepts empty text; 64 digits plus one
        // space fail both tests.
        return texto.length() == 64 && texto.containsOnly ("0123456789abcdefABCDEF");
    }
}
