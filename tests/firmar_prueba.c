// Signs a file the way a maker signs a new manager for the Linux build: an
// Ed25519 detached signature written beside it as "<file>.sig". The key pair
// comes from a seed given in hexadecimal (a test key, never a real one).
//   firmar_prueba SEED            prints the public key in hexadecimal
//   firmar_prueba SEED FILE       writes FILE.sig
#include <sodium.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char* leer (const char* ruta, size_t* longitud)
{
    FILE* f = fopen (ruta, "rb");
    if (f == NULL)
        return NULL;

    size_t capacidad = 1 << 20, usado = 0, leido;
    unsigned char* datos = malloc (capacidad);

    while (datos != NULL && (leido = fread (datos + usado, 1, capacidad - usado, f)) > 0)
    {
        usado += leido;
        if (usado == capacidad)
            datos = realloc (datos, capacidad *= 2);
    }

    const int error = ferror (f);
    fclose (f);

    if (error)
    {
        free (datos);
        return NULL;
    }

    *longitud = usado;
    return datos;
}

int main (int argc, char** argv)
{
    unsigned char semilla[crypto_sign_SEEDBYTES], publica[crypto_sign_PUBLICKEYBYTES], secreta[crypto_sign_SECRETKEYBYTES];
    size_t longitudSemilla = 0;

    if (argc < 2 || argc > 3 || sodium_init() < 0
        || sodium_hex2bin (semilla, sizeof semilla, argv[1], strlen (argv[1]), NULL, &longitudSemilla, NULL) != 0
        || longitudSemilla != sizeof semilla)
    {
        fprintf (stderr, "usage: firmar_prueba SEED_HEX [FILE]\n");
        return 2;
    }

    crypto_sign_seed_keypair (publica, secreta, semilla);

    if (argc == 2)
    {
        char hex[2 * sizeof publica + 1];
        puts (sodium_bin2hex (hex, sizeof hex, publica, sizeof publica));
        return 0;
    }

    size_t longitud = 0;
    unsigned char* datos = leer (argv[2], &longitud);

    if (datos == NULL)
    {
        fprintf (stderr, "cannot read %s\n", argv[2]);
        return 1;
    }

    unsigned char firma[crypto_sign_BYTES];
    crypto_sign_detached (firma, NULL, datos, longitud, secreta);
    free (datos);

    char ruta[4096];
    snprintf (ruta, sizeof ruta, "%s.sig", argv[2]);
    FILE* f = fopen (ruta, "wb");

    if (f == NULL || fwrite (firma, 1, sizeof firma, f) != sizeof firma || fclose (f) != 0)
    {
        fprintf (stderr, "cannot write %s\n", ruta);
        return 1;
    }

    return 0;
}
