#include "install/Traida.h"
#include "install/Suma.h"
#include "gestor/Catalogo.h"
#include "gestor/Datos.h"
#include "red/Descarga.h"
#include "red/Mensajes.h"

namespace instalacion
{
    namespace
    {
        // Where the bytes go while they arrive.
        red::Parcial parcialDe (const Encargo& e, const juce::File& carpetaTrabajo)
        {
            if (gestor::esSha256 (e.sha256))
            {
                const auto carpeta = carpetaDescargas();
                carpeta.createDirectory();
                return red::Parcial::en (carpeta.getChildFile (e.sha256.toLowerCase() + ".zip"));
            }

            return red::Parcial::en (carpetaTrabajo.getChildFile (e.archivo));
        }

        Traido local (const Encargo& e)
        {
            Traido t;
            t.archivo = juce::File (e.origen).getChildFile (e.archivo);

            if (! t.archivo.existsAsFile())
                t.resultado = juce::Result::fail (mensajes::http (0, juce::URL (t.archivo).toString (false)));
            else
                t.resultado = comprobarSuma (t.archivo, e.sha256, e.archivo);

            return t;
        }
    }

    juce::File carpetaDescargas()
    {
        return gestor::carpetaDatosLocales().getChildFile ("descargas");
    }

    void Traido::soltar() const
    {
        if (descargado)
            red::Parcial::en (archivo).borrar();
    }

    juce::File Traido::dejarEn (const juce::File& destino)
    {
        if (! descargado)
            return archivo;

        const auto validador = red::Parcial::en (archivo).validador;

        if (archivo == destino || archivo.moveFileTo (destino))
        {
            validador.deleteFile();
            archivo = destino;
            descargado = false;
        }

        return archivo;
    }

    Traido traerPaquete (const Encargo& e, const juce::File& carpetaTrabajo, const red::Control& control)
    {
        if (! e.origen.startsWith ("http"))
            return local (e);

        const auto parcial = parcialDe (e, carpetaTrabajo);
        const juce::URL direccion (e.origen + e.archivo);
        const auto limites = red::limitesPaquete (e.bytes);
        constexpr int reintentos = (int) std::size (pausasReintento);

        Traido t;
        t.archivo = parcial.datos;
        t.descargado = true;

        for (int intento = 0;; ++intento)
        {
            if (control.etapa)
                control.etapa ({ e.etiqueta, intento, reintentos });

            const auto r = red::descargarReanudable (direccion, parcial, control, e.bytes, limites);

            if (r.resultado.wasOk())
                break;

            if (! r.deRed || intento == reintentos || ! control.esperar (pausasReintento[intento]))
            {
                t.resultado = r.resultado;
                return t;
            }
        }

        // Checked before anything is unpacked: nothing installed is touched,
        // and bytes that do not match are never tried again.
        t.resultado = comprobarSuma (parcial.datos, e.sha256, e.archivo);

        if (t.resultado.failed())
            parcial.borrar();

        return t;
    }

    void borrarDescargasViejas()
    {
        const auto carpeta = carpetaDescargas();

        if (! carpeta.isDirectory())
            return;

        const auto limite = juce::Time::getCurrentTime() - juce::RelativeTime::days (30);

        for (const auto& e : juce::RangedDirectoryIterator (carpeta, false, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        {
            const auto nombre = e.getFile().getFileName();
            const auto clave = nombre.upToFirstOccurrenceOf (".", false, false);

            // Only names this program gives its downloads.
            if (gestor::esSha256 (clave) && clave == clave.toLowerCase()
                && (nombre.endsWith (".zip") || nombre.endsWith (".zip.validador") || nombre.endsWith (".zip.validador.nuevo"))
                && e.getModificationTime() < limite)
                e.getFile().deleteFile();
        }
    }
}
