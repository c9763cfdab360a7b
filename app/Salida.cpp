/*
 * Reduces a job's outcome to one exit status. codigoDe decides by the outcome's kind and looks
 * further in three cases only: a refused catalogue goes by its rechazo, and a failed job or a
 * failed return by its motivo. The switches have no default, so a compiler can warn about a new
 * enumerator; until it is given a place, it ends as fallo.
 */
#include "app/Salida.h"

namespace salida
{
    namespace
    {
        // desdeDireccion matters for ilegible alone: true gives 5, false gives 1.
        Codigo deRechazo (gestor::Rechazo r, bool desdeDireccion)
        {
            switch (r)
            {
                case gestor::Rechazo::ninguno:
                    return hecho;

                case gestor::Rechazo::sinFirma:
                case gestor::Rechazo::anterior:
                case gestor::Rechazo::caducado:
                case gestor::Rechazo::serieMala:
                case gestor::Rechazo::caducaMala:
                case gestor::Rechazo::serieIlegible:
                case gestor::Rechazo::serieDanada:
                    return confianza;

                case gestor::Rechazo::servidor:
                    return red;

                case gestor::Rechazo::ilegible:
                    return desdeDireccion ? red : fallo;

                case gestor::Rechazo::noEsArchivo:
                    return fallo;
            }

            return fallo;
        }

        // Here red is both a status and the namespace of Motivo. Before "::" the language
        // considers only the namespace, while a plain red is the status 5.
        Codigo deMotivo (const red::Motivo& m)
        {
            using C = red::Motivo::Causa;

            switch (m.causa)
            {
                case C::sinConexion:
                case C::conexionLenta:
                case C::sinPaquete:
                case C::servidor:
                case C::descargaVacia:
                    return red;

                case C::discoLleno:
                case C::noSePuedeEscribir:
                case C::noSePuedeCopiar:
                    return disco;

                case C::enUso:
                    // The same status as the kind retenidos, so a caller sees 3 whichever way the
                    // program in use was noticed.
                    return retenido;

                // demasiadoGrande belongs with the refused packages, not with the disk being full.
                case C::sumaDistinta:
                case C::sinSumaFirmada:
                case C::firmaNoValida:
                case C::demasiadoGrande:
                    return confianza;

                // Causes with no status of their own. ninguna is here because the job did fail,
                // even with no cause given; in deRechazo, by contrast, ninguno counts as done.
                case C::ninguna:
                case C::cancelado:
                case C::archivoLocalFalta:
                case C::zipDanado:
                case C::zipSinPlugins:
                case C::zipSinBundle:
                case C::nombreNoValido:
                case C::cerrojoPerdido:
                case C::gestorNoTrae:
                case C::noSePuedeApartar:
                case C::noSePuedeColocar:
                case C::catalogoFalta:
                case C::catalogoDanado:
                    return fallo;
            }

            return fallo;
        }
    }

    // Names after T:: are kinds of outcome and bare names are statuses, so T::fallo need not give
    // fallo.
    Codigo codigoDe (const sesion::Desenlace& d, bool desdeDireccion)
    {
        using T = sesion::Desenlace::Tipo;

        switch (d.tipo)
        {
            case T::comprobado:
            case T::instalado:
            case T::gestorCambiado:
            case T::releido:
            case T::hecho:
            case T::vuelto:
            case T::mantenido:
            case T::soltado:
                return hecho;

            // A kept copy that changed on disk is not the one that was kept.
            case T::guardadoAlterado:
                return confianza;

            case T::sinAnterior:
                return fallo;

            // The holds list cannot be written where it must be.
            case T::mantenerImposible:
                return disco;

            case T::catalogoRechazado:
                return deRechazo (d.rechazo, desdeDireccion);

            case T::retenidos:
                return retenido;

            // A signed catalogue's entry without its checksum, or a name
            // that is no plain file name: nothing of it can be trusted.
            case T::entradaRechazada:
                return confianza;

            // Going back fails for the same causes as installing: vueltaFallida with enUso gives
            // 3, and with discoLleno gives 6.
            case T::fallo:
            case T::vueltaFallida:
                return deMotivo (d.motivo);

            case T::otraInstalacion:
            case T::ocupado:
                return ocupado;

            // The lock's file cannot be made where it must be.
            case T::cerrojoImposible:
                return disco;
        }

        // Reached only by a value that no case lists; an unknown outcome must not pass for
        // success.
        return fallo;
    }
}
