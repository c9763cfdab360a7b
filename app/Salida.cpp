#include "app/Salida.h"

namespace salida
{
    namespace
    {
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
    }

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
                return hecho;

            case T::catalogoRechazado:
                return deRechazo (d.rechazo, desdeDireccion);

            case T::retenidos:
                return retenido;

            // A signed catalogue's entry without its checksum, or a name
            // that is no plain file name: nothing of it can be trusted.
            case T::entradaRechazada:
                return confianza;

            // The failure carries no kind of its own yet: the words alone say
            // whether it was the network, the disk or a checksum.
            case T::fallo:
                return fallo;

            case T::otraInstalacion:
            case T::ocupado:
                return ocupado;

            // The lock's file cannot be made where it must be.
            case T::cerrojoImposible:
                return disco;
        }

        return fallo;
    }
}
