#include "sesion/CargadorFotos.h"
#include "ui/Tarjeta.h"
#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "gestor/Imagenes.h"
#include "gestor/Miniaturas.h"
#include "Ayudas.h"
#include "Fotos.h"
#include "Pixeles.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>
#include <map>

using prueba::Respuesta;

namespace
{
    juce::MemoryBlock png (int ancho, int alto, juce::Colour color)
    {
        juce::Image imagen (juce::Image::RGB, ancho, alto, false);
        imagen.clear (imagen.getBounds(), color);
        juce::MemoryOutputStream salida;
        juce::PNGImageFormat().writeImageToStream (imagen, salida);
        return salida.getMemoryBlock();
    }

    // A picture whose body the server holds back until released.
    std::shared_ptr<std::atomic<bool>> retenida (prueba::Servidor& servidor, const juce::String& ruta, const juce::MemoryBlock& datos)
    {
        auto retener = std::make_shared<std::atomic<bool>> (true);
        auto r = Respuesta::datos (datos);
        r.retener = retener;
        servidor.poner (ruta, r);
        return retener;
    }

    gestor::Plugin conImagen (const juce::String& imagen)
    {
        gestor::Plugin p;
        p.nombre = "Eco";
        p.version = "1.0";
        p.color = "#3366cc";
        p.imagen = imagen;
        return p;
    }

    bool cargada (const Tarjeta& t) { return t.estadoFoto == Tarjeta::EstadoFoto::lista; }
}

TEST (CargadorFotos, ReduceHastaCubrirSinAgrandar)
{
    struct Caso { int w, h, ancho, alto, w2, h2; };
    const Caso casos[] = {
        { 2000, 2000, 700, 300, 700, 700 },     // covers the width
        { 2000, 1000, 350, 150, 350, 175 },
        { 1000, 100,  700, 300, 1000, 100 },    // would need enlarging to cover: kept
        { 700,  320,  700, 300, 700, 320 },     // the demo's pictures at a 2x capture: kept
        { 3000, 300,  700, 300, 3000, 300 },
    };

    for (const auto& c : casos)
    {
        const juce::Image foto (juce::Image::RGB, c.w, c.h, true);
        const auto r = CargadorFotos::aTamano (foto, c.ancho, c.alto);
        EXPECT_EQ (r.getWidth(), c.w2) << c.w << "x" << c.h;
        EXPECT_EQ (r.getHeight(), c.h2) << c.w << "x" << c.h;
    }

    EXPECT_FALSE (CargadorFotos::aTamano ({}, 10, 10).isValid());
}

TEST (CargadorFotos, TraeUnaVezYEntregaSinDetenerElHiloDeMensajes)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    const auto retener = retenida (servidor, "/eco.png", png (2000, 1000, juce::Colours::red));
    const auto p = conImagen (servidor.direccion ("/eco.png"));

    CargadorFotos cargador (3);
    Tarjeta a, b;

    for (auto* t : { &a, &b })
    {
        t->fotos = &cargador;
        t->setBounds (0, 0, 350, 364);
        t->actualizar (p, false);
        EXPECT_EQ (t->estadoFoto, Tarjeta::EstadoFoto::sinPedir) << "the card itself decodes nothing";
    }

    a.pedirFoto ({ 350, 150 });
    b.pedirFoto ({ 700, 300 });

    // The server holds the picture: the cards show their initial meanwhile.
    ASSERT_TRUE (prueba::esperar ([&] { return servidor.peticiones ("/eco.png") == 1; }));
    EXPECT_FALSE (a.foto.isValid());
    EXPECT_EQ (a.estadoFoto, Tarjeta::EstadoFoto::pedida);

    retener->store (false);
    ASSERT_TRUE (prueba::esperar ([&] { return cargada (a) && cargada (b); }));

    EXPECT_EQ (servidor.peticiones ("/eco.png"), 1) << "one address, one transfer";
    EXPECT_EQ (a.foto.getBounds(), juce::Rectangle<int> (0, 0, 350, 175)) << "scaled to what the card draws";
    EXPECT_EQ (b.foto.getBounds(), juce::Rectangle<int> (0, 0, 700, 350));

    const auto archivo = gestor::archivoImagen (p.imagen);
    EXPECT_TRUE (archivo.existsAsFile());
    EXPECT_FALSE (archivo.getSiblingFile (archivo.getFileName() + ".part").exists());

    // A card that leaves the view drops its picture; a late result is ignored.
    const auto generacion = a.generacionFoto;
    a.soltarFoto();
    a.ponerFoto (generacion, b.foto);
    EXPECT_FALSE (a.foto.isValid());
    EXPECT_EQ (a.estadoFoto, Tarjeta::EstadoFoto::sinPedir);
}

TEST (CargadorFotos, UnaFallaSeReintentaSoloEnLaRondaSiguiente)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    const auto p = conImagen (servidor.direccion ("/falta.png"));
    CargadorFotos cargador (2);
    Tarjeta t;
    t.fotos = &cargador;
    t.setBounds (0, 0, 350, 364);
    t.actualizar (p, false);

    const auto fallida = [&] { return t.estadoFoto == Tarjeta::EstadoFoto::fallida; };

    t.pedirFoto ({ 350, 150 });
    ASSERT_TRUE (prueba::esperar (fallida));
    const auto archivo = gestor::archivoImagen (p.imagen);
    EXPECT_FALSE (archivo.exists());
    EXPECT_FALSE (archivo.getSiblingFile (archivo.getFileName() + ".part").exists());

    t.pedirFoto ({ 350, 150 });
    ASSERT_TRUE (prueba::esperar (fallida));
    EXPECT_EQ (servidor.peticiones ("/falta.png"), 1) << "not fetched again within the same check";

    servidor.poner ("/falta.png", Respuesta::datos (png (700, 320, juce::Colours::red)));
    cargador.nuevaRonda ({}, false);
    t.pedirFoto ({ 350, 150 });
    ASSERT_TRUE (prueba::esperar ([&] { return cargada (t); }));
    EXPECT_EQ (servidor.peticiones ("/falta.png"), 2);
}

namespace
{
    // What one loader delivers for each picture address, at a card's size.
    std::map<juce::String, juce::Image> entregadas (CargadorFotos& cargador, const juce::StringArray& imagenes)
    {
        auto resultado = std::make_shared<std::map<juce::String, juce::Image>>();
        auto llegadas = std::make_shared<int> (0);

        for (const auto& i : imagenes)
            cargador.pedir (&i, i, 350, 150, [resultado, llegadas, i] (const juce::Image& foto)
            {
                (*resultado)[i] = foto;
                ++*llegadas;
            });

        EXPECT_TRUE (prueba::esperar ([&] { return *llegadas == imagenes.size(); }));
        return *resultado;
    }
}

// Two starts of the program over one cache: a picture heavy to decode (a
// 16 x 16 PNG with 15.8 GiB of zeros behind its rows) is refused once its
// processor time is spent and remembered as refused; one whose file is heavy
// for what it shows (1,500 compressed text chunks, which are skipped) is
// kept at card size. Neither is decoded at the second start. Still and
// animated GIFs are drawn from their first image.
TEST (CargadorFotos, UnaFotoPesadaSeDecodificaUnaVezEntreArranques)
{
    prueba::Sandbox s;
    const juce::StringArray imagenes { "https://x.com/ceros.png", "https://x.com/textos.png",
                                       "https://x.com/quieto.gif", "https://x.com/animado.gif" };
    const std::vector<juce::Colour> paleta { juce::Colours::red, juce::Colours::blue };
    gestor::archivoImagen (imagenes[0]).getParentDirectory().createDirectory();
    prueba::pngPesado (gestor::archivoImagen (imagenes[0]), 0, (juce::int64) (15.8 * (1LL << 30)));
    prueba::pngPesado (gestor::archivoImagen (imagenes[1]), 1500, 0);
    prueba::guardar (gestor::archivoImagen (imagenes[2]),
                     prueba::gifDe ({ 700, 300 }, paleta, { { { 0, 0, 700, 300 }, [] (int, int) { return 0; }, true } }));
    prueba::guardar (gestor::archivoImagen (imagenes[3]),
                     prueba::gifDe ({ 40, 30 }, paleta, { { { 0, 0, 40, 30 }, [] (int, int) { return 1; } },
                                                          { { 0, 0, 40, 30 }, [] (int, int) { return 0; } } }));

    for (int arranque = 0; arranque < 2; ++arranque)
    {
        SCOPED_TRACE (arranque);
        // The program's own budget: the text chunks take a small part of it
        // even under a thread sanitizer, the zeros far more than all of it.
        CargadorFotos cargador (2);
        const auto fotos = entregadas (cargador, imagenes);

        EXPECT_FALSE (fotos.at (imagenes[0]).isValid()) << "the card shows its initial";
        EXPECT_EQ (fotos.at (imagenes[1]).getBounds(), juce::Rectangle<int> (0, 0, 16, 16));
        EXPECT_EQ (fotos.at (imagenes[2]).getBounds(), juce::Rectangle<int> (0, 0, 350, 150));
        EXPECT_EQ (fotos.at (imagenes[2]).getPixelAt (100, 100).getARGB(), 0xffff0000u);
        EXPECT_EQ (fotos.at (imagenes[3]).getPixelAt (10, 10).getARGB(), 0xff0000ffu) << "the first image of two";

        // The second start reads the refusal and the card-size copies only.
        EXPECT_EQ (cargador.decodificadas.load(), arranque == 0 ? 4 : 1);
        EXPECT_TRUE (gestor::archivoRechazo (imagenes[0]).existsAsFile());
        EXPECT_TRUE (gestor::archivoMiniatura (imagenes[1], 350, 150).existsAsFile());
        EXPECT_TRUE (gestor::archivoMiniatura (imagenes[2], 350, 150).existsAsFile());
        EXPECT_FALSE (gestor::archivoMiniatura (imagenes[3], 350, 150).exists()) << "a small GIF is as cheap to read";
        EXPECT_TRUE (cargador.parar());
    }

    // What the cache keeps survives its clean-up; a copy a killed program left does not.
    const auto parcial = prueba::guardar (gestor::archivoMiniatura (imagenes[1], 350, 150).getSiblingFile ("x.part"), juce::MemoryBlock (10));
    gestor::limpiarImagenes();
    EXPECT_FALSE (parcial.exists());
    EXPECT_TRUE (gestor::archivoRechazo (imagenes[0]).existsAsFile());
    EXPECT_TRUE (gestor::archivoMiniatura (imagenes[1], 350, 150).existsAsFile());
}

// Closing the window while a picture decodes ends the decode at its next
// chunk: the threads end by themselves, and the picture is not taken as
// refused (it is decoded again at the next start).
TEST (CargadorFotos, CerrarDuranteUnaDecodificacion)
{
    prueba::Sandbox s;
    const juce::String imagen = "https://x.com/ceros.png";
    gestor::archivoImagen (imagen).getParentDirectory().createDirectory();
    prueba::pngPesado (gestor::archivoImagen (imagen), 0, (juce::int64) (15.8 * (1LL << 30)));

    CargadorFotos cargador (2, 0);   // no processor-time limit: only closing ends it
    cargador.pedir (&cargador, imagen, 350, 150, [] (const juce::Image&) {});
    ASSERT_TRUE (prueba::esperar ([&] { return cargador.empezadas.load() == 1; }));
    juce::Thread::sleep (200);

    EXPECT_TRUE (cargador.parar()) << "no thread had to be killed";
    EXPECT_FALSE (gestor::archivoRechazo (imagen).exists());
    EXPECT_EQ (cargador.decodificadas.load(), 1);
}

namespace
{
    struct VentanaFotos : public ::testing::Test
    {
        VentanaFotos() { s.idioma ("en_US.UTF-8"); }
        ~VentanaFotos() override { ingles = false; }

        static bool libre (Ventana& v) { return ! v.motor().ocupado() && v.botonComprobar.isEnabled(); }

        // A catalogue of n plugins, plugin i with the picture direcciones[i].
        static juce::String catalogo (const juce::StringArray& imagenes)
        {
            juce::String texto = R"({ "plugins": [ )";

            for (int i = 0; i < imagenes.size(); ++i)
                texto << (i > 0 ? ", " : "") << R"({ "id": "p)" << i << R"(", "nombre": "P)" << i
                      << R"(", "color": "#3366cc", "imagen": ")" << imagenes[i]
                      << R"(", "sistemas": { "Windows": { "version": "1.0", "bundle": "P)" << i << R"(" } } })";

            return texto + " ] }";
        }

        prueba::Sandbox s;
    };
}

TEST_F (VentanaFotos, ElCatalogoLlegaAntesQueSusFotosYNingunTrabajoLasEspera)
{
    prueba::Servidor servidor;
    const auto retenerA = retenida (servidor, "/a.png", png (700, 320, juce::Colours::red));
    const auto retenerB = retenida (servidor, "/b.png", png (700, 320, juce::Colours::blue));
    servidor.poner ("/catalogo.json", Respuesta::texto (catalogo ({ servidor.direccion ("/a.png"), servidor.direccion ("/b.png") })));

    Ventana v (servidor.direccion ("/catalogo.json"));

    // The cards are there, with their initials, and the worker is free, while
    // the server still holds both pictures.
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.tarjetas.size() == 2 && v.estado.startsWith ("Checked at "); }));
    EXPECT_FALSE (v.tarjetas[0]->foto.isValid());
    EXPECT_FALSE (v.tarjetas[1]->foto.isValid());

    std::atomic<bool> otro { false };
    v.lanzar ([&] { otro = true; });
    ASSERT_TRUE (prueba::esperar ([&] { return otro.load() && libre (v); })) << "a later job does not wait on pictures";

    retenerA->store (false);
    retenerB->store (false);
    ASSERT_TRUE (prueba::esperar ([&] { return cargada (*v.tarjetas[0]) && cargada (*v.tarjetas[1]); }));
    EXPECT_EQ (v.tarjetas[0]->foto.getPixelAt (5, 5).getARGB(), 0xffff0000u);
    EXPECT_EQ (v.tarjetas[1]->foto.getPixelAt (5, 5).getARGB(), 0xff0000ffu);
}

TEST_F (VentanaFotos, CerrarMientrasUnaFotoSeEstanca)
{
    prueba::Servidor servidor;
    auto parado = Respuesta::datos (png (10, 10, juce::Colours::red));
    parado.estancar = true;
    servidor.poner ("/a.png", parado);
    servidor.poner ("/catalogo.json", Respuesta::texto (catalogo ({ servidor.direccion ("/a.png") })));

    auto v = std::make_unique<Ventana> (servidor.direccion ("/catalogo.json"));
    ASSERT_TRUE (prueba::esperar ([&] { return servidor.peticiones ("/a.png") == 1 && libre (*v); }));

    const auto inicio = juce::Time::getMillisecondCounter();
    v.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, 8000u);
}

TEST_F (VentanaFotos, SoloLasTarjetasCercaDeLaVistaGuardanFoto)
{
    // 30 cards in 3 columns, 10 rows; every picture already cached.
    juce::StringArray imagenes;

    for (int i = 0; i < 30; ++i)
    {
        imagenes.add ("https://x.com/p" + juce::String (i) + ".png");
        const auto archivo = gestor::archivoImagen (imagenes[i]);
        archivo.getParentDirectory().createDirectory();
        const auto datos = png (700, 320, juce::Colours::red);
        archivo.replaceWithData (datos.getData(), datos.getSize());
    }

    const auto archivo = s.carpeta / "catalogo.json";
    prueba::escribir (archivo, catalogo (imagenes));
    Ventana v (archivo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.tarjetas.size() == 30; }));
    EXPECT_TRUE (v.contenido.isVisible());

    // The list shows rows 0 and 1 (610 high); one card height of margin adds row 2.
    const auto soloFilas = [&] (int desde, int hasta)
    {
        for (int i = 0; i < 30; ++i)
        {
            const bool cerca = i / 3 >= desde && i / 3 <= hasta;

            if (cargada (*v.tarjetas[i]) != cerca || v.tarjetas[i]->foto.isValid() != cerca)
                return false;
        }

        return true;
    };

    const auto estados = [&]
    {
        juce::String t;
        for (auto* c : v.tarjetas)
            t << (int) c->estadoFoto << (c->foto.isValid() ? "+" : "-") << " ";
        return t;
    };

    ASSERT_TRUE (prueba::esperar ([&] { return soloFilas (0, 2); })) << estados();

    // Scrolled to the end: rows 7 to 9 are near the view (7 by the margin).
    v.vista.setViewPosition (0, v.contenido.getHeight());
    ASSERT_TRUE (prueba::esperar ([&] { return soloFilas (7, 9); })) << estados();
}

TEST_F (VentanaFotos, LaCapturaEsperaALasFotosALaVista)
{
    prueba::Servidor servidor;
    const auto retener = retenida (servidor, "/a.png", png (700, 320, juce::Colours::red));
    servidor.poner ("/catalogo.json", Respuesta::texto (catalogo ({ servidor.direccion ("/a.png") })));
    const auto captura = s.carpeta / "captura.png";

    Ventana v (servidor.direccion ("/catalogo.json"));
    v.captura = captura;

    ASSERT_TRUE (prueba::esperar ([&] { return libre (v) && v.estado.startsWith ("Checked at "); }));
    EXPECT_FALSE (prueba::esperar ([&] { return captura.exists(); }, 1500)) << "captured before the picture was in";

    retener->store (false);
    ASSERT_TRUE (prueba::esperar ([&] { return captura.existsAsFile(); }));
    const auto imagen = juce::ImageFileFormat::loadFrom (captura);
    ASSERT_EQ (imagen.getWidth(), 2200);
    EXPECT_COLOR (pixeles::en (imagen, 20 + 100, 116 + 60), 0xffff0000) << "card 0's picture";
}

// A catalogue whose pictures are small files of huge pictures shows those
// cards with their initials; nothing of them enters the cache, and what a
// killed transfer left there goes before any fetch.
TEST_F (VentanaFotos, LasFotosEnormesQuedanEnSuInicial)
{
    prueba::Servidor servidor;
    servidor.poner ("/enorme.png", Respuesta::datos (prueba::pngNegro (30000, 30000)));
    servidor.poner ("/enorme.jpg", Respuesta::datos (prueba::jpeg (64, 32, juce::Colours::red, { 65000, 65000 })));
    servidor.poner ("/a.jpg", Respuesta::datos (prueba::jpeg (700, 320, juce::Colours::red)));
    const juce::StringArray imagenes { servidor.direccion ("/enorme.png"), servidor.direccion ("/enorme.jpg"), servidor.direccion ("/a.jpg") };
    servidor.poner ("/catalogo.json", Respuesta::texto (catalogo (imagenes)));

    const auto resto = prueba::guardar (gestor::archivoImagen (imagenes[0]).getSiblingFile ("0123.99-abcdef01.part"),
                                        juce::MemoryBlock (1 << 20, true));

    Ventana v (servidor.direccion ("/catalogo.json"));
    ASSERT_TRUE (prueba::esperar ([&] { return v.tarjetas.size() == 3 && v.fotosVisiblesListas(); }));

    for (int i : { 0, 1 })
    {
        EXPECT_EQ (v.tarjetas[i]->estadoFoto, Tarjeta::EstadoFoto::fallida) << i;
        EXPECT_FALSE (v.tarjetas[i]->foto.isValid()) << i;
        EXPECT_FALSE (gestor::archivoImagen (imagenes[i]).exists()) << i;
    }

    EXPECT_TRUE (cargada (*v.tarjetas[2]));
    EXPECT_NEAR (v.tarjetas[2]->foto.getPixelAt (5, 5).getRed(), 0xff, 4);
    EXPECT_FALSE (resto.exists());
    EXPECT_EQ (gestor::carpetaImagenes().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST_F (VentanaFotos, LaAyudaSoloMientrasElPunteroEstaEncima)
{
    const auto archivo = s.carpeta / "catalogo.json";
    prueba::escribir (archivo, catalogo (juce::StringArray()));
    Ventana v (archivo.getFullPathName());
    ASSERT_TRUE (prueba::esperar ([&] { return libre (v); }));
    EXPECT_EQ (v.ayuda, nullptr) << "no tooltip timer before the pointer comes";

    const auto ahora = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &v.botonIdioma, &v.botonIdioma, ahora, {}, ahora, 0, false);
    v.vigia.mouseEnter (e);
    ASSERT_NE (v.ayuda, nullptr);
    EXPECT_EQ (v.ayuda->getParentComponent(), &v);

    // The pointer, wherever the display has it, is then far outside the window.
    v.setTopLeftPosition (100000, 100000);
    v.vigia.mouseExit (e);
    ASSERT_TRUE (prueba::esperar ([&] { return v.ayuda == nullptr; }));
}
