/*
 * Checks how leerOpciones turns one command line, given as a single string, into an Opciones
 * value. The first two tests read accepted lines and look at the fields they fill: the order, its
 * ids or file, and the options around it. The last test feeds lines that break a rule of use and
 * asks just for a non-empty error, so the wording of the errors can change freely.
 */
#include "app/Opciones.h"
#include <gtest/gtest.h>

TEST (Opciones, LineaDeOrdenes)
{
    // The quotes are part of the line itself, so the path with spaces must come out as one value,
    // without them.
    auto o = leerOpciones ("--catalogo \"/ruta con espacios/catalogo.json\" --captura out.png");
    EXPECT_TRUE (o.error.isEmpty()) << o.error;
    EXPECT_TRUE (o.hayCatalogo);
    EXPECT_EQ (o.catalogo, "/ruta con espacios/catalogo.json");
    EXPECT_TRUE (o.hayCaptura);
    EXPECT_EQ (o.captura, "out.png");
    EXPECT_FALSE (o.esOrden());

    // An empty line is valid and leaves no order and no catalogue set.
    o = leerOpciones ("");
    EXPECT_TRUE (o.error.isEmpty());
    EXPECT_FALSE (o.esOrden());
    EXPECT_FALSE (o.hayCatalogo);
}

TEST (Opciones, Ordenes)
{
    // Ids keep their order and their repeats: eco given twice yields three ids, not two.
    auto o = leerOpciones ("--catalogo c.json --instalar eco \"sala grande\" eco");
    ASSERT_TRUE (o.error.isEmpty()) << o.error;
    EXPECT_EQ (o.orden, Opciones::Orden::instalar);
    EXPECT_EQ (o.ids, juce::StringArray ({ "eco", "sala grande", "eco" }));
    EXPECT_EQ (o.catalogo, "c.json");

    o = leerOpciones ("--json --lista");
    ASSERT_TRUE (o.error.isEmpty()) << o.error;
    EXPECT_EQ (o.orden, Opciones::Orden::lista);
    EXPECT_TRUE (o.json);

    // The first value after --exportar is the file; those after it are ids.
    o = leerOpciones ("--exportar \"mi estudio.zip\" eco raro");
    ASSERT_TRUE (o.error.isEmpty()) << o.error;
    EXPECT_EQ (o.orden, Opciones::Orden::exportar);
    EXPECT_EQ (o.archivo, "mi estudio.zip");
    EXPECT_EQ (o.ids, juce::StringArray ({ "eco", "raro" }));

    o = leerOpciones ("--importar estudio.zip --catalogo c.json");
    ASSERT_TRUE (o.error.isEmpty()) << o.error;
    EXPECT_EQ (o.orden, Opciones::Orden::importar);
    EXPECT_EQ (o.archivo, "estudio.zip");
    EXPECT_TRUE (o.ids.isEmpty());
}

// Nothing on a line is ignored: each of these is refused whole.
TEST (Opciones, ErroresDeUso)
{
    // The failing line is printed with each check, and EXPECT lets the loop go on to the remaining
    // ones.
    for (const auto* linea : { "--CATALOGO x.json",
                               "otra cosa",
                               "--catalogo",
                               "--captura",
                               "--catalogo --lista",
                               "--catalogo a.json b.json",
                               "--catalogo a.json --catalogo b.json",
                               "--lista extra",
                               "--lista --lista",
                               "--lista --actualizar-todo",
                               "--json",
                               "--json valor --lista",
                               "--instalar",
                               "--instalar eco --json",
                               "--volver",
                               "--volver eco raro",
                               "--exportar",
                               "--importar a.zip b.zip",
                               "--ayuda ahora",
                               "--captura x.png --lista" })
    {
        const auto o = leerOpciones (linea);
        EXPECT_TRUE (o.error.isNotEmpty()) << linea;
    }
}
