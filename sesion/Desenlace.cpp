/*
 * Turns the result structs of install, new-manager and going-back jobs into one Desenlace, the
 * value a session hands to its listener. Each converter looks at the lock first, since a job that
 * never took it has nothing else to tell, and then picks a single kind by a fixed precedence.
 * esError sorts those kinds into failures and the rest.
 */
#include "sesion/Desenlace.h"

namespace sesion
{
    bool Desenlace::esError() const noexcept
    {
        // No default label, so a compiler can warn when a new kind is not sorted here. Refusals
        // that changed nothing, such as sinAnterior or ocupado, count as errors too.
        switch (tipo)
        {
            case Tipo::comprobado:
            case Tipo::instalado:
            case Tipo::gestorCambiado:
            case Tipo::releido:
            case Tipo::hecho:
            case Tipo::vuelto:
            case Tipo::mantenido:
            case Tipo::soltado:
                return false;

            case Tipo::guardadoAlterado:
            case Tipo::sinAnterior:
            case Tipo::vueltaFallida:

            case Tipo::catalogoRechazado:
            case Tipo::retenidos:
            case Tipo::entradaRechazada:
            case Tipo::fallo:
            case Tipo::otraInstalacion:
            case Tipo::cerrojoImposible:
            case Tipo::ocupado:
            case Tipo::mantenerImposible:
                return true;
        }

        // Reached only when tipo holds a value outside the enumeration, which then counts as an
        // error.
        return true;
    }

    // Every value but imposible becomes otraInstalacion, so callers must rule out tomado first.
    // Sesion::alTerminar relies on that kind to keep watching for the lock's release.
    Desenlace Desenlace::sinCerrojo (plataforma::Cerrojo cerrojo)
    {
        Desenlace d;

        if (cerrojo == plataforma::Cerrojo::imposible)
        {
            d.tipo = Tipo::cerrojoImposible;
            d.lugar = plataforma::lugarDelCerrojo();
        }
        else
        {
            d.tipo = Tipo::otraInstalacion;
        }

        return d;
    }

    // Which of an install's results the user hears of: its failure, else the
    // plugins it skipped, else the refused entry, else how many went in.
    Desenlace Desenlace::deInstalacion (const instalacion::ResultadoInstalacion& r)
    {
        if (r.cerrojo != plataforma::Cerrojo::tomado)
            return sinCerrojo (r.cerrojo);

        Desenlace d;

        if (r.resultado.failed())
        {
            d.tipo = Tipo::fallo;
            d.detalle = r.resultado.getErrorMessage();
            d.motivo = r.resultado.motivo();
        }
        else if (! r.retenidos.isEmpty())
        {
            d.tipo = Tipo::retenidos;

            for (const auto& b : r.retenidos)
            {
                d.plugins.add (b.plugin);
                d.programas.addArray (b.programas);
            }

            // One program may hold several bundles: lists "A, B" and "B" end as "A, B". The
            // comparison is case-sensitive.
            d.programas.removeDuplicates (false);
        }
        else if (r.rechazo.failed())
        {
            d.tipo = Tipo::entradaRechazada;
            d.detalle = r.rechazo.getErrorMessage();
            d.motivo = r.rechazo.motivo();
        }
        else
        {
            d.tipo = Tipo::instalado;
        }

        // Set whichever kind was chosen, so a failed or partly skipped install still tells how
        // many plugins went in and which formats were removed.
        d.cantidad = r.instalados;
        d.retirados = r.retirados;
        return d;
    }

    Desenlace Desenlace::deGestor (const instalacion::ResultadoGestor& r)
    {
        if (r.cerrojo != plataforma::Cerrojo::tomado)
            return sinCerrojo (r.cerrojo);

        Desenlace d;

        if (r.resultado.failed())
        {
            d.tipo = Tipo::fallo;
            d.detalle = r.resultado.getErrorMessage();
            d.motivo = r.resultado.motivo();
        }
        else
        {
            d.tipo = Tipo::gestorCambiado;
        }

        return d;
    }

    Desenlace Desenlace::deVuelta (const instalacion::ResultadoVuelta& r)
    {
        if (r.cerrojo != plataforma::Cerrojo::tomado)
            return sinCerrojo (r.cerrojo);

        Desenlace d;
        d.nombre = r.nombre;
        d.version = r.version;

        // The specific causes are tested before resultado, so a failure reported along with one of
        // them does not hide it behind vueltaFallida.
        if (r.retenido)
        {
            d.tipo = Tipo::retenidos;
            d.plugins.add (r.retenido->plugin);
            d.programas = r.retenido->programas;
        }
        else if (r.sinAnterior)
        {
            d.tipo = Tipo::sinAnterior;
        }
        else if (r.alterado)
        {
            d.tipo = Tipo::guardadoAlterado;
        }
        else if (r.resultado.failed())
        {
            d.tipo = Tipo::vueltaFallida;
            d.detalle = r.resultado.getErrorMessage();
            d.motivo = r.resultado.motivo();
        }
        else
        {
            d.tipo = Tipo::vuelto;
        }

        return d;
    }
}
