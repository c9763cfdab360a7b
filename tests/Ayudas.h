#pragma once

#include "sesion/Sesion.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <map>

namespace prueba
{
    // A fresh folder under the temporary folder, removed afterwards.
    struct CarpetaTemporal
    {
        CarpetaTemporal();
        ~CarpetaTemporal();

        juce::File operator/ (const juce::String& ruta) const { return raiz.getChildFile (ruta); }

        juce::File raiz;
    };

    // Sets environment variables for the life of the object and restores them.
    struct Entorno
    {
        Entorno() = default;
        ~Entorno();

        void poner (const juce::String& nombre, const juce::String& valor);
        void quitar (const juce::String& nombre);

    private:
        std::map<juce::String, std::optional<juce::String>> previos;
        void recordar (const juce::String& nombre);
    };

    // Points every folder the program writes to (Common Files, application
    // data, temporary files, settings) at one temporary folder.
    struct Sandbox
    {
        Sandbox();

        // The language the system reports, as LANG (e.g. "es_ES.UTF-8"),
        // with nothing in LC_ALL or LC_MESSAGES to override it.
        void idioma (const juce::String& lang);

        CarpetaTemporal carpeta;
        Entorno entorno;
        juce::File comunes, vst3, aax;
    };

    // Runs the message loop until the condition holds or the time runs out.
    bool esperar (std::function<bool()> condicion, int maximoMs = 60000);

    // Runs the message loop until the session is idle, with the end of its
    // last job told, and condicion holds (when given).
    bool esperarLibre (const sesion::Sesion& s, std::function<bool()> condicion = {}, int maximoMs = 60000);

    // Hears everything a session tells, in order.
    struct Oido : public sesion::Oyente
    {
        void ocupacion (bool o) override { ocupaciones.add (o); }
        void paso (const sesion::Paso& p) override { pasos.push_back (p); }
        void progreso (double parte) override { partes.push_back (parte); }
        void catalogoNuevo (const gestor::Catalogo&) override { ++catalogos; }
        void terminado (const sesion::Desenlace& d) override { desenlaces.push_back (d); }

        // The kind of the last outcome heard; hecho before any.
        sesion::Desenlace::Tipo ultimo() const { return desenlaces.empty() ? sesion::Desenlace::Tipo::hecho : desenlaces.back().tipo; }

        juce::Array<bool> ocupaciones;
        std::vector<sesion::Paso> pasos;
        std::vector<double> partes;
        int catalogos = 0;
        std::vector<sesion::Desenlace> desenlaces;
    };

    // Writes text into a file, creating its folders.
    void escribir (const juce::File& f, const juce::String& texto);

    // A small valid PNG picture.
    juce::MemoryBlock png();

    // Kept for a look: when VORQUELINDRA_CAPTURAS names a folder, the picture
    // goes there as nombre + ".png".
    void paraVer (const juce::Image& imagen, const juce::String& nombre);

    // A VST3 bundle folder with moduleinfo.json and/or Info.plist versions.
    juce::File crearBundle (const juce::File& carpeta, const juce::String& nombre,
                            const juce::String& versionModulo, const juce::String& versionPlist = {});
}
