#include "sesion/Desenlace.h"

namespace sesion
{
    bool Desenlace::esError() const noexcept
    {
        switch (tipo)
        {
            case Tipo::comprobado:
            case Tipo::instalado:
            case Tipo::gestorCambiado:
            case Tipo::releido:
            case Tipo::hecho:
            case Tipo::mantenido:
            case Tipo::soltado:
                return false;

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

        return true;
    }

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
        }
        else if (! r.retenidos.isEmpty())
        {
            d.tipo = Tipo::retenidos;

            for (const auto& b : r.retenidos)
            {
                d.plugins.add (b.plugin);
                d.programas.addArray (b.programas);
            }

            d.programas.removeDuplicates (false);
        }
        else if (r.rechazo.failed())
        {
            d.tipo = Tipo::entradaRechazada;
            d.detalle = r.rechazo.getErrorMessage();
        }
        else
        {
            d.tipo = Tipo::instalado;
        }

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
        }
        else
        {
            d.tipo = Tipo::gestorCambiado;
        }

        return d;
    }
}
