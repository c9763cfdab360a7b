#if defined (_WIN32)
 #include <winsock2.h>
 #define SHUT_WR SD_SEND
 #define MSG_NOSIGNAL 0   // Winsock raises no signal on a closed connection
#else
 #include <sys/socket.h>
#endif
#include <cerrno>
#include "ServidorPrueba.h"

namespace
{
    // The system's own handle of a JUCE socket (JUCE keeps it as an int).
   #if defined (_WIN32)
    SOCKET nativo (const juce::StreamingSocket& s) { return (SOCKET) s.getRawSocketHandle(); }
   #else
    int nativo (const juce::StreamingSocket& s) { return s.getRawSocketHandle(); }
   #endif
}

namespace prueba
{
    Respuesta Respuesta::texto (const juce::String& t, int estado)
    {
        Respuesta r;
        r.estado = estado;
        r.cuerpo.append (t.toRawUTF8(), t.getNumBytesAsUTF8());
        return r;
    }

    Respuesta Respuesta::datos (const juce::MemoryBlock& m)
    {
        Respuesta r;
        r.cuerpo = m;
        return r;
    }

    Respuesta Respuesta::redireccion (const juce::String& destino, int estado)
    {
        Respuesta r;
        r.estado = estado;
        r.cabeceras.set ("Location", destino);
        return r;
    }

    Servidor::Servidor() : juce::Thread ("servidor de prueba")
    {
        escucha.createListener (0, "127.0.0.1");
        numeroPuerto = escucha.getBoundPort();
        startThread();
    }

    Servidor::~Servidor()
    {
        signalThreadShouldExit();
        escucha.close();
        stopThread (4000);

        for (auto* c : clientes)
            c->stopThread (4000);
    }

    void Servidor::poner (const juce::String& ruta, Respuesta r)
    {
        std::lock_guard<std::mutex> l (candado);
        rutas[ruta] = std::move (r);
    }

    juce::String Servidor::direccion (const juce::String& ruta) const
    {
        return "http://127.0.0.1:" + juce::String (numeroPuerto) + ruta;
    }

    void Servidor::soltar()
    {
        {
            std::lock_guard<std::mutex> l (candado);
            ++permisos;
        }
        cambio.notify_all();
    }

    int Servidor::peticiones (const juce::String& ruta) const
    {
        std::lock_guard<std::mutex> l (candado);
        auto i = cuenta.find (ruta);
        return i == cuenta.end() ? 0 : i->second;
    }

    namespace
    {
        struct Cliente : public juce::Thread
        {
            Cliente (std::unique_ptr<juce::StreamingSocket> s, std::function<void (juce::StreamingSocket&)> f)
                : juce::Thread ("cliente de prueba"), socket (std::move (s)), atender (std::move (f)) {}

            ~Cliente() override { socket->close(); stopThread (4000); }

            void run() override
            {
                atender (*socket);

                // Half-close and let the client read to the end: a plain close with
                // unsent data would reset the connection.
                ::shutdown (nativo (*socket), SHUT_WR);
                char resto[4096];

                while (socket->waitUntilReady (true, 2000) == 1 && socket->read (resto, sizeof (resto), false) > 0)
                {}

                socket->close();
            }

            std::unique_ptr<juce::StreamingSocket> socket;
            std::function<void (juce::StreamingSocket&)> atender;
        };
    }

    void Servidor::run()
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> s (escucha.waitForNextConnection());

            if (s == nullptr)
                break;

            auto* c = new Cliente (std::move (s), [this] (juce::StreamingSocket& sk) { atender (sk); });
            clientes.add (c);
            c->startThread();
        }
    }

    void Servidor::atender (juce::StreamingSocket& s)
    {
        juce::MemoryBlock peticion;
        char bloque[1024];

        while (! peticion.toString().contains ("\r\n\r\n"))
        {
            if (s.waitUntilReady (true, 5000) != 1)
                return;

            const auto n = s.read (bloque, sizeof (bloque), false);

            if (n <= 0)
                return;

            peticion.append (bloque, (size_t) n);
        }

        const auto linea = peticion.toString().upToFirstOccurrenceOf ("\r\n", false, false);
        const auto ruta = linea.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

        Respuesta r;
        {
            std::lock_guard<std::mutex> l (candado);
            ++cuenta[ruta];
            auto i = rutas.find (ruta);
            r = i != rutas.end() ? i->second : Respuesta::texto ("no encontrado", 404);
        }

        juce::String cabecera;
        // JUCE's curl stream drops the first header line, as real servers
        // rarely put anything but Server or Date there.
        cabecera << "HTTP/1.0 " << r.estado << " Prueba\r\nServer: prueba\r\n";

        for (auto& clave : r.cabeceras.getAllKeys())
            cabecera << clave << ": " << r.cabeceras[clave] << "\r\n";

        if (! r.sinLongitud && ! r.sinFin)
            cabecera << "Content-Length: " << (r.longitudAnunciada >= 0 ? r.longitudAnunciada : (juce::int64) r.cuerpo.getSize()) << "\r\n";

        cabecera << "Connection: close\r\n\r\n";
        s.write (cabecera.toRawUTF8(), (int) cabecera.getNumBytesAsUTF8());

        if (r.estancar)
        {
            while (! threadShouldExit() && s.isConnected())
                juce::Thread::sleep (20);

            return;
        }

        while (r.retener != nullptr && r.retener->load() && ! threadShouldExit() && s.isConnected())
            juce::Thread::sleep (20);

        size_t enviado = 0;
        auto pausa = r.pausas.begin();

        // A slow server: a few bytes, a pause, until the body is sent or the
        // client hangs up.
        while (r.goteo > 0 && enviado < r.cuerpo.getSize() && ! threadShouldExit())
        {
            const auto n = ::send (nativo (s), static_cast<const char*> (r.cuerpo.getData()) + enviado,
                                   juce::jmin ((size_t) r.goteo, r.cuerpo.getSize() - enviado), MSG_NOSIGNAL);

            if (n < 0)
                return;

            enviado += (size_t) n;
            juce::Thread::sleep (50);
        }

        while (enviado < r.cuerpo.getSize())
        {
            if (pausa != r.pausas.end() && enviado >= *pausa)
            {
                std::unique_lock<std::mutex> l (candado);

                while (permisos == 0 && ! threadShouldExit())
                    cambio.wait_for (l, std::chrono::milliseconds (20));

                if (permisos == 0)
                    return;

                --permisos;
                ++pausa;
                continue;
            }

            const auto hasta = pausa != r.pausas.end() ? juce::jmin (*pausa, r.cuerpo.getSize()) : r.cuerpo.getSize();

            // Accepted sockets are non-blocking: wait when the buffer is full,
            // stop when the client has hung up.
            const auto n = ::send (nativo (s), static_cast<const char*> (r.cuerpo.getData()) + enviado,
                                   juce::jmin ((size_t) 65536, hasta - enviado), MSG_NOSIGNAL);

            if (n < 0)
            {
               #if defined (_WIN32)
                const bool lleno = WSAGetLastError() == WSAEWOULDBLOCK;
               #else
                const bool lleno = errno == EAGAIN || errno == EWOULDBLOCK;
               #endif

                if (lleno && ! threadShouldExit())
                {
                    s.waitUntilReady (false, 100);
                    continue;
                }

                return;
            }

            enviado += (size_t) n;

            if (r.sinFin && enviado == r.cuerpo.getSize() && ! threadShouldExit())
                enviado = 0;
        }
    }
}
