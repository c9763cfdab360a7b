#include "install/Colocacion.h"
#include "install/Mensajes.h"
#include "plataforma/Plataforma.h"
#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "Ayudas.h"
#include "Paquetes.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/mount.h>
#include <unistd.h>

using prueba::Respuesta;

namespace
{
    // A signing key pair made for the test; its public half is what the update
    // is told to trust.
    struct Claves
    {
        Claves()
        {
            // sodium_init returns 1 when the library is already initialised, as with the second
            // key pair a test makes, so only a negative result is a failure.
            if (sodium_init() < 0)
                ADD_FAILURE() << "libsodium";

            crypto_sign_keypair (publica, secreta);
            // Group size 0 writes the digits without spaces: 32 key bytes become 64 hex digits,
            // the form in which actualizarGestor receives the key.
            hex = juce::String::toHexString (publica, (int) sizeof (publica), 0);
        }

        // Makes a detached signature: the result holds only the signature bytes and not the signed
        // data, so it can be packed as a separate .sig entry.
        juce::MemoryBlock firmar (const juce::MemoryBlock& datos) const
        {
            juce::MemoryBlock firma (crypto_sign_BYTES);
            // The length output may be null because a detached Ed25519 signature has the fixed
            // size crypto_sign_BYTES, already allocated above.
            crypto_sign_detached (static_cast<unsigned char*> (firma.getData()), nullptr,
                                  static_cast<const unsigned char*> (datos.getData()), datos.getSize(), secreta);
            return firma;
        }

        unsigned char publica[crypto_sign_PUBLICKEYBYTES];
        unsigned char secreta[crypto_sign_SECRETKEYBYTES];
        juce::String hex;
    };

    juce::MemoryBlock bytes (const juce::String& texto)
    {
        // The byte count leaves out the terminating zero, so the block holds exactly the text.
        return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
    }

    juce::String leer (const juce::File& f)
    {
        return f.loadFileAsString();
    }

    bool ejecutable (const juce::File& f)
    {
        // Asks the system instead of reading mode bits. Even for root, X_OK fails on a regular
        // file with no execute bit set, so the check still means something when the tests run as
        // root to mount file systems.
        return ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
    }

    using EntradasBinarias = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

    // Builds a zip in memory with the entries in the given order. Nothing is checked here, so
    // tests can leave out the signature or pair a program with the wrong one.
    juce::MemoryBlock zip (const EntradasBinarias& entradas)
    {
        juce::ZipFile::Builder constructor;

        // The builder takes ownership of each stream, hence the bare new. The stream keeps its own
        // copy of the bytes (true), since they are read only later, in writeToStream.
        for (const auto& [ruta, datos] : entradas)
            constructor.addEntry (new juce::MemoryInputStream (datos, true), 6, ruta, juce::Time::getCurrentTime());

        juce::MemoryOutputStream salida;
        constructor.writeToStream (salida, nullptr);
        return salida.getMemoryBlock();
    }

    // A stand-in for a manager program: it writes the path it was started as
    // into marca. relleno makes it larger without changing what it does.
    juce::MemoryBlock programaQueAnota (const juce::File& marca, int relleno = 0)
    {
        juce::MemoryOutputStream texto;
        // For a script started through its #! line, $0 is the path it was started by. The marca
        // path stands in single quotes, so it may contain spaces but not an apostrophe.
        texto << "#!/bin/sh\necho \"$0\" > '" << marca.getFullPathName() << "'\nexit 0\n";

        // Each line is 2 + 61 + 1 = 64 bytes, so relleno is rounded up to a multiple of 64: 300000
        // gives 4688 lines, or 300032 bytes on top of the script. The padding is comments after
        // exit 0, so the shell does not run it.
        for (int i = 0; i < relleno; i += 64)
            texto << "# " << juce::String::repeatedString ("x", 61) << "\n";

        return texto.getMemoryBlock();
    }

    // A tmpfs of the given size on a fresh folder, for a program folder on
    // another file system than the update folder; unmounted afterwards.
    struct Montaje
    {
        Montaje (const juce::File& carpeta, const juce::String& tamano) : punto (carpeta)
        {
            // The mount point must exist before mount is called.
            punto.createDirectory();
            // Mounting needs privileges. A failure is only recorded in ok, and the tests then skip
            // themselves instead of failing.
            ok = ::mount ("tmpfs", punto.getFullPathName().toRawUTF8(), "tmpfs", 0,
                          ("size=" + tamano).toRawUTF8()) == 0;
        }

        ~Montaje()
        {
            // MNT_DETACH takes the mount out of the tree at once even if something still uses it,
            // such as a program just started from there. A Montaje local to a test goes before the
            // fixture's sandbox does.
            if (ok)
                ::umount2 (punto.getFullPathName().toRawUTF8(), MNT_DETACH);
        }

        juce::File punto;
        bool ok = false;
    };

    // The self-update against the loopback server, with a stand-in program
    // file and every place in a sandbox.
    struct GestorNuevo : public ::testing::Test
    {
        // Starts from an installed old program, an executable file holding "viejo", and a new one
        // that differs in content, so reading the file tells which of the two is in place. Neither
        // the .old file nor marca exists yet.
        GestorNuevo()
        {
            prueba::escribir (programa, "viejo");
            programa.setExecutePermission (true);
            nuevo = programaQueAnota (marca);
        }

        // The package as the maker publishes it: the program file and its
        // signature inside a folder named after the version.
        EntradasBinarias firmado (const juce::MemoryBlock& contenido) const
        {
            // The signature covers the program's bytes, not the zip, and its entry is the
            // program's name plus ".sig" in the same folder.
            return { { "Vorquelindra 1.2/LEEME.txt", bytes ("1.2") },
                     { "Vorquelindra 1.2/Vorquelindra", contenido },
                     { "Vorquelindra 1.2/Vorquelindra.sig", claves.firmar (contenido) } };
        }

        // Sets the answer for the one path that base plus "Gestor.zip" leads to. A test that
        // changes nuevo must call this afterwards, because the package is built from the bytes
        // passed in.
        void servir (const juce::MemoryBlock& paquete)
        {
            servidor.poner ("/descargas/Gestor.zip", Respuesta::datos (paquete));
        }

        // Runs the update as a correctly configured manager would, trusting the fixture's own key.
        // Tests that need another key call actualizarGestor directly.
        juce::Result actualizar (const juce::String& paquete = "Gestor.zip")
        {
            return actualizarGestor (base, paquete, actualizacion, programa, claves.hex);
        }

        // The program file's folder holds the old program file and nothing else.
        void sinCambios()
        {
            EXPECT_EQ (leer (programa), "viejo");
            EXPECT_TRUE (ejecutable (programa));
            // Exactly one entry means that no .old file and no half-copied new program remain
            // beside the old one.
            EXPECT_EQ (programa.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
            // marca would exist if the new program had been started.
            EXPECT_FALSE (marca.exists());
        }

        // The order of these members matters: base is initialised from servidor, and the files
        // from the sandbox's folder, so both must be declared first. Being first, the sandbox is
        // also destroyed last.
        prueba::Sandbox s;
        prueba::Servidor servidor;
        Claves claves;
        juce::String base { servidor.direccion ("/descargas/") };
        juce::File programa { s.carpeta / "Program Files/Vorquelindra/Vorquelindra" };
        juce::File viejo { s.carpeta / "Program Files/Vorquelindra/Vorquelindra.old" };
        juce::File actualizacion { s.carpeta / "tmp/VorquelindraGestorNuevo" };
        juce::File marca { s.carpeta / "marca" };
        juce::MemoryBlock nuevo;
    };
}

// The good path: the new bytes are in place and executable, the old program is kept as .old, and
// the new one is started from the program's usual path.
TEST_F (GestorNuevo, UnPaqueteFirmadoReemplazaElProgramaYLoInicia)
{
    servir (zip (firmado (nuevo)));
    // The leftover from an earlier update is a folder with a file in it, which a plain file delete
    // or rename could not clear. The update must still end with .old as a regular file holding the
    // old program.
    prueba::escribir (viejo.getChildFile ("resto"), "de otra vez");

    const auto r = actualizar();

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    juce::MemoryBlock puesto;
    programa.loadFileAsData (puesto);
    EXPECT_EQ (puesto, nuevo);
    EXPECT_TRUE (ejecutable (programa));
    EXPECT_TRUE (viejo.existsAsFile());
    EXPECT_EQ (leer (viejo), "viejo");
    EXPECT_TRUE (actualizacion.getChildFile ("Gestor.zip").existsAsFile()) << "the download stays until the next update";

    // Waits for content, not just existence: the shell creates marca by redirection before echo
    // writes to it.
    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty(); }));
    // trim removes the newline that echo adds.
    EXPECT_EQ (leer (marca).trim(), programa.getFullPathName());
}

// Runs packages that must be refused through the same update, checking both the exact message and
// that the installed program is untouched. The cases share one sandbox, so each relies on the one
// before having changed nothing.
TEST_F (GestorNuevo, LoQueNoSeDebeInstalarNoCambiaNada)
{
    Claves otras;
    // One extra byte is enough: a valid signature by the right key over these bytes must not pass
    // for nuevo.
    auto alterado = nuevo;
    alterado.append ("\n", 1);

    struct Caso
    {
        const char* nombre;
        // Called just before its own case runs, because the cases share one server path and each
        // sets its own answer there.
        std::function<void()> preparar;
        juce::String clave;
        juce::String esperado;
    };

    const auto direccion = base + "Gestor.zip";
    // Packs the genuine program but lets the caller choose the signer and the signed bytes, so
    // each half of the check can be made wrong separately.
    const auto zipFirmadoPor = [&] (const Claves& c, const juce::MemoryBlock& firmadoSobre)
    {
        return zip ({ { "1.2/Vorquelindra", nuevo }, { "1.2/Vorquelindra.sig", c.firmar (firmadoSobre) } });
    };

    // An empty key must refuse a correctly signed package instead of skipping the check. The
    // malformed key loses two digits, 64 down to 62, which is 31 bytes instead of 32. A package
    // without the program file is reported as such even though it carries a .sig.
    const std::vector<Caso> casos {
        { "unsigned", [&] { servir (zip ({ { "1.2/Vorquelindra", nuevo } })); }, claves.hex, mensajes::firmaNoValida (programa) },
        { "signed with another key", [&] { servir (zipFirmadoPor (otras, nuevo)); }, claves.hex, mensajes::firmaNoValida (programa) },
        { "signature of other bytes", [&] { servir (zipFirmadoPor (claves, alterado)); }, claves.hex, mensajes::firmaNoValida (programa) },
        { "no key to check against", [&] { servir (zip (firmado (nuevo))); }, {}, mensajes::firmaNoValida (programa) },
        { "malformed key", [&] { servir (zip (firmado (nuevo))); }, claves.hex.dropLastCharacters (2), mensajes::firmaNoValida (programa) },
        { "without the program file", [&] { servir (zip ({ { "1.2/Otro", nuevo }, { "1.2/Vorquelindra.sig", claves.firmar (nuevo) } })); },
          claves.hex, "Gestor.zip no trae Vorquelindra" },
        { "not a zip", [&] { servir (bytes ("<html>no</html>")); }, claves.hex, mensajes::zipDanado (actualizacion.getChildFile ("Gestor.zip")) },
        { "404", [&] { servidor.poner ("/descargas/Gestor.zip", Respuesta::texto ("no", 404)); }, claves.hex, "HTTP 404: " + direccion },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        caso.preparar();

        const auto r = actualizarGestor (base, "Gestor.zip", actualizacion, programa, caso.clave);

        EXPECT_TRUE (r.failed());
        EXPECT_EQ (r.getErrorMessage(), caso.esperado);
        sinCambios();
    }

    // Pins the opening words of the message itself, since the table compares it only with what the
    // same function returns. The bytes c3 a1 are the UTF-8 form of á.
    EXPECT_TRUE (mensajes::firmaNoValida (programa).startsWith (utf8 ("Firma no v\xc3\xa1" "lida en el gestor nuevo: ")));
    EXPECT_TRUE (juce::String ("Gestor.zip no trae Vorquelindra").contains (" no trae "));
}

TEST_F (GestorNuevo, UnNombreDePaqueteQueNoEsUnArchivoSeRechazaAntesDeTocarNada)
{
    servir (zip (firmado (nuevo)));
    // A witness file: if it survives, the name was refused before the update folder was emptied.
    prueba::escribir (actualizacion.getChildFile ("anterior.zip"), "de la vez anterior");

    // Covers climbing out of the folder, a subfolder, an empty name, the parent folder itself and
    // a leading tilde, which JUCE expands to a home folder on Linux.
    for (const juce::String nombre : { "../Gestor.zip", "descargas/Gestor.zip", "", "..", "~Gestor.zip" })
    {
        SCOPED_TRACE (nombre);
        const auto r = actualizar (nombre);

        EXPECT_EQ (r.getErrorMessage(), mensajes::nombreNoValido (nombre));
        EXPECT_TRUE (actualizacion.getChildFile ("anterior.zip").existsAsFile()) << "the update folder was emptied";
        sinCambios();
    }

    // The package is there to be served, so a count of zero shows that no name led to its
    // download.
    EXPECT_EQ (servidor.peticiones ("/descargas/Gestor.zip"), 0);
}

TEST_F (GestorNuevo, SiElProgramaNoSePuedeApartarNadaCambia)
{
    servir (zip (firmado (nuevo)));
    // juce::Result has no default constructor, so it starts as ok. If the update did not report a
    // failure, the message comparison below would fail on the empty text.
    juce::Result r = juce::Result::ok();

    {
        // An immutable folder refuses renames and new entries even to root, which plain
        // permissions would not. The inner block ends the object's life before the folder is
        // checked.
        prueba::Inmutable fija (programa.getParentDirectory());

        if (! fija.ok)
            GTEST_SKIP() << "this file system cannot mark folders immutable";

        r = actualizar();
    }

    EXPECT_EQ (r.getErrorMessage(), "No se puede apartar " + programa.getFullPathName());
    sinCambios();
}

// The update folder stays on the sandbox's file system while the program's folder is a separate
// tmpfs. A rename cannot cross file systems, so the new program has to be copied, and both its
// size and its execute permission must survive that.
TEST_F (GestorNuevo, EnOtroSistemaDeArchivosElProgramaNuevoLlegaEnteroYEjecutable)
{
    Montaje montaje (s.carpeta / "Program Files", "4m");

    if (! montaje.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    // The mount hides the program the fixture wrote, so it is written again on the new file
    // system.
    prueba::escribir (programa, "viejo");
    // Padded so that a copy cut short would show in the size comparison.
    nuevo = programaQueAnota (marca, 300000);
    servir (zip (firmado (nuevo)));

    const auto r = actualizar();

    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (programa.getSize(), (juce::int64) nuevo.getSize());
    EXPECT_TRUE (ejecutable (programa));
    EXPECT_EQ (leer (viejo), "viejo");
    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty(); }));
}

TEST_F (GestorNuevo, UnaCopiaCortadaPorElDiscoLlenoDevuelveElProgramaViejo)
{
    // The program's folder has room for the old program only: the new one,
    // coming from another file system, is copied and cut short.
    Montaje montaje (s.carpeta / "Program Files", "256k");

    if (! montaje.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    prueba::escribir (programa, "viejo");
    // Unlike in the test above, the old program is what remains here, and sinCambios requires it
    // to be executable.
    programa.setExecutePermission (true);
    // 600000 bytes of padding cannot fit in 256k, which is 262144 bytes, while the few bytes of
    // the old program do.
    nuevo = programaQueAnota (marca, 600000);
    servir (zip (firmado (nuevo)));

    const auto r = actualizar();

    EXPECT_EQ (r.getErrorMessage(), "No se puede colocar el gestor nuevo en " + programa.getFullPathName());
    // The partial copy must be gone and the old program back under its own name, since sinCambios
    // accepts a single entry in the folder.
    sinCambios();
}

//==============================================================================
namespace
{
    // Self-placement with every place in a sandbox; the program file is a
    // stand-in that records the path it was started as.
    struct Colocacion : public ::testing::Test
    {
        Colocacion()
        {
            lugares.programa = s.carpeta / "Descargas/Vorquelindra";
            // Spaces, parentheses and an apostrophe in the path make a quoting mistake show up,
            // both in the launchers and when the copy is started.
            lugares.copiaInstalada = s.carpeta / "Program Files (x86)/Vorquelindra's/Vorquelindra";
            lugares.accesoMenuInicio = s.carpeta / "share/applications/Vorquelindra.desktop";
            lugares.accesoEscritorio = s.carpeta / "home/Desktop/Vorquelindra.desktop";
            lugares.carpetaActualizacion = s.carpeta / "tmp/VorquelindraGestorNuevo";

            // The folder has to exist before replaceWithData can write into it.
            lugares.programa.getParentDirectory().createDirectory();
            // The two calls build identical scripts, so the pointer from one and the size from the
            // other agree. Both temporaries live until the end of the statement.
            lugares.programa.replaceWithData (programaQueAnota (marca).getData(), programaQueAnota (marca).getSize());
            lugares.programa.setExecutePermission (true);
        }

        // True only when neither launcher exists, so a single one left behind counts as a failure.
        bool sinAccesos() const
        {
            return ! lugares.accesoMenuInicio.exists() && ! lugares.accesoEscritorio.exists();
        }

        prueba::Sandbox s;
        juce::File marca { s.carpeta / "marca" };
        LugaresGestor lugares;
    };
}

// A true result goes with an installed copy that has been started. In the tests where
// colocarGestor returns false, no copy takes over and the launchers must not appear.
TEST_F (Colocacion, CopiaCreaLosAccesosEIniciaLaCopia)
{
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
        // The path stands in double quotes because it contains spaces; its apostrophe and
        // parentheses need no escape inside them.
        EXPECT_TRUE (lineas.contains ("Exec=\"" + copia.getFullPathName() + "\""));
        EXPECT_TRUE (ejecutable (acceso)) << "desktops start only executable launchers";
    }

    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty(); }));
    EXPECT_EQ (leer (marca).trim(), copia.getFullPathName()) << "the installed copy is what runs";
}

TEST_F (Colocacion, DesdeSuSitioSigue)
{
    const auto enSuSitio = lugares.copiaInstalada.getFullPathName();

    // The upper-case spelling must also count as the installed place, although File comparison on
    // Linux heeds case. Otherwise a program started under another spelling would try to install
    // itself over its own file.
    for (const auto& ruta : { enSuSitio, enSuSitio.toUpperCase() })
    {
        SCOPED_TRACE (ruta);
        auto aqui = lugares;
        // Only the running program's path changes; copiaInstalada keeps its original spelling.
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

    EXPECT_FALSE (colocarGestor (lugares));
    // The folder in the way must still be there: a failed placement does not clear it.
    EXPECT_TRUE (lugares.copiaInstalada.isDirectory());
    EXPECT_TRUE (sinAccesos());
}

TEST_F (Colocacion, UnaCopiaCortadaPorElDiscoLlenoNoSeInicia)
{
    // Only the destination is on the small tmpfs. The program lies under Descargas, outside the
    // mount, so it can be written whole.
    Montaje montaje (s.carpeta / "Program Files (x86)", "128k");

    if (! montaje.ok)
        GTEST_SKIP() << "no tmpfs can be mounted here";

    // 400000 bytes of padding against 128k, which is 131072 bytes, cuts the copy short.
    const auto grande = programaQueAnota (marca, 400000);
    lugares.programa.replaceWithData (grande.getData(), grande.getSize());

    EXPECT_FALSE (colocarGestor (lugares));
    EXPECT_TRUE (sinAccesos());
}

TEST (LugaresGestor, LosDelSistemaSiguenAlEntorno)
{
    // A null programas or datos means that the variable is unset, which is not the same as empty.
    struct Caso { const char* programas; const char* datos; const char* copia; const char* menu; };

    // With "/sb/share:/usr/share" the first entry is used. With the list unset, the menu folder
    // falls back to /usr/local/share. "relativa:/x" gives that same fallback, not /x: a relative
    // first entry drops the list instead of passing on to the next one.
    for (const auto& c : { Caso { "/sb/Program Files", "/sb/share:/usr/share", "/sb/Program Files/Vorquelindra/Vorquelindra", "/sb/share/applications/Vorquelindra.desktop" },
                           Caso { nullptr, nullptr, "/opt/Vorquelindra/Vorquelindra", "/usr/local/share/applications/Vorquelindra.desktop" },
                           Caso { nullptr, "relativa:/x", "/opt/Vorquelindra/Vorquelindra", "/usr/local/share/applications/Vorquelindra.desktop" } })
    {
        SCOPED_TRACE (c.copia);
        prueba::Sandbox s;
        s.entorno.poner ("HOME", "/sb/home");

        if (c.programas != nullptr) s.entorno.poner ("ProgramFiles", c.programas); else s.entorno.quitar ("ProgramFiles");
        if (c.datos != nullptr)     s.entorno.poner ("XDG_DATA_DIRS", c.datos);    else s.entorno.quitar ("XDG_DATA_DIRS");

        const auto l = LugaresGestor::delSistema();
        EXPECT_EQ (l.programa, juce::File::getSpecialLocation (juce::File::currentExecutableFile));
        EXPECT_EQ (l.copiaInstalada.getFullPathName(), c.copia);
        EXPECT_EQ (l.accesoMenuInicio.getFullPathName(), c.menu);
        // The expected desktop is looked up under the same environment, so this checks that the
        // launcher follows the system's answer, not one fixed path.
        EXPECT_EQ (l.accesoEscritorio, juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Vorquelindra.desktop"));
        EXPECT_EQ (l.carpetaActualizacion, (s.carpeta / "tmp/VorquelindraGestorNuevo"));
    }
}

TEST (AccesoEscritorio, LasRutasRarasLleganEnterasAlExec)
{
    prueba::CarpetaTemporal t;
    const auto acceso = t / "Vorquelindra.desktop";
    // Holds the characters that are special in an Exec line: space, double quote, dollar,
    // backquote, backslash and percent. No file needs to exist at this path, since only its text
    // goes into the launcher.
    const juce::File destino ("/opt/a b/\"c\" $d `e` \\f 100%/Vorquelindra");

    ASSERT_TRUE (plataforma::crearAcceso (acceso, destino, "Vorquelindra"));

    juce::StringArray lineas;
    lineas.addLines (leer (acceso));
    // Two layers of escaping add up. Quoting for Exec puts a backslash before a double quote,
    // dollar, backquote or backslash, and the desktop file's string rules then double every
    // backslash. So \f becomes \\f and then \\\\f, while $d ends as \\$d. A percent sign is
    // doubled because a single one starts a field code.
    EXPECT_TRUE (lineas.contains (R"(Exec="/opt/a b/\\"c\\" \\$d \\`e\\` \\\\f 100%%/Vorquelindra")")) << lineas.joinIntoString ("\n");
}

//==============================================================================
namespace
{
    // archivo must match the name servir answers for, because the download address is base plus
    // this name. The empty plugin list leaves the manager as the only thing on offer.
    const char* catalogoConGestor = R"({
      "gestor": { "version": "1.2", "sistemas": { "Windows": { "archivo": "Gestor.zip" } } },
      "plugins": [] })";

    // The new-manager button of a window whose catalogue offers manager 1.2.
    struct BotonGestorNuevo : public GestorNuevo
    {
        BotonGestorNuevo()
        {
            // Set before a window is built, since the click test expects the status text in
            // English.
            s.idioma ("en_US.UTF-8");
            prueba::escribir (catalogo, catalogoConGestor);
        }

        // ingles outlives the fixture, and other tests here compare Spanish messages, so it must
        // not stay true.
        ~BotonGestorNuevo() override { ingles = false; }

        // A window that takes the manager from the test server and replaces the
        // stand-in program, ready for a click.
        std::unique_ptr<Ventana> ventana()
        {
            // The constructor fills these fields with the build's own address and key and the real
            // running program. They must be replaced before any click, or the update would go for
            // the test program itself.
            auto v = std::make_unique<Ventana> (catalogo.getFullPathName());
            v->baseGestor = base;
            v->claveGestor = claves.hex;
            v->lugaresGestor.programa = programa;
            v->lugaresGestor.carpetaActualizacion = actualizacion;

            // Waits for the window's own thread to finish and the button to be enabled, so that
            // the click is not lost on a disabled button.
            const bool lista = prueba::esperar ([&] { return ! v->isThreadRunning() && v->botonGestorNuevo.isEnabled(); });
            // EXPECT instead of ASSERT, because ASSERT returns without a value and does not
            // compile in a function that returns one.
            EXPECT_TRUE (lista);
            EXPECT_TRUE (v->botonGestorNuevo.isVisible());
            return v;
        }

        juce::File catalogo { s.carpeta / "demo/catalogo.json" };
    };
}

// A catalogue given on the command line moves the base for ordinary downloads to its own folder,
// but must not redirect the manager: its address and signing key stay those built in. This test is
// also the one that the Sobrante test runs in a child process.
TEST_F (BotonGestorNuevo, LaBaseEsSiempreLaDeLaCompilacion)
{
    Ventana v (catalogo.getFullPathName());

    EXPECT_EQ (v.baseDescargas, catalogo.getParentDirectory().getFullPathName());
    EXPECT_EQ (v.baseGestor, juce::String (configuracion::baseDescargas));
    EXPECT_EQ (v.claveGestor, juce::String (configuracion::clavePublica));
    EXPECT_EQ (v.lugaresGestor.programa, juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    // Lets the thread finish before the window is destroyed at the end of the test.
    EXPECT_TRUE (prueba::esperar ([&] { return ! v.isThreadRunning(); }));
}

TEST_F (BotonGestorNuevo, UnClicReemplazaElGestor)
{
    servir (zip (firmado (nuevo)));
    auto v = ventana();

    // triggerClick only posts the click, so nothing has happened yet when it returns; hence the
    // wait below.
    v->botonGestorNuevo.triggerClick();

    // Both conditions are needed: marca is written by the started program, which runs
    // independently of the window's thread.
    ASSERT_TRUE (prueba::esperar ([&] { return leer (marca).isNotEmpty() && ! v->isThreadRunning(); }));
    EXPECT_EQ (leer (marca).trim(), programa.getFullPathName());
    EXPECT_EQ (leer (viejo), "viejo");
    // Waits for the status separately, because it may be shown after the thread has ended.
    EXPECT_TRUE (prueba::esperar ([&] { return v->estado == textos::descargandoGestor(); }));
    EXPECT_EQ (v->estado, utf8 ("Downloading the new manager\xe2\x80\xa6"));
    EXPECT_FALSE (v->estadoError);
}

TEST_F (BotonGestorNuevo, UnFalloSeMuestraEnRojo)
{
    servidor.poner ("/descargas/Gestor.zip", Respuesta::texto ("no", 404));
    auto v = ventana();
    ingles = false;

    v->botonGestorNuevo.triggerClick();

    ASSERT_TRUE (prueba::esperar ([&] { return v->estadoError && ! v->isThreadRunning(); }));
    EXPECT_EQ (v->estado, "HTTP 404: " + base + "Gestor.zip");
    // The button may be enabled again slightly after the thread stops, so either moment is
    // accepted. It has to come back so that the user can retry.
    EXPECT_TRUE (v->botonGestorNuevo.isEnabled() || prueba::esperar ([&] { return v->botonGestorNuevo.isEnabled(); }));
    sinCambios();
}

//==============================================================================
// The running program's ".old" leftover goes when the window is built: a copy
// of this test program, with a leftover beside it, builds one window.
TEST (Sobrante, SeBorraAlConstruirLaVentana)
{
    prueba::CarpetaTemporal t;
    const auto esta = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    // The leftover's name comes from the running executable's path, bin/pruebas giving
    // bin/pruebas.old, so a copy keeps the check away from the real test program's folder.
    const auto copia = t / "bin/pruebas";
    const auto sobrante = t / "bin/pruebas.old";

    copia.getParentDirectory().createDirectory();
    ASSERT_TRUE (esta.copyFileTo (copia));
    copia.setExecutePermission (true);
    // The leftover is a folder with a file inside, so removing it has to work recursively.
    prueba::escribir (sobrante.getChildFile ("resto"), "de la vez anterior");

    juce::ChildProcess proceso;
    ASSERT_TRUE (proceso.start (juce::StringArray { copia.getFullPathName(), "--gtest_filter=BotonGestorNuevo.LaBaseEsSiempreLaDeLaCompilacion" }));
    // Reads until the child closes its output, so a full pipe cannot block it and its exit code is
    // ready afterwards.
    const auto salida = proceso.readAllProcessOutput();

    EXPECT_EQ (proceso.getExitCode(), 0u) << salida;
    // The exit code alone is not enough: a filter that matches no test can also end with 0, and
    // the leftover check would then say nothing about the window.
    EXPECT_TRUE (salida.contains ("[  PASSED  ] 1 test")) << salida;
    EXPECT_FALSE (sobrante.exists());
}
