// claves, firmar and verificar: the catalogue's Ed25519 signature, made with
// libsodium and checked by the program's own check.
#include "publicar/Comun.h"
#include "gestor/FechaUTC.h"
#include "gestor/Comprobacion.h"
#include "gestor/Firmado.h"
#include "plataforma/Plataforma.h"
#include <cstring>
#include <sodium.h>
#if ! JUCE_WINDOWS
#include <sys/stat.h>
#endif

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

        // Others may read the file (Linux: its mode; Windows: not told).
        bool legibleParaOtros (const juce::File& archivo)
        {
#if JUCE_WINDOWS
            // False leaves out both the refusal of an older secret and the warning in firmar.
            juce::ignoreUnused (archivo);
            return false;
#else
            struct stat st
            {
            };

            // A stat that fails counts as readable, the stricter answer. Mode 0640 has the group
            // bit and gives true; 0600 gives false.
            return ::stat (archivo.getFullPathName().toRawUTF8(), &st) != 0 || (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
#endif
        }

        // The two failures are kept apart for firmar, which explains each in its own words. bien
        // is the one result after which the key buffers may be used.
        enum class Secreto
        {
            bien,
            noEsSecreto,
            ajeno // the older form readable by others: a public key, as like as not
        };

        // The key pair of the seed kept in the secret file.
        Secreto leerSecreto (const juce::File& secreto, unsigned char (&publica)[crypto_sign_PUBLICKEYBYTES],
                             unsigned char (&secreta)[crypto_sign_SECRETKEYBYTES])
        {
            juce::MemoryBlock bytes;

            if (leerArchivo (secreto, 256, bytes) != plataforma::FalloLectura::ninguno)
                return Secreto::noEsSecreto;

            auto texto = bytes.toString().trim();
            // Remembered before the prefix is cut off, as the permission test further down depends
            // on it.
            const bool formaNueva = texto.startsWith (prefijoSecreto);

            if (formaNueva)
                texto = texto.substring ((int) std::strlen (prefijoSecreto));

            unsigned char semilla[crypto_sign_SEEDBYTES];

            // A seed is 32 bytes, so 64 digits. Testing this here means that the loop below fills
            // each byte and meets nothing but hexadecimal digits.
            if (texto.length() != (int) sizeof (semilla) * 2 || ! texto.containsOnly ("0123456789abcdefABCDEF"))
                return Secreto::noEsSecreto;

            // A public key is also 64 hexadecimal digits, so without the prefix the text alone
            // cannot tell them apart; the file's permissions decide. With the prefix, a readable
            // file is accepted and firmar warns.
            if (! formaNueva && legibleParaOtros (secreto))
                return Secreto::ajeno;

            // Two digits a byte: i = 0 takes digits 0 and 1, i = 31 takes 62 and 63; "a3" becomes
            // 163.
            for (size_t i = 0; i < sizeof (semilla); ++i)
                semilla[i] = (unsigned char) texto.substring ((int) (2 * i), (int) (2 * i + 2)).getHexValue32();

            const bool ok = crypto_sign_seed_keypair (publica, secreta, semilla) == 0;
            // sodium_memzero, since a compiler may drop a plain memset on a buffer that is not
            // read again.
            sodium_memzero (semilla, sizeof (semilla));
            return ok ? Secreto::bien : Secreto::noEsSecreto;
        }
    }

    // publica is set on success alone. The file holds the seed, from which leerSecreto derives the
    // same pair each time.
    Faltas claves (const juce::File& secreto, juce::String& publica)
    {
        Faltas faltas;

        // A library already started gives 1, so just negative values are failures.
        if (sodium_init() < 0)
            return { "libsodium cannot start" };

        if (secreto.exists())
            return { secreto.getFullPathName() + ": already exists; a key is never overwritten" };

        unsigned char semilla[crypto_sign_SEEDBYTES], clavePublica[crypto_sign_PUBLICKEYBYTES], secreta[crypto_sign_SECRETKEYBYTES];
        randombytes_buf (semilla, sizeof (semilla));
        crypto_sign_seed_keypair (clavePublica, secreta, semilla);

        const auto texto = prefijoSecreto + hex (semilla, sizeof (semilla)) + "\n";
        // Cleared once its digits are in texto, not before; the secret key is not stored, so it
        // can go too.
        sodium_memzero (semilla, sizeof (semilla));
        sodium_memzero (secreta, sizeof (secreta));

        if (! secreto.getParentDirectory().isDirectory()
            || ! plataforma::crearArchivoPrivado (secreto, juce::MemoryBlock (texto.toRawUTF8(), texto.getNumBytesAsUTF8())))
            return { secreto.getFullPathName() + ": cannot be written" };

        publica = hex (clavePublica, sizeof (clavePublica));
        return faltas;
    }

    // For callers with no use for the public key; the warnings are dropped too.
    Faltas firmar (const juce::File& catalogo, const juce::File& secreto)
    {
        juce::String publica;
        Faltas avisos;
        return firmar (catalogo, secreto, publica, avisos);
    }

    // Entries in avisos do not stop the signing; faults do. clavePublica is filled as soon as the
    // secret is read, even if the catalogue is then refused.
    Faltas firmar (const juce::File& catalogo, const juce::File& secreto, juce::String& clavePublica, Faltas& avisos)
    {
        Faltas faltas;
        unsigned char publica[crypto_sign_PUBLICKEYBYTES], secreta[crypto_sign_SECRETKEYBYTES];

        if (sodium_init() < 0)
            return { "libsodium cannot start" };

        switch (leerSecreto (secreto, publica, secreta))
        {
            case Secreto::bien: break;
            case Secreto::noEsSecreto: return { secreto.getFullPathName() + ": not a secret made by \"claves\"" };
            case Secreto::ajeno:
                return { secreto.getFullPathName() + ": readable by others and without \"" + juce::String (prefijoSecreto)
                         + "\": a public key, not a secret made by \"claves\"" };
        }

        if (legibleParaOtros (secreto))
            avisos.add ("warning: " + secreto.getFullPathName() + " is readable by other accounts; keep the secret private (chmod 600)");

        clavePublica = hex (publica, sizeof (publica));

        const auto documento = leerCatalogo (catalogo, faltas);

        // A catalogue every program would refuse is not signed.
        if (faltas.isEmpty() && ! gestor::leerVigencia (documento))
            faltas.add (catalogo.getFullPathName() + ": no valid \"serie\" and \"caduca\" (run \"completar\")");

        juce::MemoryBlock bytes;

        if (faltas.isEmpty() && leerBytes (catalogo, bytes))
        {
            juce::MemoryBlock firma (crypto_sign_BYTES);
            // The signature covers the file's bytes, not the parsed document, so even a change of
            // spacing calls for a new one. Its length is fixed at 64, hence the null in place of a
            // length to fill.
            crypto_sign_detached (static_cast<unsigned char*> (firma.getData()), nullptr,
                                  static_cast<const unsigned char*> (bytes.getData()), bytes.getSize(), secreta);

            if (! escribirSeguro (firmaDe (catalogo), firma))
                faltas.add (firmaDe (catalogo).getFullPathName() + ": cannot be written");
        }

        // Past the switch no path returns before this line, so the key is cleared whether or not
        // there were faults.
        sodium_memzero (secreta, sizeof (secreta));
        return faltas;
    }

    // Needs the public key alone, and stops at the first fault.
    Faltas verificar (const juce::File& catalogo, const juce::String& publica, juce::Time ahora)
    {
        juce::MemoryBlock bytes, firma;

        if (const auto fallo = leerArchivo (catalogo, (size_t) gestor::tamanoMaximoCatalogo, bytes); fallo != plataforma::FalloLectura::ninguno)
            return { catalogo.getFullPathName() + ": " + porQueNoSeLee (fallo, (size_t) gestor::tamanoMaximoCatalogo) };

        const auto archivoFirma = firmaDe (catalogo);

        // exists follows links, so a broken one seems absent; the second test sends it on to
        // leerArchivo, which gives its own fault.
        if (! archivoFirma.exists() && ! archivoFirma.isSymbolicLink())
            return { archivoFirma.getFullPathName() + ": missing" };

        // Exactly a signature's 64 bytes, counted as read.
        if (const auto fallo = leerArchivo (archivoFirma, 64, firma); fallo != plataforma::FalloLectura::ninguno)
            return { archivoFirma.getFullPathName() + ": " + porQueNoSeLee (fallo, 64) };

        const auto r = gestor::revisarFirmado (bytes, firma, publica, 0, ahora);

        switch (r.rechazo)
        {
            case gestor::Rechazo::ninguno: return {};
            case gestor::Rechazo::sinFirma: return { archivoFirma.getFullPathName() + ": not this catalogue's signature by that key" };
            case gestor::Rechazo::caducado: return { catalogo.getFullPathName() + ": expired at " + gestor::textoFechaUTC (r.vigencia.caduca) };
            case gestor::Rechazo::serieMala: return { catalogo.getFullPathName() + ": \"serie\" must be an integer from 1 to 9223372036854775807" };
            case gestor::Rechazo::caducaMala: return { catalogo.getFullPathName() + ": \"caduca\" must be a time as YYYY-MM-DDTHH:MM:SSZ" };
            // These share the general message below; with no default, a compiler can warn here
            // when Rechazo gains a value.
            case gestor::Rechazo::anterior:
            case gestor::Rechazo::serieIlegible:
            case gestor::Rechazo::serieDanada:
            case gestor::Rechazo::servidor:
            case gestor::Rechazo::noEsArchivo:
            case gestor::Rechazo::ilegible: break;
        }

        return { catalogo.getFullPathName() + ": not a catalogue with a valid \"serie\" and \"caduca\"" };
    }
}
