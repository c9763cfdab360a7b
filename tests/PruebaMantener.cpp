/*
 * Checks holding a plugin at its installed version, from the stored list up to the pixels of its
 * card. The first tests write and read the list directly; the Mantener fixture then runs a session
 * and a window over a catalogue that offers two updates, and TarjetasMantenidas draws cards and
 * opens their menus with options made up on the spot. Session work is asynchronous: a call answers
 * at once with an Admision, and its outcome reaches the listener later, so the tests wait with
 * esperarLibre before looking at results. The language is the global ingles, shared by the whole
 * program, which both fixtures set back to false when destroyed.
 */
#include "gestor/Mantenidos.h"
#include "sesion/Sesion.h"
#include "ui/Aspecto.h"
#include "ui/Tarjeta.h"
#include "ui/Textos.h"
#include "ui/Ventana.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include <gtest/gtest.h>
#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

using Tipo = sesion::Desenlace::Tipo;
using Admision = sesion::Sesion::Admision;

TEST (Mantenidos, SeGuardanSeLeenYSeSueltan)
{
    prueba::Sandbox s;
    const auto archivo = gestor::archivoMantenidos();
    // The list is kept in the same folder as the series catalogue.
    EXPECT_EQ (archivo.getParentDirectory(), plataforma::archivoSerieCatalogo().getParentDirectory());

    // No file yet: nothing held, and that reads well.
    EXPECT_EQ (gestor::leerMantenidos().estado, gestor::Mantenidos::Estado::bien);
    EXPECT_TRUE (gestor::leerMantenidos().versiones.empty());

    ASSERT_TRUE (gestor::mantenerEn ("eco", "1.1.0"));
    ASSERT_TRUE (gestor::mantenerEn ("reverb pro", "2.0"));
    // A second hold of the same id replaces the first: "eco" goes from 1.1.0 to 1.2.0 and is not
    // listed twice.
    ASSERT_TRUE (gestor::mantenerEn ("eco", "1.2.0"));

    const auto leidos = gestor::leerMantenidos();
    EXPECT_EQ (leidos.estado, gestor::Mantenidos::Estado::bien);
    // "-" is no version, so a missing hold shows up as a failed comparison instead of a read of an
    // empty optional.
    EXPECT_EQ (leidos.de ("eco").value_or ("-"), "1.2.0");
    EXPECT_EQ (leidos.de ("reverb pro").value_or ("-"), "2.0");
    EXPECT_FALSE (leidos.de ("otro"));

    // Releasing touches one id only; the hold on "reverb pro" has to outlive it.
    ASSERT_TRUE (gestor::soltarEn ("eco"));
    EXPECT_FALSE (gestor::leerMantenidos().de ("eco"));
    EXPECT_TRUE (gestor::leerMantenidos().de ("reverb pro"));

    // Written under a new name and renamed: nothing is left beside it.
    EXPECT_EQ (archivo.getParentDirectory().findChildFiles (juce::File::findFiles, false, "mantenidos.json.nuevo-*").size(), 0);
   #if ! JUCE_WINDOWS
    // The word struct is needed here, because stat is also the name of the function called below.
    struct stat st {};
    ASSERT_EQ (::stat (archivo.getFullPathName().toRawUTF8(), &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ (st.st_mode & 0777, 0644u); // every account reads it, only the installing one writes
   #endif
}

// A damaged list counts as no holds at all, with its own state to tell it from a missing file, and
// it must not stop the next hold from being saved.
TEST (Mantenidos, UnArchivoDanadoNoMantieneNadaYSeReemplaza)
{
    prueba::Sandbox s;
    const auto archivo = gestor::archivoMantenidos();

    // An empty file is damaged, while a missing one reads well. After it come JSON cut short, a
    // list and a bare text where an object belongs, an object whose value is a number, an empty
    // text or another object, and last an object behind two bytes that are not UTF-8.
    const char* danados[] = {
        "",
        "{",
        "[\"eco\"]",
        "\"eco\"",
        "{\"eco\": 3}",
        "{\"eco\": \"\"}",
        "{\"eco\": {\"version\": \"1.0\"}}",
        "\xff\xfe{}",
    };

    for (const auto* texto : danados)
    {
        SCOPED_TRACE (texto);
        // The round before ended with a good list at this path, so it is removed first and the
        // file holds this round's text alone.
        archivo.deleteFile();
        prueba::escribir (archivo, juce::String::fromUTF8 (texto));

        const auto leidos = gestor::leerMantenidos();
        EXPECT_EQ (leidos.estado, gestor::Mantenidos::Estado::danado);
        EXPECT_TRUE (leidos.versiones.empty());

        // A new hold replaces it whole.
        ASSERT_TRUE (gestor::mantenerEn ("eco", "1.0"));
        const auto nuevos = gestor::leerMantenidos();
        EXPECT_EQ (nuevos.estado, gestor::Mantenidos::Estado::bien);
        // One entry, the new hold: nothing is carried over from the damaged text.
        EXPECT_EQ (nuevos.versiones.size(), 1u);
    }

    // Longer than any real list.
    archivo.deleteFile();
    // This is well-formed JSON with a text for its value, 307200 digits long, so its length is the
    // one thing that can make it damaged.
    prueba::escribir (archivo, "{\"eco\": \"" + juce::String::repeatedString ("1", 300 * 1024) + "\"}");
    EXPECT_EQ (gestor::leerMantenidos().estado, gestor::Mantenidos::Estado::danado);

    // A folder at the name: no holds, and a hold still gets written.
    archivo.deleteFile();
    // The file has to be gone before this, since a folder cannot be made where a file stands.
    ASSERT_TRUE (archivo.createDirectory());
    // The exact state is left open here; what counts is that a folder does not pass for a good
    // list.
    EXPECT_NE (gestor::leerMantenidos().estado, gestor::Mantenidos::Estado::bien);
    EXPECT_TRUE (gestor::mantenerEn ("eco", "1.0"));
    EXPECT_EQ (gestor::leerMantenidos().de ("eco").value_or ("-"), "1.0");
}

// UPDATE ALL takes the plugins that are installed and have another version on offer, less those
// that are held.
TEST (Mantenidos, ActualizarTodoDejaFueraLosMantenidos)
{
    gestor::Catalogo c;

    // "a" and "b" are installed at 1.0 with 1.1 on offer, "c" is already at 1.1, and "d", with an
    // empty installed version, is not installed. Holding "b" and "c" leaves "a" alone; with no
    // holds the answer is "a" and "b", which is the 2 expected at the end.
    for (auto [id, instalada, ofrecida] : { std::tuple ("a", "1.0", "1.1"), std::tuple ("b", "1.0", "1.1"),
                                            std::tuple ("c", "1.1", "1.1"), std::tuple ("d", "", "1.0") })
    {
        gestor::Plugin p;
        p.id = id;
        p.versionInstalada = instalada;
        p.version = ofrecida;
        c.plugins.add (p);
    }

    gestor::Mantenidos m;
    // The key is the plugin's id and the value the version it is held at.
    m.versiones["b"] = "1.0";
    m.versiones["c"] = "1.1";

    juce::StringArray ids;
    for (const auto& p : gestor::pluginsParaActualizarTodo (c, m))
        ids.add (p.id);

    EXPECT_EQ (ids.joinIntoString (","), "a");
    EXPECT_EQ (gestor::pluginsParaActualizarTodo (c, {}).size(), 2);
}

namespace
{
    // The "archivo" names must match the zips that the fixture makes, and "bundle" is the name
    // without its .vst3 ending.
    const char* catalogoMantener = R"({
      "plugins": [
        { "id": "eco", "nombre": "Eco", "sistemas": { "Windows": { "version": "1.1", "archivo": "Eco-1.1.zip", "bundle": "Eco" } } },
        { "id": "coro", "nombre": "Coro", "sistemas": { "Windows": { "version": "2.1", "archivo": "Coro-2.1.zip", "bundle": "Coro" } } }
      ] })";

    // Two installed plugins with an update each; their packages beside the catalogue.
    struct Mantener : public ::testing::Test
    {
        Mantener()
        {
            // Eco 1.0 and Coro 2.0 are one step behind the catalogue's 1.1 and 2.1, so both start
            // with an update waiting.
            prueba::crearBundle (s.vst3, "Eco.vst3", "1.0");
            prueba::crearBundle (s.vst3, "Coro.vst3", "2.0");
            prueba::escribir (catalogo, catalogoMantener);

            // "Eco" and "1.1" give Eco-1.1.zip, with the bundle one folder down at Eco/Eco.vst3.
            // The pair holds plain char pointers, which cannot be joined with +, hence the
            // juce::String around the name.
            for (auto [nombre, version] : { std::pair ("Eco", "1.1"), std::pair ("Coro", "2.1") })
                prueba::crearZip (catalogo.getSiblingFile (juce::String (nombre) + "-" + version + ".zip"),
                                  prueba::entradasBundle (juce::String (nombre) + "/" + nombre + ".vst3", version));
        }

        // Some tests switch to English; without this the tests run after them would get English
        // texts too.
        ~Mantener() override { ingles = false; }

        // Hands back a session that has finished its first check and is idle. It uses EXPECT and
        // not ASSERT because a fatal googletest assertion returns without a value, which does not
        // compile in a function that returns one.
        std::unique_ptr<sesion::Sesion> abrir()
        {
            auto sesion = std::make_unique<sesion::Sesion> (sesion::Fuentes::delPrograma (catalogo.getFullPathName()));
            // Set before empezar so that the outcome of the first check is not missed. The
            // listener is a member of the fixture and outlives the sessions, which are locals of
            // the tests.
            sesion->ponerOyente (&oido);
            EXPECT_EQ (sesion->empezar(), Admision::empezado);
            EXPECT_TRUE (prueba::esperarLibre (*sesion));
            EXPECT_EQ (oido.ultimo(), Tipo::comprobado);
            return sesion;
        }

        // Reads the version from the session's own catalogue. An id that is not listed gives "-",
        // which differs from the empty text of a plugin that is listed but not installed.
        juce::String instalada (const sesion::Sesion& sesion, const juce::String& id) const
        {
            for (const auto& p : sesion.catalogo().plugins)
                if (p.id == id)
                    return p.versionInstalada;
            return "-";
        }

        // Must stay above catalogo: members are initialised in the order they are declared, and
        // catalogo takes its path from s.carpeta.
        prueba::Sandbox s;
        juce::File catalogo { s.carpeta / "demo/catalogo.json" };
        prueba::Oido oido;
    };
}

TEST_F (Mantener, UnMantenidoSeSaltaTrasReiniciarYSoloSuTarjetaLoActualiza)
{
    {
        // The inner block destroys this session before the second one opens, so the hold found
        // later cannot come from this object's memory.
        auto sesion = abrir();
        EXPECT_EQ (sesion->paraActualizarTodo().size(), 2);
        // An id the catalogue does not have, and below it a plugin that is not held: both answer
        // nada and start no work, so there is nothing to wait for.
        EXPECT_EQ (sesion->mantener ("nada"), Admision::nada);
        EXPECT_EQ (sesion->soltar ("eco"), Admision::nada);

        ASSERT_EQ (sesion->mantener ("eco"), Admision::empezado);
        ASSERT_TRUE (prueba::esperarLibre (*sesion));
        ASSERT_EQ (oido.ultimo(), Tipo::mantenido);
        // The outcome carries the installed version, 1.0, and not the 1.1 on offer.
        EXPECT_EQ (oido.desenlaces.back().version, "1.0");
        EXPECT_FALSE (oido.desenlaces.back().esError());
        EXPECT_EQ (sesion->mantenido ("eco").value_or ("-"), "1.0");
    }

    // A new session over the same folders: still held, and UPDATE ALL leaves it.
    auto sesion = abrir();
    EXPECT_EQ (sesion->mantenido ("eco").value_or ("-"), "1.0");
    // Asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ (sesion->paraActualizarTodo().size(), 1);
    EXPECT_EQ (sesion->paraActualizarTodo()[0].id, "coro");

    ASSERT_EQ (sesion->actualizarTodo(), Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (*sesion));
    ASSERT_EQ (oido.ultimo(), Tipo::instalado);
    // Coro's update went through while Eco stayed at 1.0, although Eco's newer package lies beside
    // Coro's.
    EXPECT_EQ (instalada (*sesion, "eco"), "1.0");
    EXPECT_EQ (instalada (*sesion, "coro"), "2.1");

    // Nothing left but the held one: UPDATE ALL has nothing to do.
    EXPECT_EQ (sesion->actualizarTodo(), Admision::nada);

    // Its card's own action still updates it, and it stays held at what is installed now.
    ASSERT_EQ (sesion->instalar (sesion->catalogo().plugins), Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (*sesion));
    EXPECT_EQ (instalada (*sesion, "eco"), "1.1");
    // The hold moves along with an install asked for by name: it was at 1.0 and is now at 1.1.
    EXPECT_EQ (sesion->mantenido ("eco").value_or ("-"), "1.1");

    ASSERT_EQ (sesion->soltar ("eco"), Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (*sesion));
    EXPECT_EQ (oido.ultimo(), Tipo::soltado);
    EXPECT_FALSE (sesion->mantenido ("eco"));
    // Read again from the file, to show that the release was saved and not just noted in the
    // session.
    EXPECT_FALSE (gestor::leerMantenidos().de ("eco"));
}

// A list that cannot be read does not spoil the check: abrir still expects its usual outcome, and
// the damage travels in it as a flag beside the result, not as an error.
TEST_F (Mantener, UnaListaDanadaSeDiceYNoMantieneNada)
{
    prueba::escribir (gestor::archivoMantenidos(), "{ no es json");
    ingles = true;
    auto sesion = abrir();

    // A reference into the listener's list, taken once abrir has waited for the session to be
    // idle.
    const auto& d = oido.desenlaces.back();
    EXPECT_TRUE (d.mantenidosIlegibles);
    EXPECT_FALSE (d.esError());
    // Only the end is compared, which leaves the words that come before this sentence free.
    EXPECT_TRUE (textos::desenlace (d).endsWith ("The list of held plugins could not be read; none is held."));
    EXPECT_EQ (sesion->paraActualizarTodo().size(), 2);
    EXPECT_FALSE (sesion->mantenido ("eco"));
}

TEST_F (Mantener, LaVentanaCuentaSinLosMantenidosYSuMenuLlamaALaSesion)
{
    ingles = true;
    Ventana v (sesion::Fuentes::delPrograma (catalogo.getFullPathName()));
    // An idle session is not enough: the window's status text and its cards must have caught up as
    // well before the button and the cards are read.
    ASSERT_TRUE (prueba::esperarLibre (v.motor(), [&] { return v.estado.startsWith ("Checked at ") && v.tarjetasAlDia(); }));
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (2)");

    // Holding from Eco's menu: the window hands the entry to the session.
    auto& eco = *v.tarjetas[0];
    // With no hold and no previous version to go back to, holding is the single entry on offer.
    const auto entradas = Tarjeta::entradasMenu (eco.plugin, eco.opciones);
    ASSERT_EQ (entradas.size(), 1);
    ASSERT_EQ (entradas[0].texto, "Hold at 1.0");
    v.elegir (entradas[0].accion, eco.plugin);
    ASSERT_TRUE (prueba::esperarLibre (v.motor(), [&] { return v.estado == "Eco held at 1.0."; })) << v.estado;
    EXPECT_FALSE (v.estadoError);
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (1)");
    // The status text can be right before the cards are, so the card's options are read after this
    // second wait. The reference eco is used from before the hold until after the release, which
    // relies on the window updating the card in place and not making a new one.
    ASSERT_TRUE (prueba::esperar ([&] { return v.tarjetasAlDia(); }));
    EXPECT_EQ (eco.opciones.mantenida.value_or ("-"), "1.0");
    ASSERT_EQ (Tarjeta::entradasMenu (eco.plugin, eco.opciones).size(), 1);
    EXPECT_EQ (Tarjeta::entradasMenu (eco.plugin, eco.opciones)[0].texto, "Release hold");

    // Releasing it: counted again.
    v.elegir (Tarjeta::Accion::soltar, eco.plugin);
    // With the release done, Eco counts again and the button returns to two.
    ASSERT_TRUE (prueba::esperarLibre (v.motor(), [&] { return v.estado == "Eco is no longer held."; })) << v.estado;
    EXPECT_EQ (v.botonActualizarTodo.getButtonText(), "UPDATE ALL (2)");
}

// Every case gets the same name, version and place, and each text uses its own share of them: a
// hold names the plugin and its version, a release the plugin, and a failed save the path.
TEST (Desenlaces, LosDeMantenerConSusPalabras)
{
    struct Caso
    {
        Tipo tipo;
        const char* es;
        const char* en;
        bool error;
    };

    const Caso casos[] = {
        { Tipo::mantenido, "Eco se mantiene en 1.1.0.", "Eco held at 1.1.0.", false },
        { Tipo::soltado, "Eco ya no se mantiene.", "Eco is no longer held.", false },
        { Tipo::mantenerImposible, "No se pudo guardar la lista de plugins mantenidos en /x/mantenidos.json",
          "Could not save the list of held plugins in /x/mantenidos.json", true },
    };

    for (const auto& c : casos)
    {
        sesion::Desenlace d;
        d.tipo = c.tipo;
        d.plugins.add ("Eco");
        d.version = "1.1.0";
        d.lugar = "/x/mantenidos.json";
        EXPECT_EQ (d.esError(), c.error);

        ingles = false;
        EXPECT_EQ (textos::desenlace (d), juce::String::fromUTF8 (c.es));
        ingles = true;
        EXPECT_EQ (textos::desenlace (d), juce::String::fromUTF8 (c.en));
    }

    // A plain TEST has no fixture to put the language back, so it is done by hand.
    ingles = false;
}

namespace
{
    struct TarjetasMantenidas : public ::testing::Test
    {
        TarjetasMantenidas()
        {
            // The colours are set before the look becomes the default one, which components
            // without a look of their own use, popup menus among them.
            aspecto.ponerColores();
            juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);
        }
        ~TarjetasMantenidas() override
        {
            // This body runs before the members are destroyed, so open menus are closed and the
            // default look is given back while aspecto still exists.
            juce::PopupMenu::dismissAllActiveMenus();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            ingles = false;
        }

        // One plugin that varies only in its two versions. An empty installed version stands for a
        // plugin that is not installed.
        static gestor::Plugin plugin (const char* instalada, const char* ofrecida)
        {
            gestor::Plugin p;
            p.id = "eco";
            p.nombre = "Eco";
            p.color = "#3366cc";
            p.version = ofrecida;
            p.versionInstalada = instalada;
            p.descripcionEs = "Retardo";
            p.descripcionEn = "Delay";
            return p;
        }

        static juce::Image dibujar (Tarjeta& t, const gestor::Plugin& p, int ancho = 350)
        {
            t.setBounds (0, 0, ancho, 364);
            t.actualizar (p, false);
            // Drawn at twice the size: a card 350 wide gives an image of 700 by 728 pixels, which
            // is why diferencia halves its coordinates.
            return t.createComponentSnapshot (t.getLocalBounds(), true, 2.0f);
        }

        // Pixels that differ, as a box in the card's coordinates (empty: none).
        static juce::Rectangle<int> diferencia (const juce::Image& a, const juce::Image& b)
        {
            juce::Rectangle<int> r;
            // The first differing pixel starts the box and later ones widen it. Image pixels (10,
            // 6) and (13, 9) halve to (5, 3) and (6, 4), which gives a box of 2 by 2 at (5, 3).
            // The loop follows the size of a, so both images must be drawn at the same width.
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        r = r.isEmpty() ? juce::Rectangle<int> (x / 2, y / 2, 1, 1) : r.getUnion ({ x / 2, y / 2, 1, 1 });
            return r;
        }

        prueba::Sandbox s;
        Aspecto aspecto;
    };
}

TEST_F (TarjetasMantenidas, SinMantenerSeDibujaComoSiempreYMantenidaSoloAnadeSuInsignia)
{
    // An update waiting, up to date, and not installed.
    const std::pair<const char*, const char*> versiones[] = { { "1.0", "1.1" }, { "1.1", "1.1" }, { "", "1.1" } };

    for (const bool enIngles : { false, true })
    {
        ingles = enIngles;

        for (const auto& [instalada, ofrecida] : versiones)
        {
            for (const int ancho : { 350, 332, 659 })
            {
                SCOPED_TRACE (juce::String (instalada) + " " + juce::String (ancho) + (enIngles ? " en" : " es"));
                // The first card has no consultar at all, the second has one that returns empty
                // options, and the third is held. The first two must come out the same pixel for
                // pixel.
                Tarjeta antes, sinMantener, mantenida;
                sinMantener.consultar = [] (const juce::String&) { return Tarjeta::Opciones {}; };
                // The first option is the version held and the second the previous one that can be
                // gone back to, here none.
                mantenida.consultar = [] (const juce::String&) { return Tarjeta::Opciones { juce::String ("1.1.0"), {} }; };

                const auto p = plugin (instalada, ofrecida);
                const auto base = dibujar (antes, p, ancho);
                EXPECT_TRUE (diferencia (base, dibujar (sinMantener, p, ancho)).isEmpty());

                const auto conInsignia = dibujar (mantenida, p, ancho);
                // Asked for after drawing, when the card has its size and its options.
                const auto zona = mantenida.areaMantenido();
                const auto cambio = diferencia (base, conInsignia);
                EXPECT_FALSE (cambio.isEmpty());
                EXPECT_TRUE (zona.contains (cambio)) << cambio.toString() << " outside " << zona.toString();

                // Over the picture only, clear of the initial in its middle.
                EXPECT_GE (zona.getY(), 32);
                EXPECT_LE (zona.getBottom(), 32 + 150);
                // The picture runs from y 32 to 182 with its middle at 107; the badge has to end
                // above 79, which leaves 28 free over the middle.
                EXPECT_LT (zona.getBottom(), 32 + 75 - 28);
                EXPECT_LE (zona.getRight(), ancho - 16);

                if (ancho == 350 && juce::String (instalada) == "1.0")
                    prueba::paraVer (conInsignia, juce::String ("tarjeta-mantenida-") + (enIngles ? "en" : "es"));
            }
        }
    }

    // The badge's words.
    ingles = true;
    EXPECT_EQ (textos::insigniaMantenido ("1.1.0"), "HELD AT 1.1.0");
    ingles = false;
    EXPECT_EQ (textos::insigniaMantenido ("1.1.0"), "MANTENIDO EN 1.1.0");
}

// The menu is put together from three facts: the installed version, the hold and the previous
// version. An entry that does not apply is left out, not greyed.
TEST_F (TarjetasMantenidas, ElMenuSoloConLoQueViene)
{
    using Accion = Tarjeta::Accion;

    struct Caso
    {
        const char* instalada;
        std::optional<juce::String> mantenida, anterior;
        const char* es;
        const char* en;
    };

    // A plugin with no installed version, or with "?" for one, has nothing to hold at. Holding and
    // releasing exclude each other, and going back comes first; it is offered even for a plugin
    // that is not installed, as the last case shows.
    const Caso casos[] = {
        { "", {}, {}, "", "" },
        { "?", {}, {}, "", "" },
        { "1.1.0", {}, {}, "Mantener en 1.1.0", "Hold at 1.1.0" },
        { "1.1.0", juce::String ("1.1.0"), {}, "Dejar de mantener", "Release hold" },
        { "1.1.0", {}, juce::String ("1.0.0"), "Volver a 1.0.0|Mantener en 1.1.0", "Back to 1.0.0|Hold at 1.1.0" },
        { "1.1.0", juce::String ("1.1.0"), juce::String ("1.0.0"), "Volver a 1.0.0|Dejar de mantener", "Back to 1.0.0|Release hold" },
        { "", {}, juce::String ("1.0.0"), "Volver a 1.0.0", "Back to 1.0.0" },
    };

    for (const auto& c : casos)
    {
        for (const bool enIngles : { false, true })
        {
            ingles = enIngles;
            juce::StringArray textosMenu;
            for (const auto& e : Tarjeta::entradasMenu (plugin (c.instalada, "1.1.0"), { c.mantenida, c.anterior }))
                textosMenu.add (e.texto);
            // Joining with a bar lets one comparison check the number of entries, their order and
            // their words; no entries give an empty text.
            EXPECT_EQ (textosMenu.joinIntoString ("|"), enIngles ? c.en : c.es) << c.instalada;
        }
    }

    ingles = false;
    const auto e = Tarjeta::entradasMenu (plugin ("1.1.0", "1.2"), { {}, juce::String ("1.0.0") });
    // Asserted because the two lines below index into the list.
    ASSERT_EQ (e.size(), 2);
    EXPECT_EQ (e[0].accion, Accion::volver);
    EXPECT_EQ (e[1].accion, Accion::mantener);
}

namespace
{
    // The menus shown inside the window now.
    juce::Array<juce::Component*> menusAbiertos (const juce::Component& ventana, const juce::Component& tarjeta)
    {
        juce::Array<juce::Component*> r;
        // An open menu is recognised as any visible child other than the card, so it has to be
        // shown inside the window and not on the desktop.
        for (auto* c : ventana.getChildren())
            if (c != &tarjeta && c->isVisible())
                r.add (c);
        return r;
    }

    // Builds a single click at (20, 10) in the component, pressed and released at the same spot
    // with no drag, so the handlers can be called without a real mouse.
    juce::MouseEvent clic (juce::Component& en, juce::ModifierKeys botones)
    {
        auto fuente = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (fuente, { 20.0f, 10.0f }, botones, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &en, &en,
                                 juce::Time::getCurrentTime(), { 20.0f, 10.0f }, juce::Time::getCurrentTime(), 1, false);
    }
}

TEST_F (TarjetasMantenidas, ClicDerechoYTeclasAbrenElMenuSinInstalar)
{
    for (const bool enIngles : { false, true })
    {
        ingles = enIngles;
        juce::Component ventana;
        ventana.setSize (1100, 760);
        Tarjeta t;
        ventana.addAndMakeVisible (t);
        int pulsados = 0;
        std::vector<Tarjeta::Accion> elegidas;
        t.alPulsar = [&] (const gestor::Plugin&) { ++pulsados; };
        t.alElegir = [&] (Tarjeta::Accion a, const gestor::Plugin&) { elegidas.push_back (a); };
        t.consultar = [] (const juce::String&) { return Tarjeta::Opciones { {}, juce::String ("1.0.0") }; };
        t.setBounds (20, 116, 350, 364);
        // Comes after consultar is set, so that the options the card keeps include the previous
        // version.
        t.actualizar (plugin ("1.1.0", "1.2.0"), false);

        // A right click on the button opens the menu and is no click of the button.
        const auto derecho = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        t.boton.mouseDown (clic (t.boton, derecho));
        // Both halves of the click are sent, because an ordinary button click fires on release,
        // and that is what must not happen here.
        t.boton.mouseUp (clic (t.boton, derecho));
        ASSERT_TRUE (prueba::esperar ([&] { return menusAbiertos (ventana, t).size() == 1; }, 5000));
        EXPECT_EQ (pulsados, 0);

        auto* menu = menusAbiertos (ventana, t)[0];
        // A menu can be visible before it has its size, and a snapshot of it then would have
        // nothing to compare.
        ASSERT_TRUE (prueba::esperar ([&] { return menu->getHeight() > 0; }, 2000));
        const auto foto = menu->createComponentSnapshot (menu->getLocalBounds(), true, 2.0f);
        prueba::paraVer (ventana.createComponentSnapshot (ventana.getLocalBounds(), true, 1.0f),
                         juce::String ("menu-tarjeta-") + (enIngles ? "en" : "es"));

        // Two entries, in the look's item height, inside its border, in the palette.
        EXPECT_EQ (menu->findColour (juce::PopupMenu::backgroundColourId), paleta::superficie);
        int alto = 0, ancho = 0;
        // Both sizes come back by reference; the height is the one needed. With rows 24 high and a
        // border of 2, two entries would make a menu 52 high.
        aspecto.getIdealPopupMenuItemSize (textos::menuVolver ("1.0.0"), false, -1, ancho, alto);
        const auto borde = aspecto.getPopupMenuBorderSize();
        EXPECT_EQ (menu->getHeight(), 2 * alto + 2 * borde);

        // The texts drawn in the menu are those of the entries: an item drawn
        // by the look alone matches the menu's row.
        const auto entradas = Tarjeta::entradasMenu (t.plugin, t.opciones);
        ASSERT_EQ (entradas.size(), 2);
        EXPECT_EQ (entradas[0].texto, enIngles ? "Back to 1.0.0" : "Volver a 1.0.0");
        EXPECT_EQ (entradas[1].texto, enIngles ? "Hold at 1.1.0" : "Mantener en 1.1.0");

        for (int i = 0; i < entradas.size(); ++i)
        {
            const juce::Rectangle<int> fila (0, borde + i * alto, menu->getWidth(), alto);
            juce::Image sola (juce::Image::ARGB, fila.getWidth() * 2, fila.getHeight() * 2, true);
            {
                // The inner block ends the Graphics before the pixels of sola are read.
                juce::Graphics g (sola);
                g.addTransform (juce::AffineTransform::scale (2.0f));
                g.fillAll (menu->findColour (juce::PopupMenu::backgroundColourId));
                // Drawn as an active row that is not highlighted, ticked or a submenu, so the
                // match holds while no entry of the real menu is highlighted.
                aspecto.drawPopupMenuItem (g, fila.withZeroOrigin(), false, true, false, false, false, entradas[i].texto, {}, nullptr, nullptr);
            }

            // Inside the menu's frame, every pixel of the row is the look's.
            int distintos = 0;
            for (int y = 0; y < sola.getHeight(); ++y)
                for (int x = 2 * borde; x < sola.getWidth() - 2 * borde; ++x)
                    if (sola.getPixelAt (x, y) != foto.getPixelAt (2 * fila.getX() + x, 2 * fila.getY() + y))
                        ++distintos;
            EXPECT_EQ (distintos, 0) << entradas[i].texto;
        }

        juce::PopupMenu::dismissAllActiveMenus();
        // Closing is asynchronous too; a menu still open here would be counted along with the next
        // one.
        ASSERT_TRUE (prueba::esperar ([&] { return menusAbiertos (ventana, t).isEmpty(); }, 5000));

        // Shift+F10 with the card's focus; F10 alone is not the menu.
        EXPECT_FALSE (t.keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
        // The result says whether the card took the key.
        EXPECT_TRUE (t.keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (prueba::esperar ([&] { return menusAbiertos (ventana, t).size() == 1; }, 5000));
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (prueba::esperar ([&] { return menusAbiertos (ventana, t).isEmpty(); }, 5000));

        // No entry applies: no menu.
        t.consultar = {};
        // Not installed and without options, so entradasMenu has nothing to list and abrirMenu
        // answers false.
        t.actualizar (plugin ("", "1.2.0"), false);
        EXPECT_FALSE (t.abrirMenu());
        t.mouseDown (clic (t, derecho));
        EXPECT_TRUE (menusAbiertos (ventana, t).isEmpty());
        // Two menus were opened and dismissed along the way; closing one without a choice must not
        // report an action.
        EXPECT_TRUE (elegidas.empty());
    }
}
