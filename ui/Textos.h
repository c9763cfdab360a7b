#pragma once

#include "red/Texto.h"
#include "gestor/Comprobacion.h"
#include "gestor/Firmado.h"
#include "sesion/Ajustes.h"
#include "sesion/Desenlace.h"
#include <atomic>

// The process-wide language flag: true shows English. Written on the message
// thread only, read by jobs on the worker too.
extern std::atomic<bool> ingles;

bool esIngles() noexcept;

// The English text when English is active, else the Spanish one.
juce::String texto (const juce::String& es, const juce::String& en);


// Every text the interface shows in both languages.
namespace textos
{
    juce::String subtitulo();
    juce::String comprobar();
    juce::String actualizarTodo (int cantidad);
    juce::String idioma();
    juce::String ayudaIdioma();
    juce::String gestorNuevo (const juce::String& version);
    juce::String comprobando();
    juce::String errorCatalogo();
    juce::String catalogoSinFirma();
    juce::String catalogoAnterior();
    juce::String catalogoCaducado (const juce::String& fecha);
    juce::String serieCatalogoMala();
    juce::String caducaCatalogoMala();
    juce::String serieGuardadaIlegible (const juce::String& archivo);
    juce::String serieGuardadaDanada (const juce::String& archivo);
    juce::String servidorCatalogo (int estado);
    juce::String catalogoNoEsArchivo (const juce::String& archivo);
    // The footer's text for a check that gave no catalogue, in its own words.
    juce::String catalogoRechazado (const gestor::Comprobado& comprobado);
    juce::String comprobado (const juce::String& hora, const juce::String& dominio);
    juce::String descargando (const juce::String& etiqueta);

    // A status of a transfer tried again: "… — reintento 2/3" (numero of de);
    // the status alone for the first try.
    juce::String reintento (const juce::String& estado, int numero, int de);
    juce::String descargandoGestor();
    juce::String otraInstalacion();
    juce::String gestorCambiado();
    // A job asked for while another of the same window runs.
    juce::String ocupado();
    juce::String instalado (int cantidad);
    // "Eco 2.0 has no AAX version; the AAX 1.0 was removed."
    juce::String formatoRetirado (const juce::String& plugin, const juce::String& version,
                                  const juce::String& formato, const juce::String& versionRetirada);
    // The programs that hold the plugins' bundles; up to two plugins are
    // named, more as the first and how many others.
    juce::String cerrarPrograma (const juce::StringArray& programas, const juce::StringArray& plugins);
    juce::String cerrojoImposible (const juce::String& donde);
    // Holds: the status lines, the card's badge and its menu.
    juce::String mantenido (const juce::String& plugin, const juce::String& version);
    juce::String soltado (const juce::String& plugin);
    juce::String mantenerImposible (const juce::String& donde);
    juce::String mantenidosIlegibles();
    juce::String insigniaMantenido (const juce::String& version);
    juce::String menuVolver (const juce::String& version);
    juce::String menuMantener (const juce::String& version);
    juce::String menuSoltar();
    juce::String botonInstalar (const juce::String& version);
    juce::String botonActualizar (const juce::String& version);
    juce::String botonInstalado();
    juce::String noInstalado();
    juce::String actualizacionDisponible();
    juce::String alDia();
    juce::String gratis();
    juce::String dePago();
    juce::String versionNoInstalada();
    juce::String novedadesPorDefecto (bool enIngles);

    // The status line for a session's running step, and for how a job
    // ended: the one place where their words are made. A job's failure
    // keeps the lower layers' own text (the transfer texts are Spanish in
    // both languages).
    juce::String paso (const sesion::Paso& paso);
    juce::String desenlace (const sesion::Desenlace& desenlace);

    // A failure's cause in plain words and the one thing to do about it, in
    // the language given; empty for an outcome that is no failure. The
    // status line's tooltip, and what the command line prints.
    juce::String queHacer (const sesion::Desenlace& desenlace, sesion::Ajustes::Idioma idioma);

    // Going back: "Back to Eco 1.0.0." and its failures.
    juce::String vuelto (const juce::String& plugin, const juce::String& version);
    juce::String guardadoAlterado (const juce::String& plugin, const juce::String& version);
    juce::String sinAnterior (const juce::String& plugin);
    juce::String vueltaFallida (const juce::String& plugin, const juce::String& version, const juce::String& causa);

    // Capture mode's line on standard error when there is nothing to capture.
    juce::String sinCaptura (const juce::String& motivo);

    // The program's line on standard error when no display can be reached.
    juce::String sinPantalla();

    // Same in both languages.
    inline constexpr const char* marca = "VORQUELINDRA";
    inline constexpr const char* titulo = "Vorquelindra";
    juce::String flecha();          // "  →  "
    juce::String separadorNotas();  // " · "
    juce::String separadorEstado(); // "  ·  "
    juce::String elipsis();         // "…"
}
