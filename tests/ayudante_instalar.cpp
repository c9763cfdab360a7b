// A second process for the install tests: installs one package, or only repairs
// the plugin folders, the way the install job does (lock, repair, private
// working folder, install). It alone reads the two variables below and sets
// the step hook; the program never does.
//   VORQUELINDRA_PRUEBA_MORIR=n   end the process abruptly at the n-th step
//   VORQUELINDRA_PRUEBA_PAUSA=s   at the step named s, create the file
//                                 <ProgramData>/pausado and wait for .../seguir
//   VORQUELINDRA_PRUEBA_SALIDA=f  also append every line printed to the file f
// Prints each step ("paso <name>") and at the end "ok", "ocupado" or the
// failure message.
//   ayudante_instalar instalar <packages folder> <zip name> <id> <vst3> <aax> [sha256] [bundle]
//     (the catalogue's bundle name; Eco when not given)
//   ayudante_instalar recuperar <vst3> <aax>     (what a window does at its start)
//   ayudante_instalar volver <id> <vst3> <aax>    (back to the kept version; bundle Eco)
//   ayudante_instalar actualizar <base> <package> <update folder> <program> <key>
//   ayudante_instalar colocar <program> <installed copy> <menu shortcut> <desktop shortcut>
//   ayudante_instalar reparar <program> <installed copy>
//   ayudante_instalar firma <program file> <signer>   (the trust check, in a fresh process)
#include "install/Instalacion.h"
#include "install/Colocacion.h"
#include "install/Pasos.h"
#include "install/Reemplazo.h"
#include "install/Reparacion.h"
#include "install/Vuelta.h"
#include "plataforma/Plataforma.h"
#include <juce_events/juce_events.h>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace instalacion;

#if ! JUCE_WINDOWS
 #include <csignal>
#endif

namespace
{
    juce::String archivoSalida;

    // Each line reaches the file before the next step: a kill loses none.
    void decir (const juce::String& linea)
    {
        std::printf ("%s\n", linea.toRawUTF8());
        std::fflush (stdout);

        if (archivoSalida.isNotEmpty())
            if (auto* f = std::fopen (archivoSalida.toRawUTF8(), "ab"))
            {
                std::fputs ((linea + "\n").toRawUTF8(), f);
                std::fclose (f);
            }
    }

    int pasosDados = 0;
    int morirEn = 0;
    juce::String pausaEn;

    juce::File senal (const char* nombre)
    {
        return plataforma::carpetaDatosProgramas().getChildFile (nombre);
    }

    void morir()
    {
        // As abrupt as a kill: no destructor runs; the system drops the lock.
        std::fflush (stdout);
       #if ! JUCE_WINDOWS
        std::raise (SIGKILL);
       #endif
        std::_Exit (9);
    }

    void enPaso (const char* nombre)
    {
        ++pasosDados;
        decir (juce::String ("paso ") + nombre);

        if (pasosDados == morirEn)
            morir();

        if (pausaEn == nombre)
        {
            senal ("pausado").create();

            for (int i = 0; i < 60000 && ! senal ("seguir").exists(); i += 10)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;   // file addresses go through juce::URL
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    archivoSalida = plataforma::entorno ("VORQUELINDRA_PRUEBA_SALIDA", {});
    morirEn = plataforma::entorno ("VORQUELINDRA_PRUEBA_MORIR", "0").getIntValue();
    pausaEn = plataforma::entorno ("VORQUELINDRA_PRUEBA_PAUSA", {});
    pasos::ponerGancho (enPaso);

    if (args[0] == "firma" && args.size() == 3)
    {
        const juce::File programa (args[1]);
        decir (plataforma::firmaValida (programa, plataforma::firmaAdjunta (programa), args[2]) ? "valida" : "no valida");
        return 0;
    }

    // These two take the lock themselves.
    if (args[0] == "colocar" && args.size() == 5)
    {
        LugaresGestor l;
        l.programa = juce::File (args[1]);
        l.copiaInstalada = juce::File (args[2]);
        l.accesoMenuInicio = juce::File (args[3]);
        l.accesoEscritorio = juce::File (args[4]);
        decir (colocarGestor (l) ? "colocado" : "sigue");
        return 0;
    }

    if (args[0] == "reparar" && args.size() == 3)
    {
        LugaresGestor l;
        l.programa = juce::File (args[1]);
        l.copiaInstalada = juce::File (args[2]);
        repararGestor (l);
        decir ("ok");
        return 0;
    }

    if (args[0] == "recuperar" && args.size() == 3)
    {
        const auto hecho = repararAlEmpezar (juce::File (args[1]), juce::File (args[2]),
                                             juce::File::getSpecialLocation (juce::File::tempDirectory),
                                             juce::File::getSpecialLocation (juce::File::currentExecutableFile));
        decir (hecho ? "ok" : "ocupado");
        return hecho ? 0 : 3;
    }

    plataforma::CerrojoInstalacion cerrojo;

    if (! cerrojo.tomado())
    {
        decir (cerrojo.imposible() ? "sin cerrojo" : "ocupado");
        return 3;
    }

    if (args[0] == "actualizar" && args.size() == 6)
    {
        const auto r = actualizarGestor (args[1], args[2], juce::File (args[3]), juce::File (args[4]), args[5]);
        decir (r.wasOk() ? "ok" : r.getErrorMessage());
        return r.wasOk() ? 0 : 1;
    }

    if (args[0] == "volver" && args.size() == 4)
    {
        const gestor::CarpetasPlugins carpetas { juce::File (args[2]), juce::File (args[3]) };
        recuperarInstalacion (carpetas.vst3, carpetas.aax);

        gestor::Plugin p;
        p.id = args[1];
        p.nombre = p.id;
        p.bundle = "Eco";
        gestor::Catalogo catalogo;
        catalogo.plugins.add (p);

        // No download base: a kept copy needs none.
        const auto r = volverPlugin (catalogo, p, {}, carpetas, juce::File::getSpecialLocation (juce::File::tempDirectory), {});
        decir (r.resultado.wasOk() ? "ok" : r.resultado.getErrorMessage());
        return r.resultado.wasOk() ? 0 : 1;
    }

    if (args[0] != "instalar" || (args.size() < 6 || args.size() > 8))
        return 2;

    const auto vst3 = juce::File (args[4]);
    const auto aax = juce::File (args[5]);
    recuperarInstalacion (vst3, aax);

    gestor::Plugin p;
    p.id = args[3];
    p.nombre = p.id;
    p.archivo = args[2];
    p.sha256 = args[6];
    p.bundle = args.size() > 7 ? args[7] : juce::String ("Eco");
    juce::Array<gestor::Plugin> lista;
    lista.add (p);

    const auto trabajo = carpetaTrabajoPrivada (juce::File::getSpecialLocation (juce::File::tempDirectory), prefijoTrabajo);
    const auto r = instalarPlugins (lista, args[1], trabajo, { vst3, aax }).resultado;
    trabajo.deleteRecursively (false);

    decir (r.wasOk() ? "ok" : r.getErrorMessage());
    return r.wasOk() ? 0 : 1;
}
