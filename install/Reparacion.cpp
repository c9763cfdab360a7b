/*
 * Under the install lock, rolls interrupted bundle changes forward or back, clears working folders
 * and deletes the program file a self-update set aside.
 */
#include "install/Reparacion.h"
#include "install/Instalacion.h"
#include "install/Reemplazo.h"
#include "plataforma/Plataforma.h"

namespace instalacion
{
    juce::File programaApartado (const juce::File& programa)
    {
        return programa.getSiblingFile (programa.getFileName() + ".old");
    }

    bool repararAlEmpezar (const juce::File& carpetaVST3, const juce::File& carpetaAAX,
                           const juce::File& temporal, const juce::File& programa)
    {
        plataforma::CerrojoInstalacion cerrojo;

        // The lock is held until the return, as recuperarInstalacion has to run under it.
        if (! cerrojo.tomado())
            return false;

        recuperarInstalacion (carpetaVST3, carpetaAAX);
        borrarCarpetasDeTrabajo (temporal);

        if (const auto apartado = programaApartado (programa); apartado.existsAsFile() && ! apartado.isSymbolicLink())
            apartado.deleteFile();

        return true;
    }
}
