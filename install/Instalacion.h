#pragma once

#include "gestor/Catalogo.h"
#include "red/Red.h"
#include <functional>

// Downloads every package of the list into carpetaTrabajo and unpacks it into
// a folder of the job beside the plugin folders (carpetaPreparacion; the
// working folder where that cannot be made), and only when all of them are
// unpacked moves their bundles into the plugin folders. Call it while holding
// plataforma::CerrojoInstalacion.
// origen is the download base address (starting with "http") or the folder that
// holds the packages. progreso is told the label of each plugin before its
// download; seguir and cancelacion go to every download; avance, when given,
// follows each download (bytes), each unpack (entries) and the copy into the
// plugin folders (packages). Blocks; worker thread only. Stops at the first
// failure and returns it.
juce::Result instalarPlugins (const juce::Array<gestor::Plugin>& lista,
                              juce::File carpetaTrabajo,
                              const juce::String& origen,
                              std::function<void (const juce::String&)> progreso,
                              std::function<bool()> seguir,
                              juce::File carpetaVST3,
                              juce::File carpetaAAX,
                              red::Cancelacion* cancelacion = nullptr,
                              const red::Avance& avance = {});

// A working folder of one job alone: temporal's child prefijo + "-" + a part
// unique to the job (process id and a random part). Folders of that form left
// by earlier jobs are deleted first, so call it while holding
// plataforma::CerrojoInstalacion: then no other job of this user is using one.
juce::File carpetaTrabajoPrivada (const juce::File& temporal, const juce::String& prefijo);

// The same for a list in which some names may be refused (update all): the
// plugins whose names pass are installed, then the first refused name is
// reported. A failure of the others comes first.
juce::Result instalarLista (const juce::Array<gestor::Plugin>& lista,
                            juce::File carpetaTrabajo,
                            const juce::String& origen,
                            std::function<void (const juce::String&)> progreso,
                            std::function<bool()> seguir,
                            juce::File carpetaVST3,
                            juce::File carpetaAAX,
                            red::Cancelacion* cancelacion = nullptr,
                            const red::Avance& avance = {});

// "Reverb (2/3)": plugin i of n, counted from 1.
juce::String etiquetaProgreso (const gestor::Plugin& p, int i, int n);
