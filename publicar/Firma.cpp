// claves, firmar and verificar: the catalogue's Ed25519 signature, made with
// libsodium and checked by the program's own check.
#include "publicar/Comun.h"
#include "gestor/FechaUTC.h"
#include "gestor/Firmado.h"
#include "plataforma/Plataforma.h"
#include <sodium.h>

namespace publicar
{
    namespace
    {
        juce::String hex (const unsigned char* datos, size_t tamano)
        {
            return juce::String::toHexString (datos, (int) tamano, 0).toLowerCase();
        }

        juce::File firmaDe (const juce::File& catalogo)
        {
            return catalogo.getSiblingFile (catalogo.getFileName() + ".sig");
        }

        // The key pair of the seed kept in the secret file.
        bool leerSecreto (const juce::File& secreto, unsigned char (&publica)[crypto_sign_PUBLICKEYBYTES],
                          unsigned char (&secreta)[crypto_sign_SECRETKEYBYTES])
        {
            juce::MemoryBlock bytes;

            if (! secreto.existsAsFile() || secreto.getSize() > 256 || ! secreto.loadFileAsData (bytes))
                return false;

            const auto texto = bytes.toString().trim();
            unsigned char semilla[crypto_sign_SEEDBYTES];

            if (texto.length() != (int) sizeof (semilla) * 2 || ! texto.containsOnly ("0123456789abcdefABCDEF"))
                return false;

            for (size_t i = 0; i < sizeof (semilla); ++i)
                semilla[i] = (unsigned char) texto.substring ((int) (2 * i), (int) (2 * i + 2)).getHexValue32();

            const bool ok = crypto_sign_seed_keypair (publica, secreta, semilla) == 0;
            sodium_memzero (semilla, sizeof (semilla));
            return ok;
        }
    }

    Faltas claves (const juce::File& secreto, juce::String& publica)
    {
        Faltas faltas;

        if (sodium_init() < 0)
            return { "libsodium cannot start" };

        if (secreto.exists())
            return { secreto.getFullPathName() + ": already exists; a key is never overwritten" };

        unsigned char semilla[crypto_sign_SEEDBYTES], clavePublica[crypto_sign_PUBLICKEYBYTES], secreta[crypto_sign_SECRETKEYBYTES];
        randombytes_buf (semilla, sizeof (semilla));
        crypto_sign_seed_keypair (clavePublica, secreta, semilla);

        const auto texto = hex (semilla, sizeof (semilla)) + "\n";
        sodium_memzero (semilla, sizeof (semilla));
        sodium_memzero (secreta, sizeof (secreta));

        if (! secreto.getParentDirectory().isDirectory()
            || ! plataforma::crearArchivoPrivado (secreto, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8())))
            return { secreto.getFullPathName() + ": cannot be written" };

        publica = hex (clavePublica, sizeof (clavePublica));
        return faltas;
    }

    Faltas firmar (const juce::File& catalogo, const juce::File& secreto)
    {
        Faltas faltas;
        unsigned char publica[crypto_sign_PUBLICKEYBYTES], secreta[crypto_sign_SECRETKEYBYTES];

        if (sodium_init() < 0 || ! leerSecreto (secreto, publica, secreta))
            return { secreto.getFullPathName() + ": not a secret made by \"claves\"" };

        const auto documento = leerCatalogo (catalogo, faltas);

        // A catalogue every program would refuse is not signed.
        if (faltas.isEmpty() && ! gestor::leerVigencia (documento))
            faltas.add (catalogo.getFullPathName() + ": no valid \"serie\" and \"caduca\" (run \"completar\")");

        juce::MemoryBlock bytes;

        if (faltas.isEmpty() && leerBytes (catalogo, bytes))
        {
            juce::MemoryBlock firma (crypto_sign_BYTES);
            crypto_sign_detached (static_cast<unsigned char*> (firma.getData()), nullptr,
                                  static_cast<const unsigned char*> (bytes.getData()), bytes.getSize(), secreta);

            if (! escribirSeguro (firmaDe (catalogo), firma))
                faltas.add (firmaDe (catalogo).getFullPathName() + ": cannot be written");
        }

        sodium_memzero (secreta, sizeof (secreta));
        return faltas;
    }

    Faltas verificar (const juce::File& catalogo, const juce::String& publica, juce::Time ahora)
    {
        juce::MemoryBlock bytes, firma;

        if (! leerBytes (catalogo, bytes))
            return { catalogo.getFullPathName() + ": cannot be read" };

        const auto archivoFirma = firmaDe (catalogo);

        if (! archivoFirma.existsAsFile() || archivoFirma.getSize() > 64 || ! archivoFirma.loadFileAsData (firma))
            return { archivoFirma.getFullPathName() + ": missing" };

        const auto r = gestor::revisarFirmado (bytes, firma, publica, 0, ahora);

        switch (r.rechazo)
        {
            case gestor::Rechazo::ninguno: return {};
            case gestor::Rechazo::sinFirma: return { archivoFirma.getFullPathName() + ": not this catalogue's signature by that key" };
            case gestor::Rechazo::caducado: return { catalogo.getFullPathName() + ": expired at " + gestor::textoFechaUTC (r.vigencia.caduca) };
            case gestor::Rechazo::anterior:
            case gestor::Rechazo::ilegible: break;
        }

        return { catalogo.getFullPathName() + ": not a catalogue with a valid \"serie\" and \"caduca\"" };
    }
}
