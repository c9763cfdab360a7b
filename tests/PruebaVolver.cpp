// Keeping the version an install replaces, and going back to it.
#include "install/Guardados.h"
#include "install/Instalacion.h"
#include "install/Vuelta.h"
#include "install/Reemplazo.h"
#include "install/Reparacion.h"
#include "gestor/Analisis.h"
#include "plataforma/ArchivosPropios.h"
#include "publicar/Publicar.h"
#include "red/Mensajes.h"
#include "sesion/Sesion.h"
#include "ui/Textos.h"
#include "Ayudas.h"
#include "Ayudante.h"
#include "Paquetes.h"
#include <gtest/gtest.h>

#if JUCE_LINUX
 #include <fcntl.h>
 #include <sched.h>
 #include <unistd.h>
#endif

using namespace instalacion;
using Tipo = sesion::Desenlace::Tipo;

namespace
{
    // This thread, and the threads it starts, in a network namespace of their
    // own with nothing in it (not even loopback) for the object's life, where
    // the system lets a test make one (Linux, as root); the thread's own
    // namespace comes back afterwards, for the tests that run after it in
    // the same process.
    struct SinRed
    {
        SinRed()
        {
           #if JUCE_LINUX
            propia = ::open ("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
            aislado = propia >= 0 && ::unshare (CLONE_NEWNET) == 0;
           #endif
        }

        ~SinRed()
        {
           #if JUCE_LINUX
            if (aislado)
                ::setns (propia, CLONE_NEWNET);
            if (propia >= 0)
                ::close (propia);
           #endif
        }

        bool aislado = false;
        int propia = -1;
    };

    // A bundle of several files at one version.
    void bundleEn (const juce::File& carpeta, const juce::String& nombre, const juce::String& version)
    {
        const auto b = prueba::crearBundle (carpeta, nombre, version);

        for (int i = 0; i < 3; ++i)
            prueba::escribir (b.getChildFile ("Contents/Resources/v" + version + "-" + juce::String (i) + ".txt"),
                              "version " + version + " parte " + juce::String (i));
    }

    juce::String arbol (const juce::File& bundle)
    {
        juce::int64 bytes = 0;
        return bundle.isDirectory() ? sumaDeArbol (bundle, bytes) : juce::String ("(missing)");
    }

    // The kept copies' folders that are not whole kept copies.
    juce::String sinSellar()
    {
        juce::StringArray nombres;
        const auto raiz = plataforma::carpetaAnteriores();

        for (const auto& plugin : raiz.findChildFiles (juce::File::findDirectories, false))
            for (const auto& cambio : plugin.findChildFiles (juce::File::findDirectories, false))
                if (! estaSellado (cambio))
                    nombres.add (plugin.getFileName() + "/" + cambio.getFileName());

        return nombres.joinIntoString (",");
    }

    // Eco 1.0 installed in both formats, and packages of Eco 1.0 and 2.0
    // (VST3 and AAX bundles, several files each) in a folder of their own.
    struct Volver : public ::testing::Test
    {
        Volver()
        {
            for (const juce::String version : { "1.0", "2.0" })
            {
                auto entradas = prueba::juntar (prueba::entradasBundle ("Eco/Eco.vst3", version),
                                                prueba::entradasBundle ("Eco/Eco.aaxplugin", version));
                for (int i = 0; i < 4; ++i)
                    entradas.push_back ({ "Eco/Eco.vst3/Contents/Resources/parte" + juce::String (i) + ".txt", version + " " + juce::String (i) });

                prueba::crearZip (paquetes.getChildFile ("Eco-" + version + ".zip"), entradas);
            }

            empezar();
        }

        void empezar()
        {
            s.comunes.deleteRecursively();
            plataforma::carpetaAnteriores().deleteRecursively();
            bundleEn (s.vst3, "Eco.vst3", "1.0");
            bundleEn (s.aax, "Eco.aaxplugin", "1.0");
        }

        gestor::Plugin eco (const juce::String& version = "2.0") const
        {
            gestor::Plugin p;
            p.id = "eco";
            p.nombre = "Eco";
            p.bundle = "Eco";
            p.version = version;
            p.archivo = "Eco-" + version + ".zip";
            return p;
        }

        gestor::Catalogo catalogo (const gestor::Plugin& p) const
        {
            gestor::Catalogo c;
            c.plugins.add (p);
            c.detectarInstaladas (s.vst3, s.aax);
            return c;
        }

        red::Resultado actualizar (const juce::String& version = "2.0") const
        {
            const auto trabajo = carpetaTrabajoPrivada (s.carpeta / "tmp", prefijoTrabajo);
            const auto r = instalarPlugins ({ eco (version) }, paquetes.getFullPathName(), trabajo, carpetas()).resultado;
            trabajo.deleteRecursively (false);
            return r;
        }

        ResultadoVuelta volver (const gestor::Plugin& p, const juce::String& origen = {}) const
        {
            plataforma::CerrojoInstalacion cerrojo;
            EXPECT_TRUE (cerrojo.tomado());
            return volverPlugin (catalogo (p), catalogo (p).plugins[0], origen, carpetas(), s.carpeta / "tmp", {});
        }

        gestor::CarpetasPlugins carpetas() const { return { s.vst3, s.aax }; }

        // Both formats, as one text: two states are the same when these are.
        juce::String plugin() const
        {
            return arbol (s.vst3.getChildFile ("Eco.vst3")) + " " + arbol (s.aax.getChildFile ("Eco.aaxplugin"));
        }

        prueba::Sandbox s;
        juce::File paquetes { s.carpeta / "paquetes" };
    };
}

// An update keeps what it replaced, both formats, sealed; going back with no
// network at all (a network namespace of its own, where the system lets the
// test make one; else a download base on a port nothing listens on) puts
// both back byte for byte.
TEST_F (Volver, SinRedVuelveByteAByteConSusDosFormatos)
{
    const SinRed sinRed;
    RecordProperty ("sin_red", sinRed.aislado ? "network namespace" : "closed port");

    const auto antes = plugin();
    ASSERT_TRUE (actualizar().wasOk());
    const auto actualizado = plugin();
    ASSERT_NE (antes, actualizado);

    const auto kept = guardados ("eco");
    ASSERT_EQ (kept.size(), 1);
    EXPECT_EQ (kept[0].version, "1.0");
    EXPECT_TRUE (guardadoIntacto (kept[0]));
    EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
    EXPECT_EQ (prueba::ocultosEn (s.aax), "");

    sesion::Fuentes fuentes;
    fuentes.ubicacionCatalogo = "http://127.0.0.1:9/descargas/catalogo.json";
    fuentes.baseDescargas = "http://127.0.0.1:9/descargas/";
    sesion::Sesion sesion (fuentes);
    prueba::Oido oido;
    sesion.ponerOyente (&oido);
    sesion.ponerCatalogo (catalogo (eco()));

    EXPECT_EQ (sesion.anterior ("eco"), std::optional<juce::String> ("1.0"));
    EXPECT_EQ (sesion.anterior ("otro"), std::nullopt);
    ASSERT_EQ (sesion.volver ("eco"), sesion::Sesion::Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (sesion));

    ASSERT_EQ (oido.ultimo(), Tipo::vuelto) << oido.desenlaces.back().detalle;
    EXPECT_EQ (oido.desenlaces.back().nombre, "Eco");
    EXPECT_EQ (oido.desenlaces.back().version, "1.0");
    EXPECT_EQ (plugin(), antes);
    EXPECT_EQ (sesion.catalogo().plugins[0].versionInstalada, "1.0");
    EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
    EXPECT_EQ (prueba::ocultosEn (s.aax), "");

    // The kept 1.0 is in place now; 2.0 is not kept, being no way back.
    EXPECT_TRUE (guardados().isEmpty());
    EXPECT_EQ (sinSellar(), "");
    EXPECT_EQ (sesion.anterior ("eco"), std::nullopt);
}

// A kept copy changed on disk is refused before anything is swapped, with a
// message that says so, and it is not offered again.
TEST_F (Volver, UnaCopiaCambiadaSeRechazaAntesDeCambiarNada)
{
    ASSERT_TRUE (actualizar().wasOk());
    const auto actualizado = plugin();

    const auto kept = guardados ("eco");
    ASSERT_EQ (kept.size(), 1);
    prueba::escribir (kept[0].carpeta.getChildFile ("Eco.vst3/Contents/Resources/v1.0-1.txt"), "cambiado");

    const auto r = volver (eco());
    EXPECT_TRUE (r.alterado);
    EXPECT_EQ (r.resultado.getErrorMessage(), mensajes::guardadoAlterado ("Eco", "1.0"));
    EXPECT_EQ (plugin(), actualizado);
    EXPECT_TRUE (guardados ("eco").isEmpty());
    EXPECT_EQ (sinSellar(), "");

    const auto d = sesion::Desenlace::deVuelta (r);
    EXPECT_EQ (d.tipo, Tipo::guardadoAlterado);
    EXPECT_TRUE (d.esError());

    // Nothing left to go back to.
    const auto otra = volver (eco());
    EXPECT_TRUE (otra.sinAnterior);
    EXPECT_EQ (plugin(), actualizado);
}

// Nothing kept: the catalogue's earlier version is fetched and checked like
// any package (a wrong checksum changes nothing); the highest one below
// what is installed is taken.
TEST_F (Volver, SinCopiaVuelveALaAnteriorDelCatalogo)
{
    ASSERT_TRUE (actualizar().wasOk());
    const auto actualizado = plugin();
    plataforma::carpetaAnteriores().deleteRecursively();

    auto p = eco();
    p.anteriores.add ({ "0.9", "Eco-0.9.zip", {}, 0 });
    p.anteriores.add ({ "1.0", "Eco-1.0.zip", juce::String::repeatedString ("0", 64), 0 });
    p.anteriores.add ({ "3.0", "Eco-3.0.zip", {}, 0 });

    auto mal = volver (p, paquetes.getFullPathName());
    EXPECT_EQ (mal.version, "1.0");
    EXPECT_EQ (mal.resultado.getErrorMessage(), mensajes::sumaDistinta ("Eco-1.0.zip"));
    EXPECT_EQ (plugin(), actualizado);

    p.anteriores.getReference (1).sha256 = plataforma::sha256 (paquetes.getChildFile ("Eco-1.0.zip"));
    const auto r = volver (p, paquetes.getFullPathName());
    ASSERT_TRUE (r.resultado.wasOk()) << r.resultado.getErrorMessage();
    EXPECT_EQ (catalogo (p).plugins[0].versionInstalada, "1.0");
    EXPECT_TRUE (guardados().isEmpty());
}

// The store's cap: the newest copy of each plugin is kept before any older
// one, and within each rank the oldest goes first, until the rest fit.
TEST (Guardados, ElAlmacenNoPasaDeSuTope)
{
    const auto g = [] (const char* id, const char* version, juce::int64 bytes, juce::int64 hora) {
        return Guardado { id, version, {}, bytes, hora, {} };
    };

    const juce::Array<Guardado> tres { g ("a", "1", 100, 1), g ("a", "2", 100, 2), g ("b", "1", 100, 3) };
    const juce::Array<Guardado> viejaDeOtro { g ("a", "1", 100, 1), g ("b", "1", 100, 2), g ("b", "2", 100, 3) };

    struct Caso
    {
        const juce::Array<Guardado>& lista;
        juce::int64 tope;
        const char* sobran;
    };

    const Caso casos[] = {
        { tres, 300, "" },
        { tres, 299, "0" },
        { tres, 200, "0" },
        { tres, 199, "0,1" },
        { tres, 100, "0,1" },
        { tres, 0, "0,1,2" },
        { viejaDeOtro, 200, "1" },
        { viejaDeOtro, 100, "1,0" },
        { { g ("a", "1", 5000, 1) }, 1000, "0" },
        { {}, 0, "" },
    };

    for (const auto& c : casos)
    {
        juce::StringArray indices;
        juce::int64 quedan = 0;
        const auto sobran = sobranDelTope (c.lista, c.tope);

        for (const auto i : sobran)
            indices.add (juce::String (i));

        for (int i = 0; i < c.lista.size(); ++i)
            if (! sobran.contains (i))
                quedan += c.lista[i].bytes;

        EXPECT_EQ (indices.joinIntoString (","), c.sobran) << c.tope;
        EXPECT_LE (quedan, c.tope);
    }
}

// On disk: three updates keep three versions; cut to the room of one, the
// newest stays, whole.
TEST_F (Volver, RecortadoQuedaLaMasNueva)
{
    for (const juce::String v : { "1.5", "1.7" })
    {
        auto entradas = prueba::juntar (prueba::entradasBundle ("Eco/Eco.vst3", v), prueba::entradasBundle ("Eco/Eco.aaxplugin", v));
        prueba::crearZip (paquetes.getChildFile ("Eco-" + v + ".zip"), entradas);
    }

    for (const juce::String v : { "1.5", "1.7", "2.0" })
    {
        ASSERT_TRUE (actualizar (v).wasOk());
        juce::Thread::sleep (2);
    }

    auto lista = guardados ("eco");
    ASSERT_EQ (lista.size(), 3);
    EXPECT_EQ (lista[0].version, "1.7");

    recortarGuardados (lista[0].bytes);
    lista = guardados ("eco");
    ASSERT_EQ (lista.size(), 1);
    EXPECT_EQ (lista[0].version, "1.7");
    EXPECT_TRUE (guardadoIntacto (lista[0]));
    EXPECT_EQ (sinSellar(), "");
}

// "anteriores" is read as the current entry is, within its bound.
TEST (Guardados, AnterioresDelCatalogo)
{
    juce::String lista;
    for (int i = 0; i < gestor::anterioresMaximas + 4; ++i)
        lista << (i == 0 ? "" : ",") << R"({ "version": "0.)" << i << R"(", "archivo": "E-)" << i << R"(.zip", "bytes": )" << (100 + i) << "}";

    const auto texto = R"({ "plugins": [ { "id": "eco", "sistemas": { "Windows": { "version": "2.0", "anteriores": [ 7, { "version": "1.0", "archivo": "E-1.zip", "sha256": [], "bytes": "12" }, )"
                       + lista + R"( ] } } } ] })";
    const auto c = gestor::leerCatalogo (gestor::analizarCatalogo (texto), "Windows");
    ASSERT_EQ (c.plugins.size(), 1);
    const auto& a = c.plugins[0].anteriores;
    ASSERT_EQ (a.size(), gestor::anterioresMaximas);
    EXPECT_EQ (a[0].version, "1.0");
    EXPECT_EQ (a[0].archivo, "E-1.zip");
    EXPECT_EQ (a[0].sha256, "[]") << "a checksum given wrongly never matches";
    EXPECT_EQ (a[0].bytes, 12);
    EXPECT_EQ (a[1].version, "0.0");
    EXPECT_EQ (a[1].bytes, 100);
}

// Going back's words, in both languages.
TEST (Guardados, LasPalabrasDeVolver)
{
    sesion::Desenlace d;
    d.nombre = "Eco";
    d.version = "1.0.0";

    struct Caso
    {
        Tipo tipo;
        const char* es;
        const char* en;
    };

    const Caso casos[] = {
        { Tipo::vuelto, "Eco vuelve a 1.0.0.", "Back to Eco 1.0.0." },
        { Tipo::guardadoAlterado, "La copia guardada de Eco 1.0.0 ha cambiado en el disco: no se ha usado y se ha quitado. No se ha cambiado nada.",
          "The kept copy of Eco 1.0.0 has changed on disk: it was not used and was removed. Nothing was changed." },
        { Tipo::sinAnterior, "Eco no tiene una versi\xc3\xb3n anterior a la que volver.", "Eco has no earlier version to go back to." },
        { Tipo::vueltaFallida, "No se pudo volver a Eco 1.0.0: HTTP 404: x", "Could not go back to Eco 1.0.0: HTTP 404: x" },
    };

    d.detalle = "HTTP 404: x";

    for (bool en : { false, true })
    {
        ingles = en;

        for (const auto& c : casos)
        {
            d.tipo = c.tipo;
            EXPECT_EQ (textos::desenlace (d), juce::String (juce::CharPointer_UTF8 (en ? c.en : c.es)));
            EXPECT_EQ (d.esError(), c.tipo != Tipo::vuelto);
        }
    }

    ingles = false;
}

//==============================================================================
using namespace prueba::ayudante;

// Going back killed at each of its steps in turn, each followed by the next
// start's repair: the plugin is wholly 1.0 or wholly 2.0, nothing of ours is
// left beside the bundles, and every folder in the store is a whole kept copy.
TEST_F (Volver, MuertoEnCadaPasoQuedaUnaVersionEntera)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());

    const auto viejo = plugin();
    const juce::StringArray volverOrden { "volver", "eco", s.vst3.getFullPathName(), s.aax.getFullPathName() };

    // The update is made here: only going back runs in the process that dies.
    const auto preparar = [&] {
        empezar();
        plataforma::CerrojoInstalacion cerrojo;
        EXPECT_TRUE (actualizar().wasOk());
    };

    preparar();
    const auto nuevo = plugin();
    const auto completa = ejecutar (volverOrden);
    ASSERT_EQ (completa.ultima(), "ok");
    ASSERT_EQ (plugin(), viejo);
    const auto total = completa.pasos();
    ASSERT_GE (total, 8) << completa.lineas.joinIntoString ("\n");

    juce::StringArray vistos;

    for (int n = 1; n <= total; ++n)
    {
        SCOPED_TRACE ("killed at step " + juce::String (n) + ": " + completa.lineas[n - 1]);
        preparar();

        const auto muerta = muertoEn (n, volverOrden);
        ASSERT_EQ (muerta.pasos(), n);

        // The next start's repair; a killed process's lock may be dropped a
        // moment after it ends (wine).
        EXPECT_TRUE (prueba::esperar ([&] {
            return repararAlEmpezar (s.vst3, s.aax, s.carpeta / "tmp", s.carpeta / "programa");
        }));

        const auto ahora = plugin();
        EXPECT_TRUE (ahora == viejo || ahora == nuevo) << ahora;
        vistos.addIfNotAlreadyThere (ahora == viejo ? "1.0" : "2.0");
        EXPECT_EQ (prueba::ocultosEn (s.vst3), "");
        EXPECT_EQ (prueba::ocultosEn (s.aax), "");
        EXPECT_EQ (sinSellar(), "") << "no half-kept copy";

        for (const auto& g : guardados())
            EXPECT_TRUE (guardadoIntacto (g)) << g.version;
    }

    vistos.sort (false);
    EXPECT_EQ (vistos.joinIntoString (","), "1.0,2.0") << "kills before and after the swap";
}

// No catalogue can make the manager go back by itself: a signed catalogue
// whose version is below the installed one, with an earlier version listed
// too, leaves what is installed as it is, and update all has nothing to do.
TEST_F (Volver, UnCatalogoFirmadoMasBajoNoCambiaNada)
{
    ASSERT_TRUE (actualizar().wasOk());
    const auto actualizado = plugin();

    const auto claves = s.carpeta / "claves";
    claves.createDirectory();
    juce::String publica;
    ASSERT_TRUE (publicar::claves (claves.getChildFile ("secreto"), publica).isEmpty());

    const auto zip = paquetes.getChildFile ("Eco-1.0.zip");
    const auto sha = plataforma::sha256 (zip);
    const auto bytes = juce::String (zip.getSize());
    const auto archivo = paquetes.getChildFile ("catalogo.json");
    prueba::escribir (archivo, R"({ "serie": 1, "caduca": "2099-01-01T00:00:00Z", "gestor": { "version": "0.0" }, "plugins": [
        { "id": "eco", "nombre": "Eco", "sistemas": { "Windows": { "version": "1.0", "archivo": "Eco-1.0.zip", "bundle": "Eco",
          "sha256": ")" + sha + R"(", "bytes": )" + bytes + R"(,
          "anteriores": [ { "version": "1.0", "archivo": "Eco-1.0.zip", "sha256": ")" + sha + R"(", "bytes": )" + bytes + R"( } ] } } } ] })");
    ASSERT_TRUE (publicar::firmar (archivo, claves.getChildFile ("secreto")).isEmpty());

    auto fuentes = sesion::Fuentes::delPrograma (archivo.getFullPathName());
    fuentes.claveCatalogo = publica;
    sesion::Sesion sesion (fuentes);
    prueba::Oido oido;
    sesion.ponerOyente (&oido);
    ASSERT_EQ (sesion.empezar(), sesion::Sesion::Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (sesion));
    ASSERT_EQ (oido.ultimo(), Tipo::comprobado);
    ASSERT_TRUE (sesion.catalogo().firmado);
    EXPECT_EQ (sesion.catalogo().plugins[0].versionInstalada, "2.0");

    EXPECT_EQ (sesion.actualizarTodo(), sesion::Sesion::Admision::nada);
    ASSERT_EQ (sesion.comprobar(), sesion::Sesion::Admision::empezado);
    ASSERT_TRUE (prueba::esperarLibre (sesion));
    EXPECT_EQ (plugin(), actualizado);
}

//==============================================================================
namespace
{
    // A bundle folder with its version in moduleinfo.json (VST3) or Info.plist (AAX).
    void bundlePublicado (const juce::File& carpeta, const juce::String& nombre, const juce::String& version)
    {
        const auto b = carpeta.getChildFile (nombre);

        if (nombre.endsWith (".aaxplugin"))
            prueba::escribir (b.getChildFile ("Contents/Info.plist"),
                              "<plist><dict><key>CFBundleShortVersionString</key><string>" + version + "</string></dict></plist>");
        else
            prueba::escribir (b.getChildFile ("Contents/Resources/moduleinfo.json"), "{ \"Version\": \"" + version + "\" }");

        prueba::escribir (b.getChildFile ("Contents/x86_64-win/" + nombre), "binario " + version);
    }
}

// The maker's tool fills in an earlier version's hash and size as it does the
// current one's, and checks them the same way (hash, size, the versions
// inside the bundles), besides that each lies below the current version.
TEST (Guardados, ElPublicadorLlenaYRevisaLasAnteriores)
{
    prueba::CarpetaTemporal t;
    const auto paquetes = t / "publicado";
    const auto catalogo = paquetes.getChildFile ("catalogo.json");
    const juce::Time ahora (2030, 0, 15, 12, 0, 0, 0, false);

    for (const juce::String v : { "1.0.0", "1.1.0" })
    {
        bundlePublicado (t / ("fuentes/" + v), "Eco.vst3", v);
        bundlePublicado (t / ("fuentes/" + v), "Eco.aaxplugin", v);
        ASSERT_TRUE (publicar::empaquetar (t / ("fuentes/" + v), paquetes.getChildFile ("Eco-" + v + ".zip")).isEmpty());
    }

    prueba::escribir (catalogo, R"({
      "gestor": { "version": "1.2.0", "sistemas": { "Windows": { "archivo": "" } } },
      "plugins": [
        { "id": "eco", "nombre": "Eco", "descripcion": { "es": "Retardo", "en": "Delay" }, "color": "#d7b579",
          "imagen": "", "gratis": false,
          "sistemas": { "Windows": { "version": "1.1.0", "archivo": "Eco-1.1.0.zip", "bundle": "Eco",
                                     "anteriores": [ { "version": "1.0.0", "archivo": "Eco-1.0.0.zip" } ] } } } ] })");
    ASSERT_EQ (publicar::completar (catalogo, paquetes, 30, ahora).joinIntoString ("\n"), "");

    const auto previa = [&] { return gestor::analizarCatalogo (catalogo.loadFileAsString())["plugins"][0]["sistemas"]["Windows"]["anteriores"][0]; };
    const auto zip = paquetes.getChildFile ("Eco-1.0.0.zip");
    EXPECT_EQ (previa()["sha256"].toString(), plataforma::sha256 (zip));
    EXPECT_EQ (static_cast<juce::int64> (previa()["bytes"]), zip.getSize());
    ASSERT_EQ (publicar::revisar (catalogo, paquetes, {}, ahora).joinIntoString ("\n"), "");

    juce::MemoryBlock bien;
    catalogo.loadFileAsData (bien);

    struct Caso
    {
        const char* clave;
        juce::var valor;
        const char* falta;
    };

    const Caso casos[] = {
        { "sha256", juce::String::repeatedString ("0", 64), "Eco-1.0.0.zip: its sha256 is " },
        { "bytes", 12, "Eco-1.0.0.zip: " },
        { "version", "1.0.5", "Eco-1.0.0.zip: Eco.vst3 says version 1.0.0, the catalogue 1.0.5" },
        { "version", "1.1.0", "anteriores[0]: \"version\" 1.1.0 is not below the current 1.1.0" },
        { "archivo", "Eco-0.9.zip", "anteriores[0]: no package \"Eco-0.9.zip\"" },
    };

    for (const auto& c : casos)
    {
        catalogo.replaceWithData (bien.getData(), bien.getSize());
        auto d = gestor::analizarCatalogo (catalogo.loadFileAsString());
        d["plugins"][0]["sistemas"]["Windows"]["anteriores"][0].getDynamicObject()->setProperty (c.clave, c.valor);
        prueba::escribir (catalogo, juce::JSON::toString (d));

        const auto faltas = publicar::revisar (catalogo, paquetes, {}, ahora).joinIntoString ("\n");
        EXPECT_TRUE (faltas.contains (c.falta)) << c.clave << ":\n" << faltas;
    }
}
