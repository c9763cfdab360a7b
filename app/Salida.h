#pragma once

#include "sesion/Desenlace.h"

// The command line's exit statuses. Published in the README: a value keeps
// its meaning for ever; new kinds of failure get new values.
namespace salida
{
    enum Codigo
    {
        hecho = 0,
        fallo = 1,
        uso = 2,
        retenido = 3,  // a running program holds a plugin
        confianza = 4, // signature, serial, expiry or checksum refused
        red = 5,       // the network or the server failed
        disco = 6,     // the disk is full or cannot be written
        ocupado = 7    // another install is running
    };

    // The status of a job's outcome, read from its kind alone, never from its
    // words. desdeDireccion: the catalogue comes from an address, not a file
    // (an unreadable one is then the network's failure).
    Codigo codigoDe (const sesion::Desenlace& d, bool desdeDireccion);
}
