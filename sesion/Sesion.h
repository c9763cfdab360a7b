#pragma once

#include "sesion/Desenlace.h"
#include "sesion/Fuentes.h"
#include "sesion/Oyente.h"
#include "gestor/Catalogo.h"
#include "gestor/Mantenidos.h"
#include "red/Red.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace sesion
{
    // The manager's engine: the current catalogue, where things come from,
    // and the one worker thread every job runs on. One job at a time: a verb
    // asked while one runs is refused (Admision::ocupado) and changes
    // nothing. What happens is told to the Oyente on the message thread; the
    // message thread never waits for the worker, except when the session
    // ends, which cancels the running job first.
    //
    // Message thread only, unless a method says otherwise.
    class Sesion : private juce::Timer
    {
    public:
        explicit Sesion (const Fuentes& fuentes);
        ~Sesion() override;

        // Who hears of the session; nullptr: nobody. It must outlive the
        // session or be taken away first.
        void ponerOyente (Oyente* oyente) noexcept { oyenteActual = oyente; }

        enum class Admision
        {
            empezado, // the job runs now
            ocupado,  // refused: another job of this session runs
            nada      // nothing to do (no plugin to update)
        };

        // The first job: what an interrupted install left in the plugin
        // folders is repaired and what a self-update left beside the program
        // deleted (both under the install lock, so nothing another instance
        // is installing right now is touched); then the check.
        Admision empezar();

        // Reads the catalogue again and what is installed. A refused
        // catalogue changes nothing.
        Admision comprobar();

        // Installs or updates these plugins (records of the current catalogue).
        Admision instalar (const juce::Array<gestor::Plugin>& plugins);

        // Every plugin with an update that is not held.
        Admision actualizarTodo();

        // What UPDATE ALL takes now: the plugins with an update, less the held ones.
        juce::Array<gestor::Plugin> paraActualizarTodo() const;

        // Holds an installed plugin at its installed version (UPDATE ALL
        // leaves it alone; its own install still updates it), or lets it go.
        // Machine-wide and kept across restarts (gestor::archivoMantenidos).
        Admision mantener (const juce::String& id);
        Admision soltar (const juce::String& id);

        // The version id is held at, as the last job's end read it.
        std::optional<juce::String> mantenido (const juce::String& id) const;

        // Fetches, checks and starts the new manager the catalogue offers;
        // once it runs, the outcome is Desenlace::Tipo::gestorCambiado.
        Admision gestorNuevo();

        // The version a plugin can go back to: kept on this machine, else listed in the catalogue.
        std::optional<juce::String> anterior (const juce::String& id) const;

        // Puts the plugin back at that version (the user's own act), then holds it there.
        Admision volver (const juce::String& id);

        // Writes a studio bundle to destino (install/Estudio.h): the
        // catalogue and its signature read again from where they come from
        // and checked as a check does, the checked packages of the plugins
        // named by id (none named: of every installed one) and a manifest of
        // what is installed. It ends as Desenlace::Tipo::hecho with cantidad
        // packages, or as the failure.
        Admision exportar (const juce::File& destino, const juce::StringArray& ids);

        // Installs the plugins of a studio bundle's manifest from the bundle
        // alone, never the network: its catalogue must be signed with the
        // build's key (unsigned only in a build without one) and carry a
        // serial not below the highest seen; an expired one is taken (caduca
        // of the outcome then says when it expired), since bundles travel for
        // weeks. Every package's size and sha256 are checked against the
        // catalogue before anything changes; then the install job runs on
        // the bundle's packages. A refused bundle changes nothing.
        Admision importar (const juce::File& estudio);

        // Writes a support file to destino (sesion/Soporte.h), with the
        // catalogue read again from where it comes from; it ends as
        // Desenlace::Tipo::hecho, or as the failure to write it.
        Admision soporte (const juce::File& destino);

        // Any job on the worker; it ends as Desenlace::Tipo::hecho.
        Admision lanzar (std::function<void()> trabajo);

        // Whether a job runs, or its end has not been told yet.
        bool ocupado() const noexcept { return empezados != terminados; }

        // Jobs admitted, and those whose end has been told.
        int trabajosEmpezados() const noexcept { return empezados; }
        int trabajosTerminados() const noexcept { return terminados; }

        // Any thread: whether a transfer of the running job is under way now.
        bool transferenciaEnCurso() { return cancelacion.enCurso(); }

        const gestor::Catalogo& catalogo() const noexcept { return actual; }

        // Takes this catalogue as the current one, as if a check had read
        // it; the listener hears of it.
        void ponerCatalogo (gestor::Catalogo nuevo);

        const Fuentes& fuentes() const noexcept { return origen; }

        // While idle, how often the install lock and the plugin folders are
        // looked at: when a job of another instance (or of another session)
        // has let the lock go, or changed a folder, what is installed is read
        // again (Desenlace::Tipo::releido).
        static constexpr int vigilanciaMs = 1000;

        // Jobs that did not end within the wait when their session ended and
        // were ended by force, over the whole process; it stays 0 while every
        // blocking step of every job can be cancelled.
        static std::atomic<int> finalesForzados;

    private:
        class Trabajador;

        // Worker: what a job's long operations are given: the session
        // ending stops them; their progress is posted a few times a second
        // at most (the last one of a step always), never waited for.
        red::Control control();

        // Any thread: posts to the message thread, where it runs only while
        // the session lives.
        void enviar (std::function<void (Sesion&)> accion);

        // Worker: tells the listener the running job's phase.
        void avisar (const Paso& paso);

        // Admits a job whose end is what hecho returns.
        Admision admitir (std::function<Desenlace (std::optional<gestor::Catalogo>&)> trabajo);

        // Message thread: a job's end, with the holds as they read after it.
        void alTerminar (Desenlace desenlace, std::optional<gestor::Catalogo> nuevo, gestor::Mantenidos vistos);

        // The check's work, on the worker.
        Desenlace trabajoComprobar (std::optional<gestor::Catalogo>& nuevo);

        void timerCallback() override;

        const Fuentes origen;
        gestor::Catalogo actual;
        gestor::Mantenidos mantenidos;
        Oyente* oyenteActual = nullptr;
        int empezados = 0, terminados = 0;
        bool cerrojoVisto = false; // the lock was in use at the last look

        // The plugin folders' modification times, as the last job of ours
        // or the last look at the disk left them.
        static std::pair<juce::int64, juce::int64> marcasCarpetas();
        std::pair<juce::int64, juce::int64> marcas;

        // Lets the session's end abort a transfer the worker is blocked on.
        red::Cancelacion cancelacion;

        std::unique_ptr<Trabajador> trabajador;

        // What the worker's posts carry: they find no session once it has gone.
        juce::WeakReference<Sesion> yo;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Sesion)
        JUCE_DECLARE_NON_COPYABLE (Sesion)
    };
}
