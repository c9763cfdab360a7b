// The install lock: one for the whole machine, that no other account can
// make, replace, open or hold (Linux: a private file; Windows: a mutex of the
// global namespace).
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include "Ayudante.h"
#include <gtest/gtest.h>
#include <thread>

// Taken again by the process that holds it, on its own thread or another, the
// lock is refused as held, the same on both systems.
TEST (CerrojoComun, DosVecesEnUnProcesoSeRehusa)
{
    prueba::Sandbox s;
    plataforma::CerrojoInstalacion primero;
    ASSERT_TRUE (primero.tomado());

    {
        plataforma::CerrojoInstalacion segundo;
        EXPECT_FALSE (segundo.tomado());
        EXPECT_FALSE (segundo.imposible()) << "held, not broken";
    }

    bool enOtroHilo = true;
    std::thread ([&] { plataforma::CerrojoInstalacion otro; enOtroHilo = otro.tomado(); }).join();
    EXPECT_FALSE (enOtroHilo);
    EXPECT_TRUE (primero.tomado()) << "refusing the second leaves the first held";
}

#if JUCE_WINDOWS
 #include <windows.h>

// The mutex lives in the global namespace, seen by every session and account;
// a plain or session-local one of the same name would keep out only this session.
TEST (CerrojoComun, EsElMutexGlobal)
{
    plataforma::CerrojoInstalacion cerrojo;
    ASSERT_TRUE (cerrojo.tomado());
    EXPECT_EQ (plataforma::lugarDelCerrojo(), "Global\\VorquelindraInstalacion");

    auto* global = OpenMutexW (SYNCHRONIZE, FALSE, L"Global\\VorquelindraInstalacion");
    EXPECT_NE (global, nullptr);
    if (global != nullptr)
        CloseHandle (global);

    for (const auto* otro : { L"Local\\VorquelindraInstalacion", L"VorquelindraInstalacion" })
    {
        auto* h = OpenMutexW (SYNCHRONIZE, FALSE, otro);
        EXPECT_EQ (h, nullptr);
        if (h != nullptr)
            CloseHandle (h);
    }
}
#else
 #include <sys/stat.h>
 #include <unistd.h>

using namespace prueba::ayudante;

namespace
{
    constexpr uid_t nadie = 65534;

    struct Cerrojo : public ::testing::Test
    {
        prueba::Sandbox s;
        juce::File carpeta { plataforma::carpetaDatosProgramas().getChildFile ("Vorquelindra") };
        juce::File archivo { carpeta.getChildFile ("instalacion.lock") };

        static bool esRoot() { return ::geteuid() == 0; }

        static mode_t modo (const juce::File& f)
        {
            struct stat st {};
            ::lstat (f.getFullPathName().toRawUTF8(), &st);
            return st.st_mode & 07777;
        }

        // The text of a plain file (a pipe would block the reader).
        static juce::String textoSiEsArchivo (const juce::File& f)
        {
            struct stat st {};
            return ::lstat (f.getFullPathName().toRawUTF8(), &st) == 0 && S_ISREG (st.st_mode) ? f.loadFileAsString() : juce::String();
        }

        static bool deNadie (const juce::File& f)
        {
            return ::lchown (f.getFullPathName().toRawUTF8(), nadie, nadie) == 0;
        }
    };

    // The helper run as another account, for as long as it takes.
    Salida ejecutarComoNadie (const juce::StringArray& args)
    {
        return ejecutar (args, { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--" });
    }
}

TEST_F (Cerrojo, Privado)
{
    {
        plataforma::CerrojoInstalacion primero;
        ASSERT_TRUE (primero.tomado());
        EXPECT_EQ (modo (archivo), 0600u) << "no other account may open it";
        EXPECT_EQ (modo (carpeta) & 022u, 0u) << "nor make a file in its folder";
    }

    plataforma::CerrojoInstalacion otraVez;
    EXPECT_TRUE (otraVez.tomado());
}

// Whatever another account (or an attacker with a shared folder) put at the
// lock's place, the lock is never taken there, nothing is made, truncated or
// followed, and the refusal comes at once.
TEST_F (Cerrojo, LoQueNoEsNuestroNoSeUsa)
{
    const auto objetivo = s.carpeta / "objetivo";

    struct Caso
    {
        const char* que;
        std::function<bool()> preparar;   // false: cannot be made here
    };

    const Caso casos[] = {
        { "a link at the lock's place", [&] { carpeta.createDirectory(); return objetivo.getFullPathName().isNotEmpty()
                                                  && ::symlink (objetivo.getFullPathName().toRawUTF8(), archivo.getFullPathName().toRawUTF8()) == 0; } },
        { "a link in place of the folder", [&] { carpeta.getParentDirectory().createDirectory(); objetivo.createDirectory();
                                                 return ::symlink (objetivo.getFullPathName().toRawUTF8(), carpeta.getFullPathName().toRawUTF8()) == 0; } },
        { "a pipe at the lock's place", [&] { carpeta.createDirectory(); return ::mkfifo (archivo.getFullPathName().toRawUTF8(), 0666) == 0; } },
        { "a folder others can write", [&] { carpeta.createDirectory(); return ::chmod (carpeta.getFullPathName().toRawUTF8(), 0777) == 0; } },
        { "a lock file of another account", [&] { carpeta.createDirectory(); prueba::escribir (archivo, "theirs");
                                                   return esRoot() && deNadie (archivo); } },
        { "a folder of another account", [&] { carpeta.createDirectory(); return esRoot() && deNadie (carpeta); } },
    };

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.que);
        (s.carpeta / "ProgramData").deleteRecursively();
        objetivo.deleteRecursively();

        if (! c.preparar())
        {
            std::cout << "skipped: " << c.que << " (needs root)\n";
            continue;
        }

        const auto antes = textoSiEsArchivo (archivo);
        const auto inicio = juce::Time::getMillisecondCounter();
        plataforma::CerrojoInstalacion cerrojo;

        EXPECT_FALSE (cerrojo.tomado());
        EXPECT_TRUE (cerrojo.imposible());
        EXPECT_LT (juce::Time::getMillisecondCounter() - inicio, 5000u) << "it never waits";
        EXPECT_FALSE (objetivo.existsAsFile()) << "nothing made through a link";
        EXPECT_FALSE (objetivo.getChildFile ("instalacion.lock").exists()) << "nothing made through a link";

        EXPECT_EQ (textoSiEsArchivo (archivo), antes) << "nothing truncated";
    }
}

// An earlier version made the lock file readable by all, and any account
// could hold it through a read-only open: the mode is narrowed.
TEST_F (Cerrojo, UnCerrojoAntiguoSeCierraALosDemas)
{
    carpeta.createDirectory();
    prueba::escribir (archivo, "");
    ASSERT_EQ (::chmod (archivo.getFullPathName().toRawUTF8(), 0644), 0);

    plataforma::CerrojoInstalacion cerrojo;
    EXPECT_TRUE (cerrojo.tomado());
    EXPECT_EQ (modo (archivo), 0600u);
}

// Two accounts on one machine, whatever the shared data folder lets them do:
// while one installs, the other is refused, and neither can hold the other off.
TEST_F (Cerrojo, DosCuentasNoInstalanALaVez)
{
    if (! esRoot() || ! juce::File ("/usr/bin/setpriv").existsAsFile())
        GTEST_SKIP() << "needs root and setpriv to act as another account";

    // A data folder every account can write, and a sandbox the other can read.
    const auto datos = s.carpeta / "ProgramData";
    datos.createDirectory();
    ASSERT_EQ (::chmod (datos.getFullPathName().toRawUTF8(), 01777), 0);
    ASSERT_EQ (::chmod (s.carpeta.raiz.getFullPathName().toRawUTF8(), 0755), 0);
    const auto vst3 = s.vst3.getFullPathName(), aax = s.aax.getFullPathName();

    {
        plataforma::CerrojoInstalacion mio;
        ASSERT_TRUE (mio.tomado());

        const auto otra = ejecutarComoNadie ({ "recuperar", vst3, aax });
        EXPECT_EQ (otra.ultima(), "ocupado") << otra.lineas.joinIntoString ("\n");
    }

    // Free now, but the folder and file are not that account's: still refused.
    const auto otra = ejecutarComoNadie ({ "instalar", "/nada", "x.zip", "x", vst3, aax });
    EXPECT_EQ (otra.ultima(), "sin cerrojo") << otra.lineas.joinIntoString ("\n");

    // And the other account, first to make the folder, cannot hold this one
    // off by holding a lock this account would use: it is refused instead.
    carpeta.deleteRecursively();
    EXPECT_EQ (ejecutarComoNadie ({ "recuperar", vst3, aax }).ultima(), "ok");
    plataforma::CerrojoInstalacion mio;
    EXPECT_FALSE (mio.tomado());
    EXPECT_TRUE (mio.imposible());
}
#endif
