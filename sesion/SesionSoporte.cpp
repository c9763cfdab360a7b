/*
 * Gathers on the worker what a support file needs, the catalogue's bytes read afresh included, and
 * leaves the writing to soporte::escribir, whose result alone decides the outcome.
 */
#include "sesion/Sesion.h"
#include "sesion/Configuracion.h"
#include "sesion/Soporte.h"
#include "gestor/Analisis.h"
#include "gestor/Comprobacion.h"

namespace sesion
{
    Sesion::Admision Sesion::soporte (const juce::File& destino)
    {
        // actual is copied while still on the message thread, since the worker must not read it as
        // it may change.
        return admitir ([this, destino, catalogo = actual] (std::optional<gestor::Catalogo>&) {
            ::soporte::Datos datos;
            datos.versionPrograma = configuracion::version;
            datos.ubicacionCatalogo = origen.ubicacionCatalogo;
            datos.catalogo = catalogo;

            if (origen.ubicacionCatalogo.isNotEmpty())
                datos.bytesCatalogo = gestor::leerDeUbicacion (origen.ubicacionCatalogo, gestor::tamanoMaximoCatalogo, &cancelacion);

            Desenlace d;

            if (const auto r = ::soporte::escribir (destino, datos); r.failed())
            {
                d.tipo = Desenlace::Tipo::fallo;
                d.detalle = r.getErrorMessage();
            }

            return d;
        });
    }
}
