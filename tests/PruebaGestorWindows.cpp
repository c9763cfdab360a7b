// Built into the Windows tests only: the manager's own places, shortcuts and
// the trust check of a new program file.
#include "install/Colocacion.h"
#include "red/Mensajes.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

using namespace instalacion;

TEST (GestorWindows, Lugares)
{
    prueba::Entorno e;
    // Pointing the variable at another drive shows that the Start menu path follows the
    // environment and is not fixed to C:.
    e.poner ("ProgramData", "D:\\Datos");

    const auto programas = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    EXPECT_EQ (plataforma::copiaInstalada(), programas.getChildFile ("Vorquelindra\\Vorquelindra.exe"));
    EXPECT_EQ (plataforma::accesoMenuInicio().getFullPathName(),
               "D:\\Datos\\Microsoft\\Windows\\Start Menu\\Programs\\Vorquelindra.lnk");
    EXPECT_EQ (plataforma::accesoEscritorio(),
               juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getChildFile ("Vorquelindra.lnk"));
}

TEST (GestorWindows, ElAccesoLlevaAlPrograma)
{
    prueba::CarpetaTemporal t;
    const auto destino = t / "Program Files/Vorquelindra/Vorquelindra.exe";
    const auto acceso = t / "Programs/Vorquelindra.lnk";
    prueba::escribir (destino, "programa");
    // The shortcut's folder is made here, so the test does not depend on crearAcceso creating it.
    acceso.getParentDirectory().createDirectory();

    for (int vez = 0; vez < 2; ++vez)   // an existing link is replaced
    {
        ASSERT_TRUE (plataforma::crearAcceso (acceso, destino, "Vorquelindra"));
        // Reads the link back from disk; on the second pass this also shows that the replaced link
        // still resolves.
        EXPECT_EQ (acceso.getLinkedTarget(), destino);
    }
}

TEST (GestorWindows, ColocarEscribeLosAccesosEIniciaLaCopia)
{
    prueba::CarpetaTemporal t;
    // A helper program expected beside the test executable. It stands in for the manager because,
    // once started, it leaves a mark that the test can read.
    const auto anota = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("anota.exe");
    ASSERT_TRUE (anota.existsAsFile());

    LugaresGestor lugares;
    lugares.programa = t / "Downloads/Vorquelindra.exe";
    lugares.copiaInstalada = t / "Program Files/Vorquelindra/Vorquelindra.exe";
    lugares.accesoMenuInicio = t / "ProgramData/Microsoft/Windows/Start Menu/Programs/Vorquelindra.lnk";
    lugares.accesoEscritorio = t / "Desktop/Vorquelindra.lnk";
    lugares.carpetaActualizacion = t / "Temp/VorquelindraGestorNuevo";

    // The shortcut folders exist on every Windows system.
    for (const auto& f : { lugares.programa, lugares.accesoMenuInicio, lugares.accesoEscritorio })
        ASSERT_TRUE (f.getParentDirectory().createDirectory());

    ASSERT_TRUE (anota.copyFileTo (lugares.programa));

    // True means the copy was placed and started, so the caller has nothing more to do. The
    // Program Files folder was not created above: colocarGestor has to make it.
    ASSERT_TRUE (colocarGestor (lugares));

    const auto& copia = lugares.copiaInstalada;
    EXPECT_EQ (copia.getSize(), anota.getSize());

    // Both shortcuts must lead to the installed copy, not to the download, which the user may
    // delete.
    for (const auto& acceso : { lugares.accesoMenuInicio, lugares.accesoEscritorio })
        EXPECT_EQ (acceso.getLinkedTarget(), copia) << acceso.getFullPathName();

    // The installed copy is what was started.
    const auto marca = copia.getSiblingFile (copia.getFileName() + ".marca");
    // Waits for content and not just for the file, which can exist for a moment before its text is
    // written. The other process runs on its own, hence the wait.
    ASSERT_TRUE (prueba::esperar ([&] { return marca.getSize() > 0; }, 30000));
    // Windows paths ignore case, so the started program may report its own path with other
    // capitals.
    EXPECT_TRUE (marca.loadFileAsString().equalsIgnoreCase (copia.getFullPathName()));

    // Started from its installed place it carries on and writes nothing.
    auto enSuSitio = lugares;
    // With the running program and the installed copy at the same path there is nothing to place,
    // and the result is false.
    enSuSitio.programa = copia;
    // With the shortcut removed first, a second placing would show itself by bringing it back.
    lugares.accesoEscritorio.deleteFile();
    EXPECT_FALSE (colocarGestor (enSuSitio));
    EXPECT_FALSE (lugares.accesoEscritorio.exists());
}

TEST (GestorWindows, UnProgramaSinFirmarNoEsDeConfianza)
{
    // The running test program serves as a real executable that carries no signature.
    const auto esta = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    EXPECT_TRUE (plataforma::firmaAdjunta (esta).isEmpty());
    EXPECT_FALSE (plataforma::firmaValida (esta, {}, {}));
    // A file that does not exist gets the same answer as an unsigned one, not an error of its own.
    EXPECT_FALSE (plataforma::firmaValida (esta.getSiblingFile ("no-existe.exe"), {}, {}));
}

TEST (GestorWindows, UnGestorSinFirmarNoCambiaNada)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    const auto programa = s.carpeta / "Program Files/Vorquelindra/Vorquelindra.exe";
    // A short known text in place of the installed program, so any replacement shows when it is
    // read back.
    prueba::escribir (programa, "viejo");

    // Any unsigned program file: this test program itself.
    const auto esta = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::MemoryBlock nuevo;
    ASSERT_TRUE (esta.loadFileAsData (nuevo));

    juce::ZipFile::Builder constructor;
    // The stream keeps its own copy of the bytes and the builder takes ownership of the stream, so
    // neither is freed here. Level 0 stores the program uncompressed.
    constructor.addEntry (new juce::MemoryInputStream (nuevo, true), 0, "1.2/Vorquelindra.exe", juce::Time::getCurrentTime());
    juce::MemoryOutputStream zip;
    // The entry is only read and packed at this point, so the archive must be written before its
    // bytes are handed to the server.
    constructor.writeToStream (zip, nullptr);
    servidor.poner ("/descargas/Gestor.zip", prueba::Respuesta::datos (zip.getMemoryBlock()));

    // The package is intact and holds the program under the expected name, with no .sig entry and
    // an empty key. The update therefore gets as far as the signature check and is refused there.
    const auto r = actualizarGestor (servidor.direccion ("/descargas/"), "Gestor.zip",
                                     s.carpeta / "tmp/VorquelindraGestorNuevo", programa, {});

    EXPECT_EQ (r.getErrorMessage(), mensajes::firmaNoValida (programa));
    EXPECT_EQ (programa.loadFileAsString(), "viejo");
    // One entry means the old program is alone in its folder: no new copy, backup or partial file
    // was left beside it.
    EXPECT_EQ (programa.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}
