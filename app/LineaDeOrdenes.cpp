/*
 * Runs one command against a session and turns its outcome into an exit status. The session
 * reports back through terminado, and fase decides what an outcome means there: the end of the
 * check, a look at the disk that was in the way, or the end of the command's own job. The usual
 * path is empezar, the check, trasComprobar, pedir and, once the job reports, acabar. Import skips
 * the check, and the help needs no session at all. buscar and pedir can end the command
 * themselves, so their callers return straight after a failure or a request.
 */
#include "app/LineaDeOrdenes.h"
#include "app/ListaJson.h"
#include "app/Salida.h"
#include "gestor/Carpetas.h"
#include "ui/Textos.h"
#include <iostream>

namespace
{
    void linea (const juce::String& texto)
    {
        std::cerr << texto << std::endl;
    }
}

namespace
{
    // A failure's cause and what to do about it, in the interface's language.
    void queHacer (const sesion::Desenlace& d)
    {
        // The wording may be empty when there is nothing to advise; then no blank line is printed.
        const auto palabras = textos::queHacer (d, ingles ? sesion::Ajustes::Idioma::en : sesion::Ajustes::Idioma::es);

        if (palabras.isNotEmpty())
            linea (palabras);
    }
}

LineaDeOrdenes::LineaDeOrdenes (const Opciones& o, std::function<void (int)> fin)
    : opciones (o), alAcabar (std::move (fin))
{
}

LineaDeOrdenes::~LineaDeOrdenes()
{
    // The session is a member, so it is still alive while this body runs. Taking the listener away
    // first keeps it from calling an object that is half destroyed. It is null when only the help
    // was asked for.
    if (sesion != nullptr)
        sesion->ponerOyente (nullptr);
}

void LineaDeOrdenes::empezar()
{
    if (opciones.orden == Opciones::Orden::ayuda)
    {
        std::cout << textoAyuda() << std::flush;
        acabar (salida::hecho);
        return;
    }

    auto fuentes = sesion::Fuentes::delPrograma (opciones.catalogo);

    // A bundle is read where it lies: its catalogue and packages, never the network.
    if (opciones.orden == Opciones::Orden::importar)
    {
        fuentes.ubicacionCatalogo = {};
        fuentes.baseDescargas = {};
    }

    sesion = std::make_unique<sesion::Sesion> (fuentes);
    // The listener is set before any work is asked for, so that no outcome can be missed.
    sesion->ponerOyente (this);

    if (opciones.orden == Opciones::Orden::importar)
    {
        // Import skips the check, so the phase has to leave comprobando: otherwise terminado would
        // read the import's outcome as that of the check.
        fase = Fase::trabajando;
        pedir (sesion->importar (juce::File::getCurrentWorkingDirectory().getChildFile (opciones.archivo)));
        return;
    }

    fase = Fase::comprobando;
    sesion->empezar();
}

void LineaDeOrdenes::paso (const sesion::Paso& p)
{
    linea (textos::paso (p));
}

void LineaDeOrdenes::terminado (const sesion::Desenlace& d)
{
    // Ending only asks the application to quit, so the session may still report afterwards; such
    // an outcome must not print or end anything again.
    if (fase == Fase::acabada)
        return;

    // The session's own look at the disk: a command's job may start now.
    if (d.tipo == sesion::Desenlace::Tipo::releido)
    {
        // Example: --instalar is answered with ocupado, pedir sets esperando, and the next releido
        // brings the command back here to ask again. In the other phases a releido carries no news
        // for the command.
        if (fase == Fase::esperando)
            trasComprobar();

        return;
    }

    if (fase == Fase::comprobando)
    {
        if (d.tipo != sesion::Desenlace::Tipo::comprobado)
        {
            linea (textos::desenlace (d));
            queHacer (d);

            // A support file is wanted most when the check fails.
            if (opciones.orden != Opciones::Orden::soporte)
            {
                // The "http" test tells an address from a file: an unreadable catalogue ends with
                // 5 when it came from an address and with 1 when it came from a file.
                acabar (salida::codigoDe (d, sesion->fuentes().ubicacionCatalogo.startsWith ("http")));
                return;
            }
        }

        // Reached after a good check, and also after a failed one when a support file was asked
        // for.
        trasComprobar();
        return;
    }

    const auto codigo = salida::codigoDe (d, sesion->fuentes().ubicacionCatalogo.startsWith ("http"));

    if (opciones.orden == Opciones::Orden::soporte && codigo == salida::hecho)
        linea ("Wrote the support file " + opciones.archivo + "; nothing was sent anywhere.");
    else if (opciones.orden == Opciones::Orden::exportar && codigo == salida::hecho)
        linea ("Wrote " + juce::String (d.cantidad) + " package(s) to " + opciones.archivo + ".");
    else
        linea (textos::desenlace (d));

    // Printed after successes too, since an outcome of any kind may carry advice.
    queHacer (d);

    // A bundle may travel for weeks: its catalogue is taken past its expiry,
    // never below the highest serial seen, and the date is said.
    if (opciones.orden == Opciones::Orden::importar && d.caduca != juce::Time())
        linea ("The bundle's catalogue expired on " + d.caduca.toISO8601 (true) + "; taken from the bundle all the same.");

    // Some plugins went in before the job stopped or skipped others.
    if (codigo != salida::hecho && d.cantidad > 0)
        linea ("Partial: " + juce::String (d.cantidad) + " plugin(s) installed before this.");

    // A partial job keeps the status of its failure: with cantidad 2 and an outcome of kind
    // retenidos, the Partial line is printed and the status is 3.
    acabar (codigo);
}

// May run twice for one command: after the check, and again when a busy session becomes free. It
// therefore starts from opciones and the current catalogue each time, and keeps nothing from an
// earlier try.
void LineaDeOrdenes::trasComprobar()
{
    const auto& catalogo = sesion->catalogo();
    // Set before the job is requested; pedir moves it to esperando if the session turns out to be
    // busy.
    fase = Fase::trabajando;

    switch (opciones.orden)
    {
        case Opciones::Orden::lista:
        {
            if (opciones.json)
            {
                const auto doc = listaJson::documento (
                    catalogo, gestor::carpetaVST3(), gestor::carpetaAAX(),
                    [this] (const juce::String& id) { return sesion->mantenido (id); },
                    [this] (const juce::String& id) { return sesion->anterior (id); });
                std::cout << juce::JSON::toString (doc, false).toStdString() << std::endl;
            }
            else
            {
                for (const auto& p : catalogo.plugins)
                    std::cout << listaJson::linea (p).toStdString() << "\n";

                std::cout << std::flush;
            }

            acabar (salida::hecho);
            return;
        }

        case Opciones::Orden::instalar:
        {
            juce::Array<gestor::Plugin> pedidos;
            juce::StringArray vistos;

            for (const auto& id : opciones.ids)
            {
                // An ID given twice is asked for once: "a b a" requests a and b, in that order.
                if (vistos.contains (id))
                    continue;

                vistos.add (id);

                const auto* hallado = buscar (catalogo, id);

                // buscar has already printed the message and ended the command. As every ID is
                // looked up before instalar is called, one unknown ID means that nothing is
                // installed.
                if (hallado == nullptr)
                    return;

                pedidos.add (*hallado);
            }

            pedir (sesion->instalar (pedidos));
            return;
        }

        case Opciones::Orden::actualizarTodo:
            pedir (sesion->actualizarTodo());
            return;

        case Opciones::Orden::exportar:
            // getChildFile resolves a relative name against the working directory and takes an
            // absolute path as it stands. The ID list may be empty here, and is passed on as it
            // is.
            pedir (sesion->exportar (juce::File::getCurrentWorkingDirectory().getChildFile (opciones.archivo), opciones.ids));
            return;

        case Opciones::Orden::soporte:
            pedir (sesion->soporte (juce::File::getCurrentWorkingDirectory().getChildFile (opciones.archivo)));
            return;

        case Opciones::Orden::volver:
        case Opciones::Orden::mantener:
        case Opciones::Orden::soltar:
        {
            // The command table demands exactly one value for these three commands, so the first
            // ID exists.
            const auto& id = opciones.ids[0];
            const auto* hallado = buscar (catalogo, id);

            if (hallado == nullptr)
                return;

            if (opciones.orden == Opciones::Orden::volver)
            {
                pedir (sesion->volver (id));
                return;
            }

            const bool mantener = opciones.orden == Opciones::Orden::mantener;
            const auto admision = mantener ? sesion->mantener (id) : sesion->soltar (id);

            // Nothing to hold (not installed, or its version unreadable), or
            // nothing held to let go of.
            if (admision == sesion::Sesion::Admision::nada)
            {
                linea (mantener ? hallado->nombre + " is not installed at a version that can be held."
                                : hallado->nombre + " is not held: nothing to do.");
                // A hold that cannot be made is a failure. Letting go of something not held
                // already leaves things as asked, so it counts as done. Both are answered here
                // because pedir's words for nada speak of updates.
                acabar (mantener ? salida::fallo : salida::hecho);
                return;
            }

            pedir (admision);
            return;
        }

        // empezar deals with import and help itself, and the window is no command, so reaching
        // these means failure. With no default, a compiler can warn about an Orden value left out
        // of this switch.
        case Opciones::Orden::importar:
        case Opciones::Orden::ayuda:
        case Opciones::Orden::ventana:
            break;
    }

    acabar (salida::fallo);
}

// Compares IDs exactly, case included. The pointer leads into the catalogue passed in, so use it
// at once or copy the plugin, as the install branch does. On null the command has already ended:
// return without calling acabar.
const gestor::Plugin* LineaDeOrdenes::buscar (const gestor::Catalogo& catalogo, const juce::String& id)
{
    for (const auto& p : catalogo.plugins)
        if (p.id == id)
            return &p;

    linea ("No plugin \"" + id + "\" in the catalogue (see --lista).");
    acabar (salida::uso);
    return nullptr;
}

// Turns the session's immediate answer into a phase. A job that has started reports its result
// later, through terminado; only nada ends the command here.
void LineaDeOrdenes::pedir (sesion::Sesion::Admision admision)
{
    switch (admision)
    {
        case sesion::Sesion::Admision::empezado:
            fase = Fase::trabajando;
            return;

        // Only the session's look at the disk can be running: once it ends.
        case sesion::Sesion::Admision::ocupado:
            fase = Fase::esperando;
            return;

        case sesion::Sesion::Admision::nada:
            // These words suit a request to update or install. A request for which nada means
            // something else must handle it before coming here.
            linea ("Nothing to do: every plugin is up to date.");
            acabar (salida::hecho);
            return;
    }
}

void LineaDeOrdenes::acabar (int codigo)
{
    if (fase == Fase::acabada)
        return;

    // Set before the callback, so that a call coming back in while it runs stops at the test above
    // and the exit status is given only once.
    fase = Fase::acabada;

    if (alAcabar)
        alAcabar (codigo);
}
