#include "plataforma/Windows.h"
#include <wintrust.h>
#include <softpub.h>
#include <bcrypt.h>
#include <aclapi.h>
#include <shellapi.h>

#include "plataforma/Plataforma.h"
#include "plataforma/Suma.h"
#include "plataforma/TiempoCPU.h"
#include "plataforma/Volcados.h"
#include <atomic>
#include <juce_graphics/juce_graphics.h>

namespace plataforma
{
    juce::String archivosComunesPorDefecto()
    {
        return "C:\\Program Files\\Common Files";
    }

    juce::File carpetaDatosProgramas()
    {
        return juce::File (entorno ("ProgramData", "C:\\ProgramData"));
    }

    juce::File carpetaLocalUsuario()
    {
        return juce::File::getSpecialLocation (juce::File::windowsLocalAppData);
    }

    juce::File carpetaProgramas()
    {
        return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    }

    juce::File carpetaEscritorio()
    {
        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    }

    void hiloDeFondo()
    {
        SetThreadPriority (GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    }

    juce::int64 microsegundosCPUHilo()
    {
        FILETIME creado {}, fin {}, nucleo {}, usuario {};

        if (GetThreadTimes (GetCurrentThread(), &creado, &fin, &nucleo, &usuario) == 0)
            return 0;

        const auto cien = [] (const FILETIME& f) { return ((juce::int64) f.dwHighDateTime << 32) | f.dwLowDateTime; };
        return (cien (nucleo) + cien (usuario)) / 10;
    }

    juce::String letraSans()
    {
        return juce::Font::getDefaultSansSerifFontName();
    }

    juce::String idiomaUsuario()
    {
        // On Windows this is already the ISO 639 code.
        return juce::SystemStats::getUserLanguage();
    }

    //==============================================================================
    // The manager's own places, shortcuts and trust check.

    juce::File copiaInstalada()
    {
        return carpetaProgramas().getChildFile ("Vorquelindra").getChildFile ("Vorquelindra.exe");
    }

    juce::File accesoMenuInicio()
    {
        return carpetaDatosProgramas().getChildFile ("Microsoft\\Windows\\Start Menu\\Programs\\Vorquelindra.lnk");
    }

    juce::File accesoEscritorio()
    {
        return carpetaEscritorio().getChildFile ("Vorquelindra.lnk");
    }

    bool crearAcceso (const juce::File& acceso, const juce::File& destino, const juce::String& descripcion)
    {
        return destino.createShortcut (descripcion, acceso);
    }

    juce::MemoryBlock firmaAdjunta (const juce::File&)
    {
        // Authenticode signatures live inside the program file.
        return {};
    }

    namespace
    {
        // The SHA-1 thumbprint of the certificate that signed the file, read
        // from the state of a finished WinVerifyTrust call.
        juce::MemoryBlock huellaDelFirmante (HANDLE estado)
        {
            auto* proveedor = WTHelperProvDataFromStateData (estado);

            if (proveedor == nullptr)
                return {};

            auto* firmante = WTHelperGetProvSignerFromChain (proveedor, 0, FALSE, 0);

            if (firmante == nullptr || firmante->csCertChain < 1 || firmante->pasCertChain == nullptr
                || firmante->pasCertChain[0].pCert == nullptr)
                return {};

            BYTE huella[20];
            DWORD tamano = sizeof (huella);

            if (! CertGetCertificateContextProperty (firmante->pasCertChain[0].pCert, CERT_SHA1_HASH_PROP_ID, huella, &tamano))
                return {};

            return juce::MemoryBlock (huella, tamano);
        }
    }

    bool firmaValida (const juce::File& programa, const juce::MemoryBlock&, const juce::String& huellaEsperada)
    {
        // No maker's certificate set in the build: nothing is trusted.
        if (huellaEsperada.isEmpty())
            return false;

        const auto ruta = programa.getFullPathName();

        WINTRUST_FILE_INFO archivo {};
        archivo.cbStruct = sizeof (archivo);
        archivo.pcwszFilePath = ruta.toWideCharPointer();

        WINTRUST_DATA datos {};
        datos.cbStruct = sizeof (datos);
        datos.dwUIChoice = WTD_UI_NONE;
        datos.fdwRevocationChecks = WTD_REVOKE_NONE; // the provider's own revocation checks
        datos.dwUnionChoice = WTD_CHOICE_FILE;
        datos.pFile = &archivo;
        datos.dwStateAction = WTD_STATEACTION_VERIFY;

        GUID accion = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const auto estado = WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &accion, &datos);

        // A valid signature from any publisher is not enough: it must be the maker's.
        const bool delFabricante = estado == ERROR_SUCCESS
                                   && huellaCoincide (huellaEsperada, huellaDelFirmante (datos.hWVTStateData));

        datos.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &accion, &datos);

        return delFabricante;
    }

    juce::String sha256 (const juce::File& archivo)
    {
        juce::FileInputStream entrada (archivo);

        if (entrada.failedToOpen())
            return {};

        BCRYPT_ALG_HANDLE algoritmo = nullptr;

        if (BCryptOpenAlgorithmProvider (&algoritmo, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
            return {};

        juce::String resultado;
        DWORD tamanoObjeto = 0, escrito = 0;

        if (BCryptGetProperty (algoritmo, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR> (&tamanoObjeto),
                               sizeof (tamanoObjeto), &escrito, 0)
            == 0)
        {
            juce::HeapBlock<UCHAR> objeto (tamanoObjeto);
            BCRYPT_HASH_HANDLE suma = nullptr;

            if (BCryptCreateHash (algoritmo, &suma, objeto, tamanoObjeto, nullptr, 0, 0) == 0)
            {
                juce::HeapBlock<UCHAR> bloque (65536);
                bool bien = true;

                for (;;)
                {
                    const auto n = entrada.read (bloque, 65536);

                    if (n <= 0)
                        break;

                    if (BCryptHashData (suma, bloque, (ULONG) n, 0) != 0)
                    {
                        bien = false;
                        break;
                    }
                }

                UCHAR salida[32];

                if (bien && entrada.isExhausted() && ! entrada.getStatus().failed()
                    && BCryptFinishHash (suma, salida, sizeof (salida), 0) == 0)
                    resultado = juce::String::toHexString (salida, (int) sizeof (salida), 0).toLowerCase();

                BCryptDestroyHash (suma);
            }
        }

        BCryptCloseAlgorithmProvider (algoritmo, 0);
        return resultado;
    }

    struct SumaSha256::Estado
    {
        BCRYPT_ALG_HANDLE algoritmo = nullptr;
        BCRYPT_HASH_HANDLE suma = nullptr;
        juce::HeapBlock<UCHAR> objeto;
        bool bien = false;

        ~Estado()
        {
            if (suma != nullptr)
                BCryptDestroyHash (suma);

            if (algoritmo != nullptr)
                BCryptCloseAlgorithmProvider (algoritmo, 0);
        }
    };

    SumaSha256::SumaSha256() : estado (std::make_unique<Estado>())
    {
        auto& e = *estado;
        DWORD tamanoObjeto = 0, escrito = 0;

        if (BCryptOpenAlgorithmProvider (&e.algoritmo, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
        {
            e.algoritmo = nullptr;
            return;
        }

        if (BCryptGetProperty (e.algoritmo, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR> (&tamanoObjeto), sizeof (tamanoObjeto), &escrito, 0) != 0)
            return;

        e.objeto.malloc (tamanoObjeto);

        if (BCryptCreateHash (e.algoritmo, &e.suma, e.objeto, tamanoObjeto, nullptr, 0, 0) != 0)
        {
            e.suma = nullptr;
            return;
        }

        e.bien = true;
    }

    SumaSha256::~SumaSha256() = default;

    bool SumaSha256::anadir (const void* datos, size_t bytes)
    {
        // BCryptHashData takes at most a ULONG at a time.
        for (auto* p = static_cast<const UCHAR*> (datos); estado->bien && bytes > 0;)
        {
            const auto n = (ULONG) juce::jmin (bytes, (size_t) (1u << 30));
            estado->bien = BCryptHashData (estado->suma, const_cast<PUCHAR> (p), n, 0) == 0;
            p += n;
            bytes -= n;
        }

        return estado->bien;
    }

    juce::String SumaSha256::terminar()
    {
        UCHAR salida[32];

        if (! estado->bien || BCryptFinishHash (estado->suma, salida, sizeof (salida), 0) != 0)
            return {};

        estado->bien = false;
        return juce::String::toHexString (salida, (int) sizeof (salida), 0).toLowerCase();
    }

    bool hacerEjecutable (const juce::File& programa)
    {
        return programa.existsAsFile();
    }

    bool iniciar (const juce::File& programa)
    {
        return programa.startAsProcess ({});
    }

    bool crearArchivoPrivado (const juce::File& archivo, const juce::MemoryBlock& datos)
    {
        // A protected access list with one entry, the current user's: what
        // mode 0600 gives on Linux, whatever the folder would pass on.
        HANDLE testigo = nullptr;

        if (! OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &testigo))
            return false;

        DWORD tamano = 0;
        GetTokenInformation (testigo, TokenUser, nullptr, 0, &tamano);
        juce::HeapBlock<char> usuario (tamano);
        const bool conUsuario = tamano > 0 && GetTokenInformation (testigo, TokenUser, usuario, tamano, &tamano);
        CloseHandle (testigo);

        if (! conUsuario)
            return false;

        auto* sid = reinterpret_cast<TOKEN_USER*> (usuario.get())->User.Sid;
        const auto tamanoLista = (DWORD) (sizeof (ACL) + sizeof (ACCESS_ALLOWED_ACE) + GetLengthSid (sid));
        juce::HeapBlock<char> lista (tamanoLista);
        auto* acl = reinterpret_cast<ACL*> (lista.get());
        SECURITY_DESCRIPTOR descriptor;

        if (! InitializeAcl (acl, tamanoLista, ACL_REVISION)
            || ! AddAccessAllowedAce (acl, ACL_REVISION, GENERIC_ALL, sid)
            || ! InitializeSecurityDescriptor (&descriptor, SECURITY_DESCRIPTOR_REVISION)
            || ! SetSecurityDescriptorDacl (&descriptor, TRUE, acl, FALSE)
            || ! SetSecurityDescriptorControl (&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
            return false;

        SECURITY_ATTRIBUTES atributos { sizeof (atributos), &descriptor, FALSE };
        const auto h = CreateFileW (archivo.getFullPathName().toWideCharPointer(), GENERIC_WRITE, 0,
                                    &atributos, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);

        if (h == INVALID_HANDLE_VALUE)
            return false;

        DWORD escritos = 0;
        const bool ok = WriteFile (h, datos.getData(), (DWORD) datos.getSize(), &escritos, nullptr)
                        && escritos == datos.getSize() && FlushFileBuffers (h);
        CloseHandle (h);

        if (! ok)
            archivo.deleteFile();

        return ok;
    }

    juce::StringArray argumentos (int, char**)
    {
        // argv is in the ANSI code page, which cannot hold every file name.
        juce::StringArray lista;
        int n = 0;

        if (auto** todos = CommandLineToArgvW (GetCommandLineW(), &n))
        {
            for (int i = 1; i < n; ++i)
                lista.add (juce::String (todos[i]));

            LocalFree (todos);
        }

        return lista;
    }

    //==============================================================================
    // Crash safety of what is installed.

    bool sincronizarArchivo (const juce::File& archivo)
    {
        const auto h = CreateFileW (archivo.getFullPathName().toWideCharPointer(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

        if (h == INVALID_HANDLE_VALUE)
            return false;

        const bool ok = FlushFileBuffers (h) != 0;
        CloseHandle (h);
        return ok;
    }

    bool sincronizarCarpeta (const juce::File& carpeta)
    {
        // NTFS writes renames and new names through its own journal.
        return carpeta.isDirectory();
    }

    bool empezarVolcado (const juce::File& archivo)
    {
        return sincronizarArchivo (archivo);
    }

    bool sincronizarVolcados (const juce::Array<juce::File>& carpetas)
    {
        bool ok = true;

        for (const auto& carpeta : carpetas)
            ok = sincronizarCarpeta (carpeta) && ok;

        return ok;
    }

    bool renombrar (const juce::File& origen, const juce::File& destino)
    {
        // No MOVEFILE_COPY_ALLOWED: across volumes this fails instead of copying.
        return MoveFileExW (origen.getFullPathName().toWideCharPointer(),
                            destino.getFullPathName().toWideCharPointer(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               != 0;
    }

    bool apartarPrograma (const juce::File& programa, const juce::File& apartado)
    {
        return renombrar (programa, apartado);
    }

    juce::String identificadorUnico()
    {
        juce::Random azar; // seeded from the clock and the process
        azar.setSeedRandomly();
        return juce::String ((int) GetCurrentProcessId()) + "-" + juce::String::toHexString (azar.nextInt()).paddedLeft ('0', 8);
    }

    juce::String lugarDelCerrojo()
    {
        return "Global\\VorquelindraInstalacion";
    }

    namespace
    {
        // A mutex is its owning thread's again and again; this process's
        // holder is refused a second time, as flock refuses it on Linux.
        std::atomic<bool> tomadoAqui { false };
    }

    // There is no asking a mutex's owner without waiting on it: a free one
    // is held for the instant between the wait and the release.
    bool cerrojoEnUso()
    {
        auto h = OpenMutexW (SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, lugarDelCerrojo().toWideCharPointer());

        if (h == nullptr)
            return GetLastError() == ERROR_ACCESS_DENIED;

        const auto espera = WaitForSingleObject (h, 0);

        if (espera == WAIT_OBJECT_0 || espera == WAIT_ABANDONED)
            ReleaseMutex (h);

        CloseHandle (h);
        return espera == WAIT_TIMEOUT;
    }

    // A mutex in the global namespace is seen by every session and user. One
    // whose owner died unreleased is handed over (WAIT_ABANDONED).
    bool cerrojoIntacto()
    {
        return true;
    }

    CerrojoInstalacion::CerrojoInstalacion()
    {
        auto h = CreateMutexW (nullptr, FALSE, lugarDelCerrojo().toWideCharPointer());

        if (h == nullptr)
        {
            // Another account's mutex we may not open counts as held.
            sinCerrojo = GetLastError() != ERROR_ACCESS_DENIED;
            return;
        }

        const auto espera = WaitForSingleObject (h, 0);

        if (espera != WAIT_OBJECT_0 && espera != WAIT_ABANDONED)
        {
            CloseHandle (h);
            return;
        }

        if (tomadoAqui.exchange (true))
        {
            ReleaseMutex (h);
            CloseHandle (h);
            return;
        }

        asa = h;
    }

    CerrojoInstalacion::~CerrojoInstalacion()
    {
        if (asa != nullptr)
        {
            tomadoAqui = false;
            ReleaseMutex (static_cast<HANDLE> (asa));
            CloseHandle (static_cast<HANDLE> (asa));
        }
    }
}
