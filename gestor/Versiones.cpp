/*
 * Compares dotted version texts number by number, and decides from that what a plugin's state is,
 * whether a newer manager is offered and which release notes apply. The other functions rest on
 * compararVersiones, so a change to how parts are read shifts all these answers together. Nothing
 * is kept between calls.
 */
#include "gestor/Versiones.h"

namespace gestor
{
    namespace
    {
        juce::StringArray partesDe (const juce::String& v)
        {
            juce::StringArray partes;
            partes.addTokens (v, ".", "");
            // Empty parts vanish instead of counting as 0, so "1..2" reads as "1.2".
            partes.removeEmptyStrings (true);
            return partes;
        }

        // atoi-like: leading digits only, clamped to the 32-bit range.
        int valorDe (const juce::String& parte)
        {
            // Text after the digits is ignored and a part without digits is 0: "3beta" gives 3,
            // "beta" gives 0.
            auto p = parte.getCharPointer();

            while (p.isWhitespace())
                ++p;

            bool negativo = false;

            if (*p == '-' || *p == '+')
                negativo = (p.getAndAdvance() == '-');

            juce::int64 valor = 0;

            while (p.isDigit())
            {
                valor = valor * 10 + (p.getAndAdvance() - '0');

                // Stops once past the range, long before 64 bits could overflow. The extra 1 lets
                // the lowest int, whose size is one more than the highest, be read whole.
                if (valor > (juce::int64) std::numeric_limits<int>::max() + 1)
                    break;
            }

            if (negativo)
                valor = -valor;

            return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                       (juce::int64) std::numeric_limits<int>::max(),
                                       valor);
        }
    }

    int compararVersiones (const juce::String& a, const juce::String& b)
    {
        const auto pa = partesDe (a);
        const auto pb = partesDe (b);

        for (int i = 0; i < juce::jmax (pa.size(), pb.size()); ++i)
        {
            // A missing part counts as 0, so "1.2" equals "1.2.0"; parts compare as numbers, so
            // "1.10" is newer than "1.9".
            const auto x = i < pa.size() ? valorDe (pa[i]) : 0;
            const auto y = i < pb.size() ? valorDe (pb[i]) : 0;

            if (x != y)
                return x < y ? -1 : 1;
        }

        return 0;
    }

    EstadoPlugin estadoDe (const Plugin& p)
    {
        // Asked first: an empty version would compare as 0 and pass for an old one with an update.
        if (p.versionInstalada.isEmpty())
            return EstadoPlugin::noInstalado;

        if (compararVersiones (p.versionInstalada, p.version) < 0)
            return EstadoPlugin::actualizacionDisponible;

        // Also the answer when the installed version is newer than the catalogue's.
        return EstadoPlugin::alDia;
    }

    bool hayGestorNuevo (const Catalogo& catalogo, const juce::String& versionPropia)
    {
        return catalogo.archivoGestor.isNotEmpty()
               && compararVersiones (versionPropia, catalogo.versionGestor) < 0;
    }

    juce::Array<Plugin> pluginsConActualizacion (const Catalogo& catalogo)
    {
        juce::Array<Plugin> lista;

        for (const auto& p : catalogo.plugins)
            if (estadoDe (p) == EstadoPlugin::actualizacionDisponible)
                lista.add (p);

        return lista;
    }

    juce::StringArray novedadesQueTrae (const Plugin& p, bool enIngles)
    {
        juce::StringArray lista;

        // From 1.2 to 1.4, the notes of 1.3 and 1.4 are taken and those of 1.2 are not. With
        // nothing installed, the lower end is 0.
        for (const auto& n : p.novedades)
            if (compararVersiones (p.versionInstalada, n.version) < 0 && compararVersiones (n.version, p.version) <= 0)
                lista.addIfNotAlreadyThere (enIngles ? n.en : n.es);

        return lista;
    }
}
