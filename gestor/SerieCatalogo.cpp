/*
 * Remembers the highest catalogue serial accepted, in a file that outlasts the process and in a
 * map that lives as long as it. The file is read strictly, and guardarSerie raises it under a
 * lock. The map is keyed by the file's full path and guarded by a mutex. The two are independent:
 * saving does not fill the map, so a caller that wants both must also call recordarSerie.
 */
#include "gestor/SerieCatalogo.h"
#include "plataforma/ArchivosComunes.h"
#include "red/Texto.h"
#include <map>
#include <mutex>

namespace gestor
{
    namespace
    {
        // The longest serial's digits and a line end.
        constexpr size_t bytesMaximos = 24;

        std::mutex guardia;

        // The reference is to shared state: use it only while holding guardia.
        std::map<juce::String, juce::int64>& recordadas()
        {
            static std::map<juce::String, juce::int64> m;
            return m;
        }
    }

    std::optional<juce::int64> serieDeTexto (const juce::String& texto)
    {
        auto digitos = texto;

        // One line end is taken off; a second one stays and fails the digit check below.
        if (digitos.endsWith ("\r\n"))
            digitos = digitos.dropLastCharacters (2);
        else if (digitos.endsWith ("\n"))
            digitos = digitos.dropLastCharacters (1);

        // serieMaxima has 19 digits. Signs and spaces are refused, and leading zeros count towards
        // the length.
        if (digitos.isEmpty() || digitos.length() > 19 || ! digitos.containsOnly ("0123456789"))
            return std::nullopt;

        juce::int64 valor = 0;

        for (auto c : digitos)
        {
            const auto d = (juce::int64) (c - '0');

            // Tested before multiplying, so valor cannot overflow: after 922337203685477580 a 7 is
            // accepted, giving serieMaxima, and an 8 is refused.
            if (valor > (serieMaxima - d) / 10)
                return std::nullopt;

            valor = valor * 10 + d;
        }

        return valor;
    }

    SerieGuardada leerSerie (const juce::File& archivo)
    {
        const auto leido = plataforma::leerArchivoComun (archivo, bytesMaximos);
        SerieGuardada r;
        // Copied before the switch, so it is reported for every outcome.
        r.paraTodos = leido.paraTodos;

        switch (leido.lectura)
        {
            case plataforma::Lectura::ausente: return r;
            case plataforma::Lectura::ilegible: r.estado = SerieGuardada::Estado::ilegible; return r;
            case plataforma::Lectura::ajena: r.estado = SerieGuardada::Estado::danada; return r;
            case plataforma::Lectura::leida: break;
        }

        const auto valor = leido.datos.getSize() <= bytesMaximos
                               ? serieDeTexto (red::decodificar (leido.datos.getData(), leido.datos.getSize()))
                               : std::nullopt;

        if (valor)
            r.valor = *valor;
        else
            r.estado = SerieGuardada::Estado::danada;

        return r;
    }

    std::optional<juce::int64> serieVista (const juce::File& archivo)
    {
        const auto s = leerSerie (archivo);
        // A missing file gives 0, while an unreadable or damaged one gives no value: callers can
        // tell them apart.
        return s.estado == SerieGuardada::Estado::bien ? std::optional<juce::int64> (s.valor) : std::nullopt;
    }

    bool guardarSerie (const juce::File& archivo, juce::int64 serie)
    {
        // Taken before the read, so that no other holder of the lock writes between the comparison
        // and the write.
        const plataforma::CerrojoComun cerrojo (archivo);

        if (! cerrojo.tomado())
            return false;

        const auto vista = leerSerie (archivo);

        // The same value written again when other accounts could not read it.
        if (vista.estado == SerieGuardada::Estado::bien && vista.valor >= serie && vista.paraTodos)
            return true;

        // If the file holds 9 but not for every account, saving 7 writes 9 again; a file that does
        // not read well counts as 0, so serie replaces it.
        const auto texto = juce::String (juce::jmax (serie, vista.estado == SerieGuardada::Estado::bien ? vista.valor : 0)) + "\n";
        return plataforma::escribirArchivoComun (archivo, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8()));
    }

    juce::int64 serieDeEsteProceso (const juce::File& archivo)
    {
        const std::lock_guard<std::mutex> l (guardia);
        // Looked up with find, so asking about a file adds no entry.
        const auto i = recordadas().find (archivo.getFullPathName());
        return i != recordadas().end() ? i->second : 0;
    }

    void recordarSerie (const juce::File& archivo, juce::int64 serie)
    {
        const std::lock_guard<std::mutex> l (guardia);
        // A new entry starts at 0, and a lower serial leaves the value as it was.
        auto& valor = recordadas()[archivo.getFullPathName()];
        valor = juce::jmax (valor, serie);
    }
}
