/*
 * Turns a failure into a red::Resultado whose message and Motivo are built from the same
 * arguments, so the words shown and the cause code acts on describe the same event. The small
 * makers at the top fill a Motivo with a cause and one value (address, file or name); the one-line
 * functions pair it with the matching text from mensajes and hand both to Resultado::fallo.
 * Disk-full failures take a route of their own, since they report a volume and a byte count.
 * Nothing here keeps state, so the functions can be called in any order.
 */
#pragma once

#include "red/Mensajes.h"
#include "red/Motivo.h"
#include "plataforma/ArchivosPropios.h"

// The failures of downloads, unpacking, installing and self-update, each
// with its Spanish message (red/Mensajes.h) and its cause.
namespace fallos
{
    using red::Motivo;
    using Causa = red::Motivo::Causa;

    // Fields not set afterwards keep their defaults: empty strings and files, and 0 for estadoHttp
    // and faltan.
    inline Motivo motivo (Causa causa)
    {
        Motivo m;
        m.causa = causa;
        return m;
    }

    // estado stays 0 for failures that have no HTTP status to report; http() is the caller here
    // that passes one.
    inline Motivo conDireccion (Causa causa, const juce::String& direccion, int estado = 0)
    {
        auto m = motivo (causa);
        m.direccion = direccion;
        m.estadoHttp = estado;
        return m;
    }

    inline Motivo conArchivo (Causa causa, const juce::File& archivo)
    {
        auto m = motivo (causa);
        m.archivo = archivo;
        return m;
    }

    // nombre may be a file name, a package, a bundle or a path inside a zip, depending on the
    // cause it goes with.
    inline Motivo conNombre (Causa causa, const juce::String& nombre)
    {
        auto m = motivo (causa);
        m.nombre = nombre;
        return m;
    }

    // The kind of an answer that is not the file: no exchange at all is a
    // server out of reach; 404 and 410 say there is no such file.
    inline Causa causaHttp (int estado)
    {
        if (estado == 0)
            return Causa::sinConexion;

        // So 404 gives sinPaquete, while 403, 503 or an unfollowed 302 give servidor.
        return estado == 404 || estado == 410 ? Causa::sinPaquete : Causa::servidor;
    }

    // clang-format off
    inline red::Resultado http (int estado, const juce::String& direccion)   { return red::Resultado::fallo (mensajes::http (estado, direccion), conDireccion (causaHttp (estado), direccion, estado)); }
    // Gives the same message and Motivo as http (0, direccion).
    inline red::Resultado sinConexion (const juce::String& direccion)        { return red::Resultado::fallo (mensajes::http (0, direccion), conDireccion (Causa::sinConexion, direccion)); }
    // The text has the "HTTP 0: " form with the file written as a URL, but the Motivo carries the
    // file itself and leaves direccion empty.
    inline red::Resultado archivoLocalFalta (const juce::File& archivo)      { return red::Resultado::fallo (mensajes::http (0, juce::URL (archivo).toString (false)), conArchivo (Causa::archivoLocalFalta, archivo)); }
    inline red::Resultado noSePuedeEscribir (const juce::File& f)            { return red::Resultado::fallo (mensajes::noSePuedeEscribir (f), conArchivo (Causa::noSePuedeEscribir, f)); }
    inline red::Resultado cancelado()                                        { return red::Resultado::fallo (mensajes::cancelado(), motivo (Causa::cancelado)); }
    inline red::Resultado descargaVacia (const juce::String& direccion)      { return red::Resultado::fallo (mensajes::descargaVacia (direccion), conDireccion (Causa::descargaVacia, direccion)); }
    // Shares its cause with sinConexion: code that decides on the cause treats a cut transfer as a
    // lost connection, and only the text tells them apart.
    inline red::Resultado descargaIncompleta (const juce::String& direccion) { return red::Resultado::fallo (mensajes::descargaIncompleta (direccion), conDireccion (Causa::sinConexion, direccion)); }
    inline red::Resultado descargaDemasiadoGrande (const juce::String& direccion) { return red::Resultado::fallo (mensajes::descargaDemasiadoGrande (direccion), conDireccion (Causa::demasiadoGrande, direccion)); }
    inline red::Resultado conexionLenta (const juce::String& direccion)      { return red::Resultado::fallo (mensajes::conexionLenta (direccion), conDireccion (Causa::conexionLenta, direccion)); }
    inline red::Resultado zipDanado (const juce::File& zip)                  { return red::Resultado::fallo (mensajes::zipDanado (zip), conNombre (Causa::zipDanado, zip.getFileName())); }
    inline red::Resultado noSePuedeReemplazar (const juce::File& bundle)     { return red::Resultado::fallo (mensajes::noSePuedeReemplazar (bundle), conArchivo (Causa::enUso, bundle)); }
    inline red::Resultado noSePuedeCopiar (const juce::File& bundle)         { return red::Resultado::fallo (mensajes::noSePuedeCopiar (bundle), conArchivo (Causa::noSePuedeCopiar, bundle)); }
    inline red::Resultado zipSinPlugins (const juce::File& carpeta)          { return red::Resultado::fallo (mensajes::zipSinPlugins (carpeta), conNombre (Causa::zipSinPlugins, carpeta.getFileName())); }
    // Only a reaches the Motivo; b is named in the message alone.
    inline red::Resultado nombresQueChocan (const juce::File& zip, const juce::String& a, const juce::String& b) { return red::Resultado::fallo (mensajes::nombresQueChocan (zip, a, b), conNombre (Causa::nombreNoValido, a)); }
    // What the zip holds instead (trae) is listed only in the message.
    inline red::Resultado zipSinBundle (const juce::String& bundle, const juce::StringArray& trae) { return red::Resultado::fallo (mensajes::zipSinBundle (bundle, trae), conNombre (Causa::zipSinBundle, bundle)); }
    inline red::Resultado sumaDistinta (const juce::String& paquete)         { return red::Resultado::fallo (mensajes::sumaDistinta (paquete), conNombre (Causa::sumaDistinta, paquete)); }
    inline red::Resultado nombreNoValido (const juce::String& nombre)        { return red::Resultado::fallo (mensajes::nombreNoValido (nombre), conNombre (Causa::nombreNoValido, nombre)); }
    inline red::Resultado sinSumaFirmada (const juce::String& entrada)       { return red::Resultado::fallo (mensajes::sinSumaFirmada (entrada), conNombre (Causa::sinSumaFirmada, entrada)); }
    // This failure and the next two share the cause nombreNoValido with a bad catalogue name; the
    // offending path goes in nombre, and only the message says which rule it broke.
    inline red::Resultado nombreNoValidoEnZip (const juce::String& ruta)     { return red::Resultado::fallo (mensajes::nombreNoValidoEnZip (ruta), conNombre (Causa::nombreNoValido, ruta)); }
    inline red::Resultado rutaDemasiadoLarga (const juce::String& ruta)      { return red::Resultado::fallo (mensajes::rutaDemasiadoLarga (ruta), conNombre (Causa::nombreNoValido, ruta)); }
    inline red::Resultado fueraDelDestino (const juce::String& ruta)         { return red::Resultado::fallo (mensajes::fueraDelDestino (ruta), conNombre (Causa::nombreNoValido, ruta)); }
    inline red::Resultado noSeEscribeDestino (const juce::File& f)           { return red::Resultado::fallo (mensajes::noSeEscribeDestino (f), conArchivo (Causa::noSePuedeEscribir, f)); }
    inline red::Resultado noSeCreaCarpetaDestino (const juce::File& f)       { return red::Resultado::fallo (mensajes::noSeCreaCarpetaDestino (f), conArchivo (Causa::noSePuedeEscribir, f)); }
    // donde becomes a juce::File, which expects an absolute path.
    inline red::Resultado cerrojoPerdido (const juce::String& donde)         { return red::Resultado::fallo (mensajes::cerrojoPerdido (donde), conArchivo (Causa::cerrojoPerdido, juce::File (donde))); }
    // Needs both nombre and archivo, so the name is added by hand to what conArchivo gives.
    inline red::Resultado noTrae (const juce::String& paquete, const juce::File& programa) { auto m = conArchivo (Causa::gestorNoTrae, programa); m.nombre = paquete; return red::Resultado::fallo (mensajes::noTrae (paquete, programa), m); }
    inline red::Resultado firmaNoValida (const juce::File& programa)         { return red::Resultado::fallo (mensajes::firmaNoValida (programa), conArchivo (Causa::firmaNoValida, programa)); }
    inline red::Resultado noSePuedeApartar (const juce::File& programa)      { return red::Resultado::fallo (mensajes::noSePuedeApartar (programa), conArchivo (Causa::noSePuedeApartar, programa)); }
    inline red::Resultado noSePuedeColocarGestor (const juce::File& programa){ return red::Resultado::fallo (mensajes::noSePuedeColocarGestor (programa), conArchivo (Causa::noSePuedeColocar, programa)); }
    // clang-format on

    // No room on volumen for a download of necesarios bytes (more than that
    // when masDe; 0 when the size is not known), of which faltan more must be
    // freed (0: unknown): the volume is named, never a folder of ours.
    inline red::Resultado discoLleno (const juce::File& volumen, juce::int64 necesarios, bool masDe, juce::int64 faltan = 0)
    {
        // necesarios and masDe shape only the message; the Motivo keeps the volume and faltan.
        auto m = motivo (Causa::discoLleno);
        m.volumen = volumen;
        // A negative shortfall becomes 0, which readers of the Motivo take as unknown: -200 is
        // stored as 0.
        m.faltan = juce::jmax<juce::int64> (0, faltan);
        // With necesarios = 1536 and masDe true the text ends in "más de 1,5 KB libres"; with 0 it
        // names the volume and gives no size.
        return red::Resultado::fallo (mensajes::discoLlenoDescarga (volumen, necesarios, masDe), m);
    }

    // No room to write f (faltan bytes more needed, when known): the message
    // names f's volume, never a working folder of ours.
    inline red::Resultado discoLlenoEn (const juce::File& f, juce::int64 faltan = 0)
    {
        auto carpeta = f;

        // f and some of its parents may not exist yet, so this climbs to the nearest folder that
        // does: for D:\a\b\c.zip with only D:\a present, it stops at D:\a. A root is its own
        // parent in JUCE, which ends the loop when not even the drive is there.
        while (! carpeta.isDirectory() && carpeta.getParentDirectory() != carpeta)
            carpeta = carpeta.getParentDirectory();

        // Passing 0 for necesarios leaves the size out of the message, while faltan still reaches
        // the Motivo.
        return discoLleno (plataforma::volumenDe (carpeta), 0, false, faltan);
    }
}
