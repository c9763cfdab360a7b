#include "install/Colocacion.h"
#include "red/Descarga.h"
#include "red/Mensajes.h"
#include "install/Paquete.h"
#include "install/Suma.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"

LugaresGestor LugaresGestor::delSistema()
{
    LugaresGestor l;
    l.programa = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    l.copiaInstalada = plataforma::copiaInstalada();
    l.accesoMenuInicio = plataforma::accesoMenuInicio();
    l.accesoEscritorio = plataforma::accesoEscritorio();
    l.carpetaActualizacion = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("VorquelindraGestorNuevo");
    return l;
}

bool colocarGestor (const LugaresGestor& lugares)
{
    const auto& programa = lugares.programa;
    const auto& copia = lugares.copiaInstalada;

    if (programa.getFullPathName().equalsIgnoreCase (copia.getFullPathName()))
        return false;

    copia.getParentDirectory().createDirectory();

    // The copy can report success with a short file (a full disk); a broken
    // installed copy must not be started in place of a working one.
    if (! programa.copyFileTo (copia)
        || copia.getSize() != programa.getSize()
        || ! plataforma::hacerEjecutable (copia))
        return false;

    plataforma::crearAcceso (lugares.accesoMenuInicio, copia, "Vorquelindra");
    plataforma::crearAcceso (lugares.accesoEscritorio, copia, "Vorquelindra");

    return plataforma::iniciar (copia);
}

namespace
{
    // The first file in the unpacked package named like the program file,
    // letter case aside, at any depth: a folder of that name (as in
    // Vorquelindra/Vorquelindra) is never taken for it.
    juce::File buscarPrograma (const juce::File& carpeta, const juce::String& nombre)
    {
        for (const auto& elemento : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFiles))
            if (elemento.getFile().getFileName().equalsIgnoreCase (nombre))
                return elemento.getFile();

        return {};
    }
}

juce::Result actualizarGestor (const juce::String& base,
                               const juce::String& nombrePaquete,
                               const juce::File& carpetaActualizacion,
                               const juce::File& programa,
                               const juce::String& clavePublica,
                               const juce::String& sha256)
{
    // The name comes from the network and is joined to a folder and an address:
    // refuse it before anything is deleted or written.
    if (! gestor::esNombreSimple (nombrePaquete))
        return juce::Result::fail (mensajes::nombreNoValido (nombrePaquete));

    carpetaActualizacion.deleteRecursively();
    carpetaActualizacion.createDirectory();

    const auto zip = carpetaActualizacion.getChildFile (nombrePaquete);

    if (auto r = descargar (juce::URL (base + nombrePaquete), zip, {}, nullptr, red::limitesPaquete (0)); r.failed())
        return r;

    if (auto r = comprobarSuma (zip, sha256, nombrePaquete); r.failed())
        return r;

    const auto carpetaNueva = carpetaActualizacion.getChildFile ("nuevo");

    if (auto r = descomprimirPaquete (zip, carpetaNueva); r.failed())
        return r;

    const auto nuevo = buscarPrograma (carpetaNueva, programa.getFileName());

    if (nuevo == juce::File())
        return juce::Result::fail (mensajes::noTrae (nombrePaquete, programa));

    const auto firma = plataforma::firmaAdjunta (nuevo);

    if (! plataforma::firmaValida (nuevo, firma, clavePublica))
        return juce::Result::fail (mensajes::firmaNoValida (programa));

    const auto tamano = nuevo.getSize();
    const auto apartado = programa.getSiblingFile (programa.getFileName() + ".old");

    if (apartado.exists())
        apartado.deleteRecursively();

    if (! programa.moveFileTo (apartado))
        return juce::Result::fail (mensajes::noSePuedeApartar (programa));

    // Across file systems the move is a copy that can report success with a
    // short file: the old program is given up only for the whole, signed one.
    const bool colocado = nuevo.moveFileTo (programa)
                       && programa.existsAsFile()
                       && programa.getSize() == tamano
                       && plataforma::hacerEjecutable (programa)
                       && plataforma::firmaValida (programa, firma, clavePublica);

    if (! colocado)
    {
        apartado.moveFileTo (programa);
        return juce::Result::fail (mensajes::noSePuedeColocarGestor (programa));
    }

    plataforma::iniciar (programa);
    return juce::Result::ok();
}
