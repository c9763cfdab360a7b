#include "app/App.h"
#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "sesion/Configuracion.h"
#include "install/Colocacion.h"
#include "sesion/Ajustes.h"
#include "app/LineaDeOrdenes.h"
#include "app/Salida.h"
#include "plataforma/Consola.h"
#include <iostream>

App::App()
{
    aspecto.ponerColores();
}

const juce::String App::getApplicationName() { return textos::titulo; }
const juce::String App::getApplicationVersion() { return configuracion::version; }
bool App::moreThanOneInstanceAllowed() { return true; }

void App::initialise (const juce::String& lineaDeOrdenes)
{
    juce::LookAndFeel::setDefaultLookAndFeel (&aspecto);

    const auto opciones = leerOpciones (lineaDeOrdenes);

    // A command, or a line that cannot be used: the answer goes to the
    // console the program was started from.
    if (opciones.esOrden() || opciones.error.isNotEmpty())
        plataforma::unirseAConsolaDelPadre();

    if (opciones.error.isNotEmpty())
    {
        std::cerr << textos::titulo << ": " << opciones.error << "\n\n"
                  << textoAyuda() << std::flush;
        setApplicationReturnValue (salida::uso);
        quit();
        return;
    }

    // A program file that an interrupted self-update or self-placement left
    // missing comes back before anything else.
    instalacion::repararGestor();

    // A command runs where it was started: it never places the program.
    if (! opciones.hayCatalogo && ! opciones.hayCaptura && ! opciones.esOrden() && instalacion::colocarGestor())
    {
        quit();
        return;
    }

    ingles = sesion::Ajustes::leer().idioma == sesion::Ajustes::Idioma::en;

    // A command needs no display: the session's posts run on the message
    // loop, which JUCE runs without one.
    if (opciones.esOrden())
    {
        ordenes = std::make_unique<LineaDeOrdenes> (opciones, [this] (int codigo) {
            setApplicationReturnValue (codigo);
            quit();
        });
        ordenes->empezar();
        return;
    }

    // Without a display there is no window to make (JUCE would crash making
    // one): say so and end with a failure.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << textos::titulo << ": " << textos::sinPantalla() << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    struct Marco : public juce::DocumentWindow
    {
        using juce::DocumentWindow::DocumentWindow;

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }
    };

    ventanaPrincipal = std::make_unique<Marco> (textos::titulo, paleta::fondo, juce::DocumentWindow::allButtons, true);
    ventanaPrincipal->setUsingNativeTitleBar (true);
    // The content takes the keyboard when the window is activated, so that Tab starts there.
    ventanaPrincipal->setWantsKeyboardFocus (false);

    auto* ventana = new Ventana (std::make_unique<sesion::Sesion> (sesion::Fuentes::delPrograma (opciones.catalogo)));

    if (opciones.hayCaptura)
        ventana->captura = juce::File::getCurrentWorkingDirectory().getChildFile (opciones.captura);

    ventanaPrincipal->setContentOwned (ventana, true);
    ventanaPrincipal->setResizable (true, true);
    ventanaPrincipal->setResizeLimits (380, 480, 4000, 3000);
    ventanaPrincipal->centreWithSize (ventanaPrincipal->getWidth(), ventanaPrincipal->getHeight());
    ventanaPrincipal->setVisible (true);
}

void App::shutdown()
{
    ordenes = nullptr;
    ventanaPrincipal = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

START_JUCE_APPLICATION (App)
