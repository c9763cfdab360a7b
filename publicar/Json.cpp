/*
 * Turns a juce::var tree into indented JSON text by plain recursion. escribirJson starts escribir
 * at level 0 on an empty string; escribir appends to that one string, calls itself one level
 * deeper for members and list items, and hands member names and string values to cadena for
 * quoting. A value is written from wherever the text already stands, so the container around it
 * supplies the indent, the comma and the line break.
 */
#include "publicar/Json.h"

namespace publicar
{
    namespace
    {
        void cadena (juce::String& salida, const juce::String& texto)
        {
            salida << '"';

            for (auto c : texto)
            {
                switch (c)
                {
                    case '"': salida << "\\\""; break;
                    case '\\': salida << "\\\\"; break;
                    case '\n': salida << "\\n"; break;
                    case '\r': salida << "\\r"; break;
                    case '\t': salida << "\\t"; break;
                    case '\b': salida << "\\b"; break;
                    case '\f': salida << "\\f"; break;
                    default:
                        if (c < 0x20)
                            salida << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                        else
                            salida << c;
                }
            }

            salida << '"';
        }

        // nivel is the depth of the bracket that v opens: at nivel 1 its members get four spaces
        // and its closing bracket two. A value of none of the kinds tested, such as a void one,
        // comes out as null.
        void escribir (juce::String& salida, const juce::var& v, int nivel)
        {
            const auto sangria = juce::String::repeatedString ("  ", nivel + 1);
            const auto cierre = juce::String::repeatedString ("  ", nivel);

            if (auto* objeto = v.getDynamicObject())
            {
                const auto& miembros = objeto->getProperties();

                // Without this return an empty object would be spread over two lines, the brackets
                // with nothing between them.
                if (miembros.isEmpty())
                {
                    salida << "{}";
                    return;
                }

                salida << "{\n";

                for (int i = 0; i < miembros.size(); ++i)
                {
                    salida << sangria;
                    cadena (salida, miembros.getName (i).toString());
                    salida << ": ";
                    escribir (salida, miembros.getValueAt (i), nivel + 1);
                    // The comma depends on the index: of three members, 0 and 1 get one and 2 does
                    // not, as JSON allows no trailing comma.
                    salida << (i + 1 < miembros.size() ? ",\n" : "\n");
                }

                salida << cierre << "}";
            }
            else if (auto* lista = v.getArray())
            {
                if (lista->isEmpty())
                {
                    salida << "[]";
                    return;
                }

                salida << "[\n";

                for (int i = 0; i < lista->size(); ++i)
                {
                    salida << sangria;
                    escribir (salida, lista->getReference (i), nivel + 1);
                    salida << (i + 1 < lista->size() ? ",\n" : "\n");
                }

                salida << cierre << "]";
            }
            else if (v.isString())
                cadena (salida, v.toString());
            else if (v.isBool())
                salida << (static_cast<bool> (v) ? "true" : "false");
            else if (v.isInt() || v.isInt64() || v.isDouble())
                salida << v.toString();
            else
                salida << "null";
        }
    }

    juce::String escribirJson (const juce::var& valor)
    {
        juce::String salida;
        escribir (salida, valor, 0);
        return salida + "\n";
    }
}
