/*
 * Runs a small HTTP server on the local machine whose answers, faults and pace are set for each
 * path. The server's thread accepts connections and gives each one a Cliente thread, which runs
 * atender: read the request, copy the answer set for its path, work out range and cut, then send
 * headers and body. The lock candado guards what tests and clients share: the answers, the
 * counters and the permits that let paused bodies go on. It is not held while a body is being
 * sent, so a slow answer does not block the others.
 */
#if defined (_WIN32)
 #include <winsock2.h>
 // Gives Winsock's constant its POSIX name, so that the shutdown call below is written once for
 // both systems.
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
        // The body is shared and constant, so the copy of the answer made for each request does
        // not copy its bytes. The length is in UTF-8 bytes, without the closing zero.
        r.cuerpo = std::make_shared<const juce::MemoryBlock> (t.toRawUTF8(), t.getNumBytesAsUTF8());
        return r;
    }

    Respuesta Respuesta::datos (const juce::MemoryBlock& m)
    {
        Respuesta r;
        r.cuerpo = std::make_shared<const juce::MemoryBlock> (m);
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
        // Port 0 lets the system choose a free one, so several servers can run at once. The number
        // is read before the thread starts and is what direccion() puts in its addresses.
        escucha.createListener (0, "127.0.0.1");
        numeroPuerto = escucha.getBoundPort();
        startThread();
    }

    Servidor::~Servidor()
    {
        // The order matters. The signal also ends the waits inside atender, which ask this
        // server's flag although they run on client threads. Closing the listener wakes run() from
        // its wait for a connection. Once that thread has stopped no client can be added, and the
        // list can be walked.
        signalThreadShouldExit();
        escucha.close();
        stopThread (4000);

        for (auto* c : clientes)
            c->stopThread (4000);
    }

    void Servidor::poner (const juce::String& ruta, Respuesta r)
    {
        std::lock_guard<std::mutex> l (candado);
        // Replaces the whole answer, including cuts not yet used. Requests already being served go
        // on with their own copy, and the counters of the path are kept.
        rutas[ruta] = std::move (r);
    }

    void Servidor::cortar (const juce::String& ruta, std::vector<juce::int64> cortes)
    {
        std::lock_guard<std::mutex> l (candado);
        // Call it after poner(), which would overwrite the cuts. The cuts are offsets in the whole
        // body, and each is used up by one answer.
        rutas[ruta].cortes = std::move (cortes);
    }

    juce::String Servidor::direccion (const juce::String& ruta) const
    {
        return "http://127.0.0.1:" + juce::String (numeroPuerto) + ruta;
    }

    void Servidor::soltar()
    {
        {
            std::lock_guard<std::mutex> l (candado);
            // A permit releases one pause. It is kept when nobody is waiting yet, so a test may
            // call this before the body gets to the pause. Permits belong to no path: any paused
            // answer can take one.
            ++permisos;
        }
        cambio.notify_all();
    }

    int Servidor::peticiones (const juce::String& ruta) const
    {
        std::lock_guard<std::mutex> l (candado);
        // Requests are counted as soon as they are read, also those for a path with no answer set,
        // which get a 404.
        auto i = cuenta.find (ruta);
        return i == cuenta.end() ? 0 : i->second;
    }

    juce::int64 Servidor::enviados (const juce::String& ruta) const
    {
        std::lock_guard<std::mutex> l (candado);
        // Counts bytes of the body only, not the headers, added up over all the answers for the
        // path.
        auto i = bytesEnviados.find (ruta);
        return i == bytesEnviados.end() ? 0 : i->second;
    }

    juce::String Servidor::ultimaPeticion (const juce::String& ruta) const
    {
        std::lock_guard<std::mutex> l (candado);
        // Gives the header lines of the latest request, without the request line itself.
        auto i = peticionesRecibidas.find (ruta);
        return i == peticionesRecibidas.end() ? juce::String() : i->second;
    }

    namespace
    {
        struct Cliente : public juce::Thread
        {
            Cliente (std::unique_ptr<juce::StreamingSocket> s, std::function<void (juce::StreamingSocket&)> f)
                : juce::Thread ("cliente de prueba"), socket (std::move (s)), atender (std::move (f)) {}

            // Closing the socket wakes a thread waiting on it, and the thread has to end before
            // the members it uses are destroyed.
            ~Cliente() override { socket->close(); stopThread (4000); }

            void run() override
            {
                atender (*socket);

                // Half-close and let the client read to the end: a plain close with
                // unsent data would reset the connection.
                ::shutdown (nativo (*socket), SHUT_WR);
                char resto[4096];

                // What is read here is thrown away. The loop ends when the client closes, on an
                // error or after two seconds of silence, so a client that stays connected cannot
                // hold the thread forever.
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

            // A closed listener gives no socket: this is how the destructor ends the loop.
            if (s == nullptr)
                break;

            auto* c = new Cliente (std::move (s), [this] (juce::StreamingSocket& sk) { atender (sk); });
            // The list needs no lock: only this thread adds to it, and the destructor reads it
            // after this thread has stopped. Clients that are done stay in it until then.
            clientes.add (c);
            c->startThread();
        }
    }

    namespace
    {
        juce::String cabeceraDe (const juce::String& peticion, const juce::String& nombre)
        {
            // Names match in any letter case, and the first match wins. Only the first colon
            // separates, so a value may have colons of its own. A missing header and an empty one
            // both give an empty text.
            for (const auto& linea : juce::StringArray::fromLines (peticion))
                if (linea.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (nombre))
                    return linea.fromFirstOccurrenceOf (":", false, false).trim();

            return {};
        }

        // Where a closed range ("bytes=N-M") ends, one past M; -1 for none.
        juce::int64 finPedido (const juce::String& peticion, const Respuesta& r)
        {
            // "bytes=0-99" gives 100. An open range such as "bytes=5-" gives -1, and so does an
            // answer with ranges turned off.
            const auto rango = cabeceraDe (peticion, "Range");

            if (! r.rangos || ! rango.startsWith ("bytes=") || rango.endsWith ("-"))
                return -1;

            return rango.fromFirstOccurrenceOf ("-", false, false).getLargeIntValue() + 1;
        }

        // Where a ranged answer starts: 0 for the whole body.
        juce::int64 inicioPedido (const juce::String& peticion, const Respuesta& r)
        {
            const auto rango = cabeceraDe (peticion, "Range");

            if (! r.rangos || ! rango.startsWith ("bytes=") || rango.containsChar (','))
                return 0;

            const auto siRango = cabeceraDe (peticion, "If-Range");
            // If-Range is compared with the ETag, or with Last-Modified when there is no ETag. If
            // it differs, the body the client holds a part of has changed, and it gets the whole
            // one from 0, unless ignorarSiRango is set.
            const auto vigente = r.etag.isNotEmpty() ? r.etag : r.cabeceras["Last-Modified"];

            if (siRango.isNotEmpty() && siRango != vigente && ! r.ignorarSiRango)
                return 0;

            // Reads the digits up to the dash: "bytes=100-199" gives 100. The desfaseRango is
            // added on top, so with 5 the answer starts at 105, and its Content-Range says so too.
            return rango.fromFirstOccurrenceOf ("=", false, false).getLargeIntValue() + r.desfaseRango;
        }
    }

    void Servidor::atender (juce::StreamingSocket& s)
    {
        juce::MemoryBlock peticion;
        char bloque[1024];

        // The headers may arrive in several pieces, so reading goes on until the blank line that
        // ends them. A client that closes, or is silent for five seconds, gets no answer.
        while (! peticion.toString().contains ("\r\n\r\n"))
        {
            if (s.waitUntilReady (true, 5000) != 1)
                return;

            const auto n = s.read (bloque, sizeof (bloque), false);

            if (n <= 0)
                return;

            peticion.append (bloque, (size_t) n);
        }

        const auto textoPeticion = peticion.toString().upToFirstOccurrenceOf ("\r\n\r\n", false, false);
        const auto linea = textoPeticion.upToFirstOccurrenceOf ("\r\n", false, false);
        // Whatever stands between the first two spaces, query included: "GET /a?b HTTP/1.1" gives
        // "/a?b", and the answer must be set under that same text.
        const auto ruta = linea.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);

        // A copy, so the status and headers changed below do not alter the stored answer, and a
        // test may replace that one meanwhile.
        Respuesta r;
        {
            std::lock_guard<std::mutex> l (candado);
            ++cuenta[ruta];
            peticionesRecibidas[ruta] = textoPeticion.fromFirstOccurrenceOf ("\r\n", false, false);
            auto i = rutas.find (ruta);
            r = i != rutas.end() ? i->second : Respuesta::texto ("no encontrado", 404);
        }

        // A body the client already holds, by ETag or else by Last-Modified, is not sent again.
        const auto siNinguna = cabeceraDe (textoPeticion, "If-None-Match");
        const auto siModificada = cabeceraDe (textoPeticion, "If-Modified-Since");
        const auto ultima = r.cabeceras["Last-Modified"];

        // If-None-Match goes first: the date counts only when that header is absent. Ranges are
        // turned off for the 304 so that a Range header in the same request cannot turn it into a
        // 206 or a 416.
        if (r.estado == 200 && ((r.etag.isNotEmpty() && siNinguna == r.etag)
                                || (siNinguna.isEmpty() && ultima.isNotEmpty() && siModificada == ultima)))
        {
            r.estado = 304;
            r.cuerpo = std::make_shared<const juce::MemoryBlock>();
            r.rangos = false;
        }

        const auto cuerpo = r.cuerpo;
        const auto total = (juce::int64) cuerpo->getSize();
        auto desde = inicioPedido (textoPeticion, r);
        juce::String cabecera;

        if (desde > 0 && (desde >= total || r.finEnElRango))
        {
            r.estado = 416;
            r.cabeceras.set ("Content-Range", "bytes */" + juce::String (r.finEnElRango ? desde : total));
            desde = total;
        }
        else if (desde > 0 || (finPedido (textoPeticion, r) > 0 && inicioPedido (textoPeticion, r) == 0 && r.rangos
                               && cabeceraDe (textoPeticion, "If-Range").isEmpty()))
        {
            // Partial when the start is past 0, or when a closed range starts at 0 without
            // If-Range. "bytes=0-" asks for everything and keeps the status it had.
            r.estado = 206;
            r.cabeceras.set ("Content-Range", "bytes " + juce::String (desde) + "-" + juce::String (total - 1) + "/" + juce::String (total));
        }

        // A closed range ends where it asked, within the body.
        auto finRango = total;

        // For "bytes=10-19" of a 100-byte body, f is 20, the header becomes "bytes 10-19/100" and
        // 10 bytes go out. An end at or past the body's own leaves the range running to the last
        // byte.
        if (r.estado == 206)
            if (const auto f = finPedido (textoPeticion, r); f > desde && f < total)
            {
                finRango = f;
                r.cabeceras.set ("Content-Range", "bytes " + juce::String (desde) + "-" + juce::String (f - 1) + "/" + juce::String (total));
            }

        if (r.etag.isNotEmpty())
            r.cabeceras.set ("ETag", r.etag);

        // The first cut ahead of this answer's start is used up by it.
        auto hasta = finRango;
        {
            std::lock_guard<std::mutex> l (candado);

            if (auto i = rutas.find (ruta); i != rutas.end())
            {
                // Taken from the stored answer, not from the copy r, so that a used cut stays
                // used. With a body of 400 and cuts at 100 and 250, the first answer stops at 100,
                // one resumed from 100 stops at 250, and one from 250 is complete.
                auto& cortes = i->second.cortes;

                for (auto c = cortes.begin(); c != cortes.end(); ++c)
                {
                    if (*c > desde && *c < finRango)
                    {
                        hasta = *c;
                        cortes.erase (c);
                        break;
                    }
                }
            }
        }

        if (r.latenciaMs > 0)
            juce::Thread::sleep (r.latenciaMs);

        // JUCE's curl stream drops the first header line, as real servers
        // rarely put anything but Server or Date there.
        cabecera << "HTTP/1.0 " << r.estado << " Prueba\r\nServer: prueba\r\n";

        for (auto& clave : r.cabeceras.getAllKeys())
            cabecera << clave << ": " << r.cabeceras[clave] << "\r\n";

        // The length announced ignores the cut, which is how the client can tell that bytes are
        // missing. A longitudAnunciada of 0 or more replaces the real length. Without the header,
        // only the closed connection marks the end of the body.
        if (! r.sinLongitud && ! r.sinFin)
            cabecera << "Content-Length: " << (r.longitudAnunciada >= 0 ? r.longitudAnunciada : finRango - desde) << "\r\n";

        cabecera << "Connection: close\r\n\r\n";
        s.write (cabecera.toRawUTF8(), (int) cabecera.getNumBytesAsUTF8());

        // The headers have already gone out: the client sees a good answer whose body does not
        // come, until it hangs up or the server ends.
        if (r.estancar)
        {
            while (! threadShouldExit() && s.isConnected())
                juce::Thread::sleep (20);

            return;
        }

        while (r.retener != nullptr && r.retener->load() && ! threadShouldExit() && s.isConnected())
            juce::Thread::sleep (20);

        const auto inicioCuerpo = juce::Time::getMillisecondCounterHiRes();
        const auto* datos = static_cast<const char*> (cuerpo->getData()) + desde;
        // From here enviado counts from desde, while the pauses are offsets in the whole body, so
        // desde is added or taken away wherever the two meet.
        const auto tamano = (size_t) (hasta - desde);
        size_t enviado = 0;
        // Only the next pause is looked at, so they must be in ascending order. In an answer from
        // the start, a pause at 0 holds back the very first byte.
        auto pausa = r.pausas.begin();

        // An answer that goes on from an offset starts past the pauses up to it.
        while (pausa != r.pausas.end() && desde > 0 && (juce::int64) *pausa <= desde)
            ++pausa;

        // Counted before they leave, so that a client that has them all
        // already sees them counted; what the socket refuses is taken back.
        const auto enviar = [&] (size_t k)
        {
            {
                std::lock_guard<std::mutex> l (candado);
                bytesEnviados[ruta] += (juce::int64) k;
            }

            const auto n = ::send (nativo (s), datos + enviado, k, MSG_NOSIGNAL);
            const auto hechos = n > 0 ? (size_t) n : 0;
            enviado += hechos;

            std::lock_guard<std::mutex> l (candado);
            // If 65,536 bytes are offered and the socket takes 20,000, the other 45,536 come off
            // the count again. A failed send takes back all of them.
            bytesEnviados[ruta] -= (juce::int64) (k - hechos);
            return n;
        };

        // A slow server: a few bytes, a pause, until the body is sent or the
        // client hangs up.
        while (r.goteo > 0 && enviado < tamano && ! threadShouldExit())
        {
            // With goteo at 10 this is at most about 200 bytes a second. Pauses are not looked at
            // here, and once the body is out the loop below has nothing left to do.
            if (enviar (juce::jmin ((size_t) r.goteo, tamano - enviado)) < 0)
                return;

            juce::Thread::sleep (50);
        }

        while (enviado < tamano)
        {
            if (pausa != r.pausas.end() && (juce::int64) enviado + desde >= (juce::int64) *pausa)
            {
                std::unique_lock<std::mutex> l (candado);

                // The wait is cut into 20 ms steps because the destructor sets the exit flag
                // without notifying cambio. Waiting releases the lock, so soltar() can add its
                // permit.
                while (permisos == 0 && ! threadShouldExit())
                    cambio.wait_for (l, std::chrono::milliseconds (20));

                if (permisos == 0)
                    return;

                --permisos;
                ++pausa;
                // Back to the top, as the next pause may lie at this same offset and needs a
                // permit of its own.
                continue;
            }

            // Stops a block at the next pause: with one at 1,000, the first send offers 1,000
            // bytes and not 65,536, so the client holds exactly that much while paused.
            const auto limite = pausa != r.pausas.end() ? juce::jmin ((size_t) ((juce::int64) *pausa - desde), tamano) : tamano;

            // Never ahead of the paced link's clock.
            if (r.bytesPorSegundo > 0)
            {
                // The moment at which the bytes sent so far are due. At 1,000,000 bytes a second,
                // 16,384 bytes are due 16.4 ms after the start. Paced bodies go in these smaller
                // blocks, which keeps the flow even.
                const auto debido = inicioCuerpo + 1000.0 * (double) enviado / (double) r.bytesPorSegundo;

                if (const auto falta = debido - juce::Time::getMillisecondCounterHiRes(); falta > 1.0)
                    juce::Thread::sleep ((int) falta);
            }

            // Accepted sockets are non-blocking: wait when the buffer is full,
            // stop when the client has hung up.
            const auto n = enviar (juce::jmin ((size_t) (r.bytesPorSegundo > 0 ? 16384 : 65536), limite - enviado));

            if (n < 0)
            {
               #if defined (_WIN32)
                const bool lleno = WSAGetLastError() == WSAEWOULDBLOCK;
               #else
                const bool lleno = errno == EAGAIN || errno == EWOULDBLOCK;
               #endif

                if (lleno && ! threadShouldExit())
                {
                    // Waits up to 100 ms for room, then tries again from the same place, since
                    // enviado did not move. Any other error ends the answer.
                    s.waitUntilReady (false, 100);
                    continue;
                }

                return;
            }

            // Starts the same bytes over, so the body goes on until the client hangs up or the
            // server ends.
            if (r.sinFin && enviado == tamano && ! threadShouldExit())
                enviado = 0;
        }
    }
}
