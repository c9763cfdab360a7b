/*
 * Converts between a fixed 20-character UTC text and a juce::Time with integer arithmetic on days
 * since 1970-01-01. Reading checks the shape, then the ranges, then adds the time of day to the
 * day count; writing splits the milliseconds into days and a remainder and goes back. The two day
 * functions are inverses and count years from 1 March, which puts the leap day last.
 */
#include "gestor/FechaUTC.h"

namespace gestor
{
    namespace
    {
        constexpr juce::int64 msPorDia = 86400000;

        bool bisiesto (int a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }

        // m must be 1 to 12, since it indexes the table.
        int diasDelMes (int a, int m)
        {
            constexpr int dias[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
            return m == 2 && bisiesto (a) ? 29 : dias[m - 1];
        }

        // Days since 1970-01-01 of a date of the proleptic Gregorian calendar,
        // and back (the usual era arithmetic: 400 years are 146097 days).
        juce::int64 diasDesdeEpoca (int a, int m, int d)
        {
            // January and February count as the end of the year before. For 2024-03-01: era 5,
            // anoEra 24, diaAno 0, diaEra 8766, and 730485 + 8766 - 719468 gives day 19783.
            a -= m <= 2 ? 1 : 0;
            const juce::int64 era = a / 400;
            const auto anoEra = a - era * 400;
            const auto diaAno = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
            const auto diaEra = anoEra * 365 + anoEra / 4 - anoEra / 100 + diaAno;
            return era * 146097 + diaEra - 719468;
        }

        void fechaDeDias (juce::int64 dias, int& a, int& m, int& d)
        {
            dias += 719468;
            const auto era = dias / 146097;
            const auto diaEra = dias - era * 146097;
            // Takes the leap days out before dividing by 365. On the last day of an era, 146096 -
            // 100 + 4 - 1 = 145999 gives year 399; without the last term it would give 400.
            const auto anoEra = (diaEra - diaEra / 1460 + diaEra / 36524 - diaEra / 146096) / 365;
            const auto diaAno = diaEra - (365 * anoEra + anoEra / 4 - anoEra / 100);
            const auto mp = (5 * diaAno + 2) / 153;
            d = (int) (diaAno - (153 * mp + 2) / 5 + 1);
            m = (int) (mp < 10 ? mp + 3 : mp - 9);
            a = (int) (anoEra + era * 400 + (m <= 2 ? 1 : 0));
        }
    }

    std::optional<juce::Time> leerFechaUTC (const juce::String& texto)
    {
        // Position by position: digits where the form has them, its marks elsewhere.
        constexpr char forma[] = "0000-00-00T00:00:00Z";

        if (texto.length() != (int) sizeof (forma) - 1)
            return std::nullopt;

        for (int i = 0; i < texto.length(); ++i)
        {
            const auto c = texto[i];

            if (forma[i] == '0' ? (c < '0' || c > '9') : c != (juce::juce_wchar) forma[i])
                return std::nullopt;
        }

        auto numero = [&texto] (int desde, int cifras) { return texto.substring (desde, desde + cifras).getIntValue(); };
        const int a = numero (0, 4), m = numero (5, 2), d = numero (8, 2);
        const int h = numero (11, 2), mi = numero (14, 2), s = numero (17, 2);

        // The month is tested before diasDelMes uses it as an index, so this order must stay.
        // 2023-02-29 is refused here, 2024-02-29 passes.
        if (a < 1970 || m < 1 || m > 12 || d < 1 || d > diasDelMes (a, m) || h > 23 || mi > 59 || s > 59)
            return std::nullopt;

        return juce::Time (diasDesdeEpoca (a, m, d) * msPorDia + ((h * 60 + mi) * 60 + s) * (juce::int64) 1000);
    }

    juce::String textoFechaUTC (juce::Time momento)
    {
        const auto ms = momento.toMilliseconds();
        auto dias = ms / msPorDia;

        // Division truncates towards zero, but a time before 1970 belongs to the day below. For -1
        // ms the day goes from 0 to -1, leaving 86399 seconds: 1969-12-31T23:59:59Z.
        if (ms < 0 && ms % msPorDia != 0)
            --dias;

        const auto segundos = (ms - dias * msPorDia) / 1000;
        int a = 0, m = 0, d = 0;
        fechaDeDias (dias, a, m, d);

        auto dos = [] (juce::int64 n) { return juce::String (n).paddedLeft ('0', 2); };
        return juce::String (a).paddedLeft ('0', 4) + "-" + dos (m) + "-" + dos (d) + "T"
               + dos (segundos / 3600) + ":" + dos (segundos / 60 % 60) + ":" + dos (segundos % 60) + "Z";
    }
}
