#pragma once

// What the self-update and self-placement tests share: a signing key pair of
// their own, packages, stand-in program files and the update fixture.
#include "install/Colocacion.h"
#include "red/Mensajes.h"
#include "Ayudas.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace instalacion;

namespace prueba
{
    // A signing key pair made for the test; its public half is what the update
    // is told to trust.
    struct Claves
    {
        Claves()
        {
            if (sodium_init() < 0)
                ADD_FAILURE() << "libsodium";

            crypto_sign_keypair (publica, secreta);
            hex = juce::String::toHexString (publica, (int) sizeof (publica), 0);
        }

        juce::MemoryBlock firmar (const juce::MemoryBlock& datos) const
        {
            juce::MemoryBlock firma (crypto_sign_BYTES);
            crypto_sign_detached (static_cast<unsigned char*> (firma.getData()), nullptr,
                                  static_cast<const unsigned char*> (datos.getData()), datos.getSize(), secreta);
            return firma;
        }

        unsigned char publica[crypto_sign_PUBLICKEYBYTES];
        unsigned char secreta[crypto_sign_SECRETKEYBYTES];
        juce::String hex;
    };

    inline juce::MemoryBlock bytes (const juce::String& texto)
    {
        return { texto.toRawUTF8(), texto.getNumBytesAsUTF8() };
    }

    inline juce::String leer (const juce::File& f)
    {
        return f.loadFileAsString();
    }

    inline bool ejecutable (const juce::File& f)
    {
        return ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
    }

    using EntradasBinarias = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

    inline juce::MemoryBlock zip (const EntradasBinarias& entradas)
    {
        juce::ZipFile::Builder constructor;

        for (const auto& [ruta, datos] : entradas)
            constructor.addEntry (new juce::MemoryInputStream (datos, true), 6, ruta, juce::Time::getCurrentTime());

        juce::MemoryOutputStream salida;
        constructor.writeToStream (salida, nullptr);
        return salida.getMemoryBlock();
    }

    // A stand-in for a manager program: it writes the path it was started as
    // into marca. relleno makes it larger without changing what it does.
    inline juce::MemoryBlock programaQueAnota (const juce::File& marca, int relleno = 0)
    {
        juce::MemoryOutputStream texto;
        texto << "#!/bin/sh\necho \"$0\" > '" << marca.getFullPathName() << "'\nexit 0\n";

        for (int i = 0; i < relleno; i += 64)
            texto << "# " << juce::String::repeatedString ("x", 61) << "\n";

        return texto.getMemoryBlock();
    }

    // A tmpfs of the given size on a fresh folder, for a program folder on
    // another file system than the update folder; unmounted afterwards.
    struct Montaje
    {
        Montaje (const juce::File& carpeta, const juce::String& tamano) : punto (carpeta)
        {
            punto.createDirectory();
            ok = ::mount ("tmpfs", punto.getFullPathName().toRawUTF8(), "tmpfs", 0,
                          ("size=" + tamano).toRawUTF8()) == 0;
        }

        ~Montaje()
        {
            if (ok)
                ::umount2 (punto.getFullPathName().toRawUTF8(), MNT_DETACH);
        }

        juce::File punto;
        bool ok = false;
    };

    // The self-update against the loopback server, with a stand-in program
    // file and every place in a sandbox.
    struct GestorNuevo : public ::testing::Test
    {
        GestorNuevo()
        {
            escribir (programa, "viejo");
            programa.setExecutePermission (true);
            nuevo = programaQueAnota (marca);
        }

        // The package as the maker publishes it: the program file and its
        // signature inside a folder named after the version.
        EntradasBinarias firmado (const juce::MemoryBlock& contenido) const
        {
            return { { "Vorquelindra 1.2/LEEME.txt", bytes ("1.2") },
                     { "Vorquelindra 1.2/Vorquelindra", contenido },
                     { "Vorquelindra 1.2/Vorquelindra.sig", claves.firmar (contenido) } };
        }

        void servir (const juce::MemoryBlock& paquete)
        {
            servidor.poner ("/descargas/Gestor.zip", Respuesta::datos (paquete));
        }

        red::Resultado actualizar (const juce::String& paquete = "Gestor.zip")
        {
            return actualizarGestor (base, paquete, actualizacion, programa, claves.hex);
        }

        // The program file's folder holds the old program file and nothing else.
        void sinCambios()
        {
            EXPECT_EQ (leer (programa), "viejo");
            EXPECT_TRUE (ejecutable (programa));
            EXPECT_EQ (programa.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
            EXPECT_FALSE (marca.exists());
        }

        Sandbox s;
        Servidor servidor;
        Claves claves;
        juce::String base { servidor.direccion ("/descargas/") };
        juce::File programa { s.carpeta / "Program Files/Vorquelindra/Vorquelindra" };
        juce::File viejo { s.carpeta / "Program Files/Vorquelindra/Vorquelindra.old" };
        juce::File actualizacion { s.carpeta / "tmp/VorquelindraGestorNuevo" };
        juce::File marca { s.carpeta / "marca" };
        juce::MemoryBlock nuevo;
    };
}
