#include "app/Opciones.h"
#include <gtest/gtest.h>

TEST (Opciones, LineaDeOrdenes)
{
    auto o = leerOpciones ("--catalogo \"/ruta con espacios/catalogo.json\" --captura out.png");
    EXPECT_TRUE (o.hayCatalogo);
    EXPECT_EQ (o.catalogo, "/ruta con espacios/catalogo.json");
    EXPECT_TRUE (o.hayCaptura);
    EXPECT_EQ (o.captura, "out.png");

    o = leerOpciones ("--CATALOGO x.json otra cosa");
    EXPECT_FALSE (o.hayCatalogo);
    EXPECT_FALSE (o.hayCaptura);

    o = leerOpciones ("--captura");
    EXPECT_TRUE (o.hayCaptura);
    EXPECT_TRUE (o.captura.isEmpty());

    o = leerOpciones ("--catalogo a.json --catalogo b.json");
    EXPECT_EQ (o.catalogo, "a.json") << "the first occurrence counts";
}
