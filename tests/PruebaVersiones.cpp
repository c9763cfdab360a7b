/*
 * Pins down how version texts are ordered and what follows from that order: a plugin's state, the
 * offer of a new manager and the list of plugins to update. The tests use plain values, with no
 * disk or window.
 */
#include "gestor/Versiones.h"
#include <gtest/gtest.h>

using namespace gestor;

TEST (Versiones, TablaDeComparaciones)
{
    struct Caso { const char* a; const char* b; int esperado; };

    // Parts compare as numbers, so 1.10 is above 1.9, and missing ones count as zero. An empty
    // part is skipped: "1..2" equals 1.2, where a zero would make it 1.0.2. A part with no leading
    // number counts as zero, which puts "v1.2" below 1.2.
    const Caso casos[] = {
        { "1.2", "1.2.0", 0 },       { "1.10", "1.9", 1 },     { "1.02", "1.2", 0 },
        { "1..2", "1.2", 0 },        { "1.2-beta", "1.2", 0 }, { "v1.2", "1.2", -1 },
        { "", "0.0", 0 },            { "", "1.0", -1 },        { "?", "1.0.0", -1 },
        { " 1 . 2 ", "1.2", 0 },     { "1. .2", "1.2", 0 },    { "2.0", "1.9.9", 1 },
        { "-1", "0", -1 },           { "+3", "3", 0 },
        { "99999999999", "2147483647", 0 },   // beyond the range takes the limit
        { "-99999999999", "-2147483648", 0 },
        { "1.2.3.4.5", "1.2.3.4.6", -1 },
    };

    for (const auto& c : casos)
    {
        EXPECT_EQ (compararVersiones (c.a, c.b), c.esperado) << c.a << " vs " << c.b;
        // Swapping the sides must give exactly the negated result, so the order cannot depend on
        // which text comes first.
        EXPECT_EQ (compararVersiones (c.b, c.a), -c.esperado) << c.b << " vs " << c.a;
    }
}

TEST (Versiones, EstadoDelPlugin)
{
    struct Caso { const char* instalada; const char* ofrecida; EstadoPlugin esperado; };

    // "?" means installed with an unknown version: it ranks as zero, so it is level with 0.0 and
    // behind 1.2.0, while an empty text means not installed.
    const Caso casos[] = {
        { "", "1.0", EstadoPlugin::noInstalado },
        { "1.0", "", EstadoPlugin::alDia },
        { "2.0", "1.9", EstadoPlugin::alDia },
        { "1.2.0", "1.2", EstadoPlugin::alDia },
        { "1.2", "1.2.1", EstadoPlugin::actualizacionDisponible },
        { "?", "0.0", EstadoPlugin::alDia },
        { "?", "1.2.0", EstadoPlugin::actualizacionDisponible },
    };

    for (const auto& c : casos)
    {
        Plugin p;
        p.versionInstalada = c.instalada;
        p.version = c.ofrecida;
        EXPECT_EQ (estadoDe (p), c.esperado) << c.instalada << " / " << c.ofrecida;
    }
}

TEST (Versiones, GestorNuevoYListaDeActualizaciones)
{
    Catalogo c;
    c.versionGestor = "1.2";
    EXPECT_FALSE (hayGestorNuevo (c, "1.1.0")) << "no package, no offer";
    c.archivoGestor = "Gestor.zip";
    EXPECT_TRUE (hayGestorNuevo (c, "1.1.0"));
    c.versionGestor = "1.1.0";
    EXPECT_FALSE (hayGestorNuevo (c, "1.1.0"));
    c.versionGestor = "1.0.9";
    EXPECT_FALSE (hayGestorNuevo (c, "1.1.0"));

    for (auto [id, instalada, ofrecida] : { std::tuple ("a", "1.0", "1.1"), std::tuple ("b", "", "1.0"),
                                            std::tuple ("c", "?", "2.0"), std::tuple ("d", "3.0", "3.0") })
    {
        Plugin p;
        p.id = id;
        p.versionInstalada = instalada;
        p.version = ofrecida;
        c.plugins.add (p);
    }

    // Only a and c remain, in catalogue order: b is not installed and d is already level at 3.0.
    const auto lista = pluginsConActualizacion (c);
    ASSERT_EQ (lista.size(), 2);
    EXPECT_EQ (lista[0].id, "a");
    EXPECT_EQ (lista[1].id, "c");
}
