#pragma once

#include "red/Motivo.h"
#include "gestor/Carpetas.h"
#include "gestor/Catalogo.h"
#include "install/Bloqueo.h"
#include "install/Paquete.h"
#include "plataforma/Plataforma.h"
#include "red/Red.h"
#include <functional>

namespace instalacion
{
    // What an install did.
    struct ResultadoInstalacion
    {
        // The first failure, which ends the job; ok when every plugin tried is in place.
        red::Resultado resultado = juce::Result::ok();

        // Plugins left as they were, untouched and not downloaded, because a
        // running program holds a file of one of their installed bundles.
        juce::Array<Bloqueo> retenidos;

        // The first entry of the list refused before anything was fetched (a
        // name that is not a plain file name, a signed catalogue's entry
        // without its package's checksum and size); update all installs the others.
        red::Resultado rechazo = juce::Result::ok();

        // Plugins whose bundles were put in place.
        int instalados = 0;

        // Formats taken away because the new package no longer has them.
        juce::Array<Retirado> retirados;

        // Whether the install lock was had (else nothing was done).
        plataforma::Cerrojo cerrojo = plataforma::Cerrojo::tomado;

        // Nothing failed, nothing was skipped.
        bool completo() const
        {
            return cerrojo == plataforma::Cerrojo::tomado && resultado.wasOk() && retenidos.isEmpty() && rechazo.wasOk();
        }
    };

    // Fetches every package of the list (traerPaquete: into carpetaTrabajo, or
    // the user's kept downloads when its checksum is given; a local package is
    // read where it lies) and unpacks it into a folder of the job beside the
    // plugin folders (carpetaPreparacion;
    // the working folder where that cannot be made), and only when all of them
    // are unpacked moves their bundles into the plugin folders, each plugin's
    // bundles as one change. A plugin whose installed bundle a running program
    // holds is skipped before its download (see retenidos). Call it while
    // holding plataforma::CerrojoInstalacion.
    // origen is the download base address (starting with "http") or the folder
    // that holds the packages. control.etapa is told the label of each plugin
    // before its download; control.seguir and control.cancelacion go to every
    // download and unpack; control.avance follows each download (bytes), each
    // unpack (entries) and the moves into the plugin folders (packages).
    // Blocks; worker thread only. Stops at the first failure and returns it.
    ResultadoInstalacion instalarPlugins (const juce::Array<gestor::Plugin>& lista,
                                          const juce::String& origen,
                                          const juce::File& carpetaTrabajo,
                                          const gestor::CarpetasPlugins& carpetas,
                                          const red::Control& control = {});

    // The same for a list in which some names may be refused (update all): the
    // plugins whose names pass are installed, and the first refused name is
    // reported in rechazo.
    ResultadoInstalacion instalarLista (const juce::Array<gestor::Plugin>& lista,
                                        const juce::String& origen,
                                        const juce::File& carpetaTrabajo,
                                        const gestor::CarpetasPlugins& carpetas,
                                        const red::Control& control = {});

    // The names of the working folders in the user's temporary folder: the
    // install job's and the self-update's.
    inline constexpr char prefijoTrabajo[] = "VorquelindraGestor";
    inline constexpr char prefijoActualizacion[] = "VorquelindraGestorNuevo";

    // A working folder of one job alone: temporal's child prefijo + "-" + a part
    // unique to the job (plataforma::identificadorUnico). Folders of exactly that
    // form left by earlier jobs are deleted first, so call it while holding
    // plataforma::CerrojoInstalacion: then no other job is using one.
    juce::File carpetaTrabajoPrivada (const juce::File& temporal, const juce::String& prefijo);

    // The working folders that jobs killed before their end left in temporal (the
    // install job's and the self-update's, of exactly their form). Call it while
    // holding plataforma::CerrojoInstalacion.
    void borrarCarpetasDeTrabajo (const juce::File& temporal);

    // "Reverb (2/3)": plugin i of n, counted from 1.
    juce::String etiquetaProgreso (const gestor::Plugin& p, int i, int n);
}
