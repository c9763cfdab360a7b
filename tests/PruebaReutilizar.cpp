// An update built from the installed bundle files and only the entries that
// changed, fetched by range from the package's own address; whatever does
// not check ends in the whole package, never in a mixed bundle.
#include "install/Indice.h"
#include "install/Instalacion.h"
#include "install/Reutilizacion.h"
#include "plataforma/Plataforma.h"
#include "plataforma/Suma.h"
#include "publicar/Publicar.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using prueba::Respuesta;

namespace
{
    // Every file below carpeta, by its path, with its hash: two equal texts are two equal trees.
    juce::String arbol (const juce::File& carpeta)
    {
        juce::StringArray lineas;

        // Takes files alone, so an empty folder makes no difference to the text, and writes every
        // path with forward slashes so the same tree reads the same on each platform.
        for (const auto& f : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFiles))
            lineas.add (f.getFile().getRelativePathFrom (carpeta).replaceCharacter ('\\', '/') + " " + plataforma::sha256 (f.getFile()));

        // The order a folder is walked in is not fixed; without the sort two equal trees could
        // give different texts.
        lineas.sort (false);
        return lineas.joinIntoString ("\n");
    }

    // A bundle of many small files; version changes the files whose number cambia picks.
    void bundle (const juce::File& carpeta, const juce::String& nombre, const juce::String& version, std::function<bool (int)> cambia)
    {
        const auto b = carpeta.getChildFile (nombre);
        // This file carries the version whatever cambia says, so it differs between any two
        // versions and is fetched along with the picked files.
        prueba::escribir (b.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"Version\": \"" + version + "\" }");

        for (int i = 0; i < 20; ++i)
        {
            // A file that cambia does not pick keeps the 1.0 text in every version, byte for byte,
            // which is what lets the update take it from the installed bundle.
            const auto marca = cambia (i) ? version : juce::String ("1.0");
            // Sizes grow with the number: file 13 is a 15-character text repeated 131 times, 1965
            // bytes. "1.0" and "2.0" are equally long, so a changed file keeps its size and only
            // its content tells the versions apart.
            prueba::escribir (b.getChildFile ("Contents/Resources/muestra-" + juce::String (i) + ".bin"),
                              juce::String::repeatedString (juce::String (i) + " muestra " + marca + " ", 40 + 7 * i));
        }
    }

    // The constructor builds and packs both versions and serves the 2.0 list, but neither installs
    // anything nor serves the package: a test calls instalarViejo and servir before actualizar,
    // then comprobarInstalado.
    struct Reutilizar : public ::testing::Test
    {
        Reutilizar()
        {
            const auto viejos = [] (int) { return false; };
            // Picks files 3 and 13 of the twenty, so two in each bundle.
            const auto nuevos = [] (int i) { return i % 10 == 3; };
            bundle (s.carpeta / "v1", "Eco.vst3", "1.0", viejos);
            bundle (s.carpeta / "v1", "Eco.aaxplugin", "1.0", viejos);
            bundle (s.carpeta / "v2", "Eco.vst3", "2.0", nuevos);
            bundle (s.carpeta / "v2", "Eco.aaxplugin", "2.0", nuevos);
            EXPECT_TRUE (publicar::empaquetar (s.carpeta / "v2", paquete).isEmpty());
            EXPECT_TRUE (publicar::empaquetar (s.carpeta / "v1", viejo).isEmpty());

            p.id = "eco";
            p.nombre = "Eco";
            p.version = "2.0";
            p.bundle = "Eco";
            p.archivo = paquete.getFileName();
            // Hash and size are read from the zip on disk, so this has to come after empaquetar
            // has written it.
            p.sha256 = plataforma::sha256 (paquete);
            p.bytes = paquete.getSize();
            p.versionInstalada = "1.0";
            listar (paquete);
        }

        // The list of zip's entries, served as the package's.
        void listar (const juce::File& zip)
        {
            // The size and hash given to p come from the very bytes served, so a list made from
            // another zip still matches its own hash and can only be told apart by what it says of
            // the package. p.archivo must be set before, as the list's address is built from it.
            const auto texto = instalacion::textoIndice (*instalacion::indexarPaquete (zip));
            indice = juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8());
            p.indiceArchivo = p.archivo + ".indice";
            p.indiceBytes = (juce::int64) indice.getSize();
            plataforma::SumaSha256 suma;
            suma.anadir (indice.getData(), indice.getSize());
            p.indiceSha256 = suma.terminar();
            servidor.poner ("/" + p.indiceArchivo, Respuesta::datos (indice));
        }

        void instalarViejo()
        {
            (s.carpeta / "v1/Eco.vst3").copyDirectoryTo (s.vst3.getChildFile ("Eco.vst3"));
            (s.carpeta / "v1/Eco.aaxplugin").copyDirectoryTo (s.aax.getChildFile ("Eco.aaxplugin"));
        }

        // Each of cortes is an offset in the package where the server cuts the answer; with none
        // it is sent whole.
        void servir (bool rangos, std::vector<juce::int64> cortes = {})
        {
            juce::MemoryBlock datos;
            paquete.loadFileAsData (datos);
            auto r = Respuesta::datos (datos);
            r.rangos = rangos;
            r.cortes = std::move (cortes);
            servidor.poner ("/" + p.archivo, r);
        }

        red::Resultado actualizar()
        {
            red::Control control;
            // Answers at once whatever wait is asked for, so a retry costs the test no time.
            control.pausa = [] (int) { return true; };
            // Keeps the highest count reported, so a later, lower report does not hide it. It is
            // not reset between updates.
            control.avance = [this] (juce::int64 hechos, juce::int64) { ultimoAvance = juce::jmax (ultimoAvance, hechos); };
            return instalacion::instalarPlugins ({ p }, servidor.direccion ("/"), s.carpeta / "tmp/trabajo", { s.vst3, s.aax }, control).resultado;
        }

        // The installed bundles as the new sources are.
        void comprobarInstalado (const char* que)
        {
            // Compared with the source folders rather than the zip, so one file left from 1.0 is
            // enough to fail.
            EXPECT_EQ (arbol (s.vst3.getChildFile ("Eco.vst3")), arbol (s.carpeta / "v2/Eco.vst3")) << que;
            EXPECT_EQ (arbol (s.aax.getChildFile ("Eco.aaxplugin")), arbol (s.carpeta / "v2/Eco.aaxplugin")) << que;
        }

        // Declared first because the paths below are initialised from s.carpeta, and members are
        // built in this order.
        prueba::Sandbox s;
        prueba::Servidor servidor;
        juce::File paquete { s.carpeta / "paquetes/Eco-2.0.zip" }, viejo { s.carpeta / "paquetes/Eco-1.0.zip" };
        gestor::Plugin p;
        juce::MemoryBlock indice;
        juce::int64 ultimoAvance = 0;
    };
}

TEST (Tramos, LasEntradasVecinasVanEnUnRango)
{
    instalacion::Indice indice;

    for (juce::int64 i = 0; i < 6; ++i)
        indice.entradas.push_back ({ "a/" + juce::String (i), 10, {}, 0, i * 50, i * 50 + 40, 10 });

    // Entry i fills bytes i * 50 to i * 50 + 50, with no gap before the next. Asked for out of
    // order, 0 and 1 join into 0 to 100; entry 2 is not wanted and breaks the run, so 3 and 4 make
    // 150 to 250. The end is exclusive, and the entries come out in ascending order.
    const auto tramos = instalacion::tramosDe (indice, { 4, 0, 1, 3 });
    ASSERT_EQ (tramos.size(), 2u);
    EXPECT_EQ (tramos[0].inicio, 0);
    EXPECT_EQ (tramos[0].fin, 100);
    EXPECT_EQ (tramos[1].inicio, 150);
    EXPECT_EQ (tramos[1].fin, 250);
    EXPECT_EQ (tramos[1].entradas, (std::vector<size_t> { 3, 4 }));
}

TEST_F (Reutilizar, SoloSeTraeLoQueCambio)
{
    instalarViejo();
    servir (true);

    ASSERT_TRUE (actualizar().wasOk());
    comprobarInstalado ("reused");

    // Four of the forty files changed, and the small manifests.
    const auto enviados = servidor.enviados ("/" + p.archivo);
    EXPECT_GT (enviados, 0);
    EXPECT_LT (enviados, p.bytes / 4);
    EXPECT_TRUE (servidor.ultimaPeticion ("/" + p.archivo).contains ("Range: bytes="));
    // The list is added apart because it has its own address, which enviados for the package does
    // not count.
    EXPECT_EQ (ultimoAvance, enviados + (juce::int64) indice.getSize()) << "the bar counts the bytes fetched";
}

TEST_F (Reutilizar, LoQueNoCuadraTraeElPaqueteEntero)
{
    struct Caso
    {
        const char* que;
        std::function<void (Reutilizar&)> preparar;
        bool entero; // the whole package fetched
    };

    const Caso casos[] = {
        { "a server without ranges", [] (Reutilizar& t) { t.servir (false); }, true },
        { "a list of another package", [] (Reutilizar& t) { t.servir (true); t.listar (t.viejo); }, true },
        { "a list that does not match its hash", [] (Reutilizar& t)
          {
              t.servir (true);
              // One bit is flipped in a copy: the length still agrees with p.indiceBytes, so only
              // the hash can give it away, and t.indice stays good.
              auto otro = t.indice;
              static_cast<char*> (otro.getData())[10] ^= 1;
              t.servidor.poner ("/" + t.p.indiceArchivo, Respuesta::datos (otro));
          },
          true },
        { "an installed file the user changed", [] (Reutilizar& t)
          {
              t.servir (true);
              // File 5 is the same in both versions and would have been reused from disk; now its
              // content no longer fits the list and it has to be fetched too, still far less than
              // the whole package.
              prueba::escribir (t.s.vst3.getChildFile ("Eco.vst3/Contents/Resources/muestra-5.bin"), "cambiado");
          },
          false },
        { "a cut in the middle of the entries", [] (Reutilizar& t)
          {
              const auto lista = instalacion::leerIndice (t.indice, t.p.bytes);

              // The cut falls halfway through the compressed data of file 13, one of those that
              // changed, so the update is sure to ask for those bytes.
              for (const auto& e : lista->entradas)
                  if (e.ruta == "Eco.vst3/Contents/Resources/muestra-13.bin")
                      t.servir (true, { e.datos + e.comprimido / 2 });
          },
          false },
    };

    for (const auto& c : casos)
    {
        // The case before left 2.0 installed and perhaps a wrong list served. Both are put back
        // before preparar runs, since it may replace the list or edit an installed file.
        s.vst3.getChildFile ("Eco.vst3").deleteRecursively();
        s.aax.getChildFile ("Eco.aaxplugin").deleteRecursively();
        instalarViejo();
        listar (paquete);
        c.preparar (*this);
        // The server's count runs on through all the cases, so each one is measured from here.
        const auto antes = servidor.enviados ("/" + p.archivo);

        ASSERT_TRUE (actualizar().wasOk()) << c.que;
        comprobarInstalado (c.que);

        const auto enviados = servidor.enviados ("/" + p.archivo) - antes;

        // A whole download may follow some ranges already fetched, hence at least p.bytes rather
        // than exactly that.
        if (c.entero)
            EXPECT_GE (enviados, p.bytes) << c.que;
        else
            EXPECT_LT (enviados, p.bytes / 2) << c.que;
    }
}
