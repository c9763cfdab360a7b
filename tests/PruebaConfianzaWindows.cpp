// Built into the Windows tests only: the trust check of a new manager with
// real Authenticode signatures, made for the tests by a throwaway root and
// leaves (windows/firmas.sh, at build time), and a whole self-update of a
// signed program file.
#include "install/Colocacion.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include "Ayudante.h"
#include "ServidorPrueba.h"
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

using namespace instalacion;

using namespace prueba::ayudante;

namespace
{
    juce::File firmas()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("firmas");
    }

    // A leaf's SHA-1 thumbprint as openssl prints it: "AB:CD:...".
    juce::String huella (const char* hoja)
    {
        return firmas().getChildFile (juce::String (hoja) + ".huella").loadFileAsString().trim();
    }

    // The tests' root in the machine's root store for as long as it lives.
    // The store is closed after each change: other processes read it from
    // the registry, which a store writes when it closes.
    struct RaizDeConfianza
    {
        RaizDeConfianza()
        {
            firmas().getChildFile ("raiz.der").loadFileAsData (der);
            ok = ! der.isEmpty() && cambiar ([this] (HCERTSTORE almacen)
            {
                return CertAddEncodedCertificateToStore (almacen, X509_ASN_ENCODING, static_cast<const BYTE*> (der.getData()),
                                                         (DWORD) der.getSize(), CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
            });
        }

        // Removed from the registry itself, where the store keeps it under its
        // thumbprint: wine's store leaves a deleted root in the registry.
        ~RaizDeConfianza()
        {
            auto* certificado = CertCreateCertificateContext (X509_ASN_ENCODING, static_cast<const BYTE*> (der.getData()), (DWORD) der.getSize());

            if (certificado == nullptr)
                return;

            BYTE huella[20] = {};
            DWORD tamano = sizeof (huella);

            if (CertGetCertificateContextProperty (certificado, CERT_SHA1_HASH_PROP_ID, huella, &tamano))
            {
                const auto clave = "Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\"
                                 + juce::String::toHexString (huella, (int) tamano, 0).toUpperCase();
                RegDeleteKeyW (HKEY_LOCAL_MACHINE, clave.toWideCharPointer());
            }

            CertFreeCertificateContext (certificado);
        }

        template <typename Cambio>
        static bool cambiar (Cambio cambio)
        {
            auto* almacen = CertOpenStore (CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");

            if (almacen == nullptr)
                return false;

            const bool hecho = cambio (almacen);
            CertCloseStore (almacen, 0);
            return hecho;
        }

        juce::MemoryBlock der;
        bool ok = false;
    };
}

// Only a valid signature by the maker's certificate is trusted. Under wine the
// chain of a leaf signed with SHA-256 is not looked at (its root is trusted
// nowhere here): for those, the thumbprint pin is the gate.
TEST (ConfianzaWindows, SoloLaFirmaDelFabricante)
{
    ASSERT_TRUE (firmas().getChildFile ("firmado-a.exe").existsAsFile()) << "made by windows/firmas.sh";
    const auto a = huella ("a"), b = huella ("b");
    ASSERT_EQ (a.length(), 59) << a;

    struct Caso { const char* archivo; juce::String firmante; bool confiable; const char* que; };
    const Caso casos[] = {
        { "sin-firma.exe",  a,                       false, "unsigned" },
        { "firmado-a.exe",  a,                       true,  "signed by the pinned signer" },
        { "firmado-a.exe",  a.toLowerCase(),         true,  "the pin in lower case" },
        { "firmado-a.exe",  a.removeCharacters (":"), true,  "the pin without colons" },
        { "firmado-a.exe",  b,                       false, "another signer pinned" },
        { "firmado-a.exe",  {},                      false, "no signer set in the build" },
        { "firmado-a.exe",  a.dropLastCharacters (3), false, "a pin cut short" },
        { "firmado-b.exe",  a,                       false, "signed by another signer" },
        { "alterado.exe",   a,                       false, "one byte changed after signing" },
        { "no-existe.exe",  a,                       false, "no file" },
    };

    for (const auto& c : casos)
    {
        const auto archivo = firmas().getChildFile (c.archivo);
        EXPECT_EQ (plataforma::firmaValida (archivo, plataforma::firmaAdjunta (archivo), c.firmante), c.confiable) << c.que;
    }
}

// A leaf signed with SHA-1 has its chain checked under wine too: refused while
// its root is trusted nowhere, trusted once the root is in the machine's store.
// Each check runs in a fresh process: a process keeps the root store it first read.
TEST (ConfianzaWindows, LaCadenaDeUnaHojaSha1SeComprueba)
{
    ASSERT_TRUE (programaAyudante().existsAsFile());
    const juce::StringArray comprobar { "firma", firmas().getChildFile ("firmado-a1.exe").getFullPathName(), huella ("a1") };

    EXPECT_EQ (ejecutar (comprobar).ultima(), "no valida") << "root trusted nowhere";

    {
        RaizDeConfianza raiz;
        ASSERT_TRUE (raiz.ok);
        EXPECT_EQ (ejecutar (comprobar).ultima(), "valida") << "root in the machine's store";
    }

    EXPECT_EQ (ejecutar (comprobar).ultima(), "no valida") << "root gone again";
}

// A whole self-update: the signed package is fetched from the server, its
// program file checked, swapped in for the running one and started.
TEST (ConfianzaWindows, UnGestorFirmadoSeColocaYArranca)
{
    prueba::Sandbox s;
    prueba::Servidor servidor;
    const auto programa = s.carpeta / "Program Files/Vorquelindra/Vorquelindra.exe";
    prueba::escribir (programa, "viejo");

    juce::MemoryBlock firmado;
    ASSERT_TRUE (firmas().getChildFile ("firmado-a.exe").loadFileAsData (firmado));

    juce::ZipFile::Builder constructor;
    constructor.addEntry (new juce::MemoryInputStream (firmado, true), 9, "1.2/Vorquelindra.exe", juce::Time::getCurrentTime());
    juce::MemoryOutputStream zip;
    constructor.writeToStream (zip, nullptr);
    servidor.poner ("/descargas/Gestor.zip", prueba::Respuesta::datos (zip.getMemoryBlock()));

    const auto r = actualizarGestor (servidor.direccion ("/descargas/"), "Gestor.zip",
                                     s.carpeta / "tmp/VorquelindraGestorNuevo", programa, huella ("a"));
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();

    juce::MemoryBlock puesto;
    programa.loadFileAsData (puesto);
    EXPECT_EQ (puesto, firmado);
    EXPECT_EQ (programa.getSiblingFile ("Vorquelindra.exe.old").loadFileAsString(), "viejo");

    // The new program file is what was started.
    const auto marca = programa.getSiblingFile ("Vorquelindra.exe.marca");
    ASSERT_TRUE (prueba::esperar ([&] { return marca.getSize() > 0; }, 30000));
    EXPECT_TRUE (marca.loadFileAsString().equalsIgnoreCase (programa.getFullPathName()));
}
