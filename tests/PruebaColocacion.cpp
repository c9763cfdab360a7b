// Self-placement: the manager copies itself to its installed place, writes
// its shortcuts and hands over.
#include "GestorNuevo.h"
#include "Paquetes.h"
#include "Ayudante.h"
#include "plataforma/Plataforma.h"

using namespace prueba;
using namespace prueba::ayudante;

//==============================================================================
namespace
{
    // Self-placement with every place in a sandbox; the program file is a
    // stand-in that records the path it was started as.
    struct Colocacion : public ::testing::Test
    {
        // Builds the layout that each test here starts from: a runnable program in Descargas, and
        // neither an installed copy nor shortcuts yet. The body can use s, marca and lugares
        // because members are initialised before it runs.
        Colocacion()
        {
            lugares.programa = s.carpeta / "Descargas/Vorquelindra";
            // This path has spaces, parentheses and an apostrophe. The Exec line compared in the
            // first test must carry them unchanged between its double quotes.
            lugares.copiaInstalada = s.carpeta / "Program Files (x86)/Vorquelindra's/Vorquelindra";
            lugares.accesoMenuInicio = s.carpeta / "share/applications/Vorquelindra.desktop";
            lugares.accesoEscritorio = s.carpeta / "home/Desktop/Vorquelindra.desktop";
            lugares.carpetaActualizacion = s.carpeta / "tmp/VorquelindraGestorNuevo";

            lugares.programa.getParentDirectory().createDirectory();
            // The two calls give two temporaries, both alive until the statement ends. The size of
            // one is used for the data of the other, so programaQueAnota must yield the same bytes
            // for the same argument.
            lugares.programa.replaceWithData (programaQueAnota (marca).getData(), programaQueAnota (marca).getSize());
            lugares.programa.setExecutePermission (true);
        }

        bool sinAccesos() const
        {
            return ! lugares.accesoMenuInicio.exists() && ! lugares.accesoEscritorio.exists();
        }

        // Must stay the first member: marca is built from s.carpeta, and members are destroyed in
        // reverse order, so the sandbox outlives them.
        prueba::Sandbox s;
        juce::File marca { s.carpeta / "marca" };
        LugaresGestor lugares;
    };
}

TEST_F (Colocacion, CopiaCreaLosAccesosEIniciaLaCopia)
{
    // True means that the copy was placed and started, so the caller can end. The tests below
    // expect false wherever the program has to carry on from where it is.
    ASSERT_TRUE (colocarGestor (lugares));

    const auto& copia = lugares.copiaInstalada;
    EXPECT_EQ (leer (copia), leer (lugares.programa));
    EXPECT_TRUE (ejecutable (copia));

    for (const auto& acceso : { lugares.accesoMenuInicio, lugares.accesoEscritorio })
    {
        SCOPED_TRACE (acceso.getFullPathName());
        juce::StringArray lineas;
        lineas.addLines (leer (acceso));
        EXPECT_EQ (lineas[0], "[Desktop Entry]");
        EXPECT_TRUE (lineas.contains ("Type=Application"));
        EXPECT_TRUE (lineas.contains ("Name=Vorquelindra"));
        EXPECT_TRUE (lineas.contains ("Comment=Vorquelindra"));
        EXPECT_TRUE (lineas.contains ("Exec=\"" + copia.getFullPathName() + "\""));
        EXPECT_TRUE (ejecutable (acceso)) << "desktops start only executable launchers";
    }

    // The copy runs as a separate process that may write its mark after colocarGestor has
    // returned, hence the wait before reading it.
    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty(); }));
    EXPECT_EQ (leer (marca).trim(), copia.getFullPathName()) << "the installed copy is what runs";
}

TEST_F (Colocacion, DesdeSuSitioSigue)
{
    const auto enSuSitio = lugares.copiaInstalada.getFullPathName();

    // The second spelling turns "Program Files (x86)" into "PROGRAM FILES (X86)": the program
    // counts as being in its place whatever the case of its path.
    for (const auto& ruta : { enSuSitio, enSuSitio.toUpperCase() })
    {
        SCOPED_TRACE (ruta);
        // Changed on a copy, so the checks below still look at the fixture's own places.
        auto aqui = lugares;
        aqui.programa = juce::File (ruta);

        EXPECT_FALSE (colocarGestor (aqui));
        EXPECT_FALSE (lugares.copiaInstalada.exists());
        EXPECT_TRUE (sinAccesos());
    }
}

TEST_F (Colocacion, SiLaCopiaFallaSigueSinAccesos)
{
    // Something that cannot be replaced stands where the copy goes (on Windows,
    // the installed copy while it runs).
    prueba::escribir (lugares.copiaInstalada.getChildFile ("ocupado"), "x");

    // The shortcuts depend on the copy. Were they written before it or despite its failure, they
    // would point at a program that was never placed.
    EXPECT_FALSE (colocarGestor (lugares));
    EXPECT_TRUE (lugares.copiaInstalada.isDirectory());
    EXPECT_TRUE (sinAccesos());
}

TEST_F (Colocacion, UnaCopiaCortadaPorElDiscoLlenoNoSeInicia)
{
    // Mounted before anything is written to the installed place, because a mount hides what its
    // folder already held. The program itself lies in Descargas, outside this small volume.
    Montaje montaje (s.carpeta / "Program Files (x86)", "128k");

    if (! montaje.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    // 400000 asked for against a volume of 128 KiB (131072 bytes): the copy runs out of room
    // part-way.
    const auto grande = programaQueAnota (marca, 400000);
    lugares.programa.replaceWithData (grande.getData(), grande.getSize());
    prueba::escribir (lugares.copiaInstalada, "instalado antes");

    EXPECT_FALSE (colocarGestor (lugares));
    EXPECT_TRUE (sinAccesos());
    EXPECT_EQ (leer (lugares.copiaInstalada), "instalado antes") << "the working installed copy is untouched";
    // Folders count too, so the single child has to be the earlier copy.
    EXPECT_EQ (lugares.copiaInstalada.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "the cut copy is removed";
}

TEST (LugaresGestor, LosDelSistemaSiguenAlEntorno)
{
    struct Caso { const char* programas; const char* datos; const char* copia; const char* menu; };

    // The first case takes the first entry of the list, /sb/share. The second has neither variable
    // and falls back to /opt and /usr/local/share. In the third the first entry is relative, and
    // the fallback is used rather than the later /x.
    for (const auto& c : { Caso { "/sb/Program Files", "/sb/share:/usr/share", "/sb/Program Files/Vorquelindra/Vorquelindra", "/sb/share/applications/Vorquelindra.desktop" },
                           Caso { nullptr, nullptr, "/opt/Vorquelindra/Vorquelindra", "/usr/local/share/applications/Vorquelindra.desktop" },
                           Caso { nullptr, "relativa:/x", "/opt/Vorquelindra/Vorquelindra", "/usr/local/share/applications/Vorquelindra.desktop" } })
    {
        SCOPED_TRACE (c.copia);
        prueba::Sandbox s;
        s.entorno.poner ("HOME", "/sb/home");

        // A null removes the variable, so a value set on the machine running the tests cannot leak
        // into the case.
        if (c.programas != nullptr) s.entorno.poner ("ProgramFiles", c.programas); else s.entorno.quitar ("ProgramFiles");
        if (c.datos != nullptr)     s.entorno.poner ("XDG_DATA_DIRS", c.datos);    else s.entorno.quitar ("XDG_DATA_DIRS");

        const auto l = LugaresGestor::delSistema();
        EXPECT_EQ (l.programa, juce::File::getSpecialLocation (juce::File::currentExecutableFile));
        EXPECT_EQ (l.copiaInstalada.getFullPathName(), c.copia);
        EXPECT_EQ (l.accesoMenuInicio.getFullPathName(), c.menu);
        // Asked for after HOME has changed, so both sides are worked out under the same
        // environment.
        EXPECT_EQ (l.accesoEscritorio, juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Vorquelindra.desktop"));
        EXPECT_EQ (l.carpetaActualizacion, (s.carpeta / "tmp/VorquelindraGestorNuevo"));
    }
}

TEST (AccesoEscritorio, LasRutasRarasLleganEnterasAlExec)
{
    prueba::CarpetaTemporal t;
    const auto acceso = t / "Vorquelindra.desktop";
    const juce::File destino ("/opt/a b/\"c\" $d `e` \\f 100%/Vorquelindra");

    ASSERT_TRUE (plataforma::crearAcceso (acceso, destino, "Vorquelindra"));

    juce::StringArray lineas;
    lineas.addLines (leer (acceso));
    // Two layers of escaping are expected. Quoting for Exec puts a backslash before quotes,
    // dollars, backticks and backslashes, then the desktop file's own string rule doubles each
    // backslash: a quote ends as \\" and a lone backslash as four. The percent sign is doubled
    // because a single one starts a field code.
    EXPECT_TRUE (lineas.contains (R"(Exec="/opt/a b/\\"c\\" \\$d \\`e\\` \\\\f 100%%/Vorquelindra")")) << lineas.joinIntoString ("\n");
}

//==============================================================================
// Killed at each step in a process of its own: the next start's repair leaves
// the program file wholly old or wholly new, startable, with nothing staged.
TEST_F (Colocacion, MuertaEnCadaPasoLaCopiaInstaladaQuedaEntera)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());
    const auto& copia = lugares.copiaInstalada;
    const juce::StringArray colocar { "colocar", lugares.programa.getFullPathName(), copia.getFullPathName(),
                                      lugares.accesoMenuInicio.getFullPathName(), lugares.accesoEscritorio.getFullPathName() };
    const juce::StringArray reparar { "reparar", lugares.programa.getFullPathName(), copia.getFullPathName() };

    // An uninterrupted run comes first to learn how many steps there are. Its lines also name the
    // step in the trace of each later failure.
    const auto completa = ejecutar (colocar);
    ASSERT_EQ (completa.ultima(), "colocado");
    const auto total = completa.pasos();
    ASSERT_GE (total, 3) << completa.lineas.joinIntoString ("\n");

    // Over an earlier installed copy, and as the first placement.
    for (const bool habia : { true, false })
    {
        for (int n = 1; n <= total; ++n)
        {
            SCOPED_TRACE (juce::String (habia ? "over a copy, " : "first placement, ") + "killed at step "
                          + juce::String (n) + ": " + completa.lineas[n - 1]);
            // Clears the copy and whatever a killed run staged beside it, so rounds don't affect
            // each other. Shortcuts lie elsewhere and may survive, but nothing below checks them.
            copia.getParentDirectory().deleteRecursively();

            if (habia)
            {
                escribir (copia, "instalado antes");
                // Needed because the old copy may be what remains, and it too has to be executable
                // below.
                copia.setExecutePermission (true);
            }

            // Exactly n steps show that the process died where intended; otherwise the round would
            // prove nothing about that step.
            ASSERT_EQ (muertoEn (n, colocar).pasos(), n);
            EXPECT_EQ (ejecutar (reparar).ultima(), "ok");

            // Having no copy is acceptable only on a first placement, where death can come before
            // the new file is in its place.
            if (copia.exists())
            {
                EXPECT_TRUE (leer (copia) == (habia ? "instalado antes" : "") || leer (copia) == leer (lugares.programa));
                EXPECT_TRUE (ejecutable (copia));
            }
            else
            {
                EXPECT_FALSE (habia) << "an installed copy never goes missing";
            }

            EXPECT_EQ (sobrantes (copia), "");
        }
    }
}
