#include "install/Traida.h"
#include "install/Suma.h"
#include "install/Tiempos.h"
#include "gestor/Catalogo.h"
#include "gestor/Datos.h"
#include "red/Descarga.h"
#include "red/Fallos.h"
#include "plataforma/ArchivosPropios.h"
#include <optional>

namespace instalacion
{
    namespace
    {
        // Where the bytes go while they arrive: kept across runs only in a
        // folder no other account can reach, else in the job's own.
        red::Parcial parcialDe (const Encargo& e, const juce::File& carpetaTrabajo)
        {
            const auto carpeta = plataforma::carpetaDescargas();

            if (gestor::esSha256 (e.sha256) && plataforma::prepararCarpetaPropia (carpeta))
                return red::Parcial::en (carpeta.getChildFile (e.sha256.toLowerCase() + ".zip"));

            return red::Parcial::en (carpetaTrabajo.getChildFile (e.archivo));
        }

        // Only names this program gives its kept downloads.
        bool esDescargaGuardada (const juce::File& f)
        {
            const auto nombre = f.getFileName();
            const auto clave = nombre.upToFirstOccurrenceOf (".", false, false);
            return gestor::esSha256 (clave) && clave == clave.toLowerCase()
                   && (nombre.endsWith (".zip") || nombre.endsWith (".zip.validador") || nombre.endsWith (".zip.validador.nuevo"));
        }

        // The kept downloads in carpeta last changed before antesDe (all of
        // them without it); links are removed, never followed. True when any went.
        bool borrarDescargas (const juce::File& carpeta, std::optional<juce::Time> antesDe)
        {
            bool alguna = false;

            if (! carpeta.isDirectory())
                return false;

            for (const auto& e : juce::RangedDirectoryIterator (carpeta, false, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
                if (esDescargaGuardada (e.getFile()) && (! antesDe || e.getModificationTime() < *antesDe))
                    alguna = e.getFile().deleteFile() || alguna;

            return alguna;
        }

        Traido local (const Encargo& e)
        {
            Traido t;
            t.archivo = juce::File (e.origen).getChildFile (e.archivo);

            if (! t.archivo.existsAsFile())
                t.resultado = fallos::archivoLocalFalta (t.archivo);
            else
                t.resultado = comprobarSuma (t.archivo, e.sha256, e.archivo);

            return t;
        }
    }

    void Traido::soltar() const
    {
        const tiempos::Tramo tramo (tiempos::Paso::limpieza);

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

        // Computed as the bytes arrive when they all come in one go; read
        // back from the file otherwise (what an earlier try or run held).
        const bool conSuma = e.sha256.isNotEmpty();
        juce::String calculada;

        Traido t;
        t.archivo = parcial.datos;
        t.descargado = true;

        for (int intento = 0;; ++intento)
        {
            const tiempos::Tramo tramo (tiempos::Paso::traer);

            if (control.etapa)
                control.etapa ({ e.etiqueta, intento, reintentos });

            auto r = red::descargarReanudable (direccion, parcial, control, e.bytes, limites, conSuma);

            // What other installs left (a kill, a closed window) gives its room
            // back before it fails this one.
            if (r.fallo == red::Fallo::discoLleno && parcial.datos.getParentDirectory() == plataforma::carpetaDescargas()
                && borrarDescargas (plataforma::carpetaDescargas(), std::nullopt))
                r = red::descargarReanudable (direccion, parcial, control, e.bytes, limites, conSuma);

            if (r.resultado.wasOk())
            {
                calculada = r.sha256;
                break;
            }

            if (! r.deRed() || intento == reintentos || ! control.esperar (pausasReintento[intento]))
            {
                t.resultado = r.resultado;
                t.fallo = r.fallo;
                return t;
            }
        }

        // Checked before anything is unpacked: nothing installed is touched,
        // and bytes that do not match are never tried again.
        t.resultado = calculada.isNotEmpty() ? compararSuma (calculada, e.sha256, e.archivo)
                                             : comprobarSuma (parcial.datos, e.sha256, e.archivo);

        if (t.resultado.failed())
            parcial.borrar();

        return t;
    }

    void borrarDescargasViejas()
    {
        // Never through a folder another account could have put in its place.
        if (const auto carpeta = plataforma::carpetaDescargas(); plataforma::prepararCarpetaPropia (carpeta))
            borrarDescargas (carpeta, juce::Time::getCurrentTime() - juce::RelativeTime::days (30));

        // Where earlier versions kept them, in each user's own data: never
        // used again, so they go whatever their age.
        borrarDescargas (gestor::carpetaDatosLocales().getChildFile ("descargas"), std::nullopt);
    }
}
