#include "app/App.h"
#include "ui/Ventana.h"
#include "ui/Textos.h"
#include "sesion/Configuracion.h"
#include "install/Colocacion.h"
#include "sesion/Ajustes.h"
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

    // A program file that an interrupted self-update or self-placement left
    // missing comes back before anything else.
    instalacion::repararGestor();

    if (! opciones.hayCatalogo && ! opciones.hayCaptura && instalacion::colocarGestor())
    {
        quit();
        return;
    }

    ingles = sesion::Ajustes::leer().idioma == sesion::Ajustes::Idioma::en;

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
    ventanaPrincipal = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

START_JUCE_APPLICATION (App)
