#include "plataforma/Windows.h"
#include <wintrust.h>
#include <softpub.h>

#include "plataforma/Plataforma.h"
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

    juce::File carpetaProgramas()
    {
        return juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory);
    }

    juce::File carpetaEscritorio()
    {
        return juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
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

    bool firmaValida (const juce::File& programa, const juce::MemoryBlock&, const juce::String&)
    {
        const auto ruta = programa.getFullPathName();

        WINTRUST_FILE_INFO archivo {};
        archivo.cbStruct = sizeof (archivo);
        archivo.pcwszFilePath = ruta.toWideCharPointer();

        WINTRUST_DATA datos {};
        datos.cbStruct = sizeof (datos);
        datos.dwUIChoice = WTD_UI_NONE;
        datos.fdwRevocationChecks = WTD_REVOKE_NONE;   // the provider's own revocation checks
        datos.dwUnionChoice = WTD_CHOICE_FILE;
        datos.pFile = &archivo;
        datos.dwStateAction = WTD_STATEACTION_VERIFY;

        GUID accion = WINTRUST_ACTION_GENERIC_VERIFY_V2;
        const auto estado = WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &accion, &datos);

        datos.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust (static_cast<HWND> (INVALID_HANDLE_VALUE), &accion, &datos);

        return estado == ERROR_SUCCESS;
    }

    bool hacerEjecutable (const juce::File& programa)
    {
        return programa.existsAsFile();
    }

    bool iniciar (const juce::File& programa)
    {
        return programa.startAsProcess ({});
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

    bool renombrar (const juce::File& origen, const juce::File& destino)
    {
        // No MOVEFILE_COPY_ALLOWED: across volumes this fails instead of copying.
        return MoveFileExW (origen.getFullPathName().toWideCharPointer(),
                            destino.getFullPathName().toWideCharPointer(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }

    juce::String identificadorUnico()
    {
        juce::Random azar;   // seeded from the clock and the process
        azar.setSeedRandomly();
        return juce::String ((int) GetCurrentProcessId()) + "-" + juce::String::toHexString (azar.nextInt()).paddedLeft ('0', 8);
    }

    // A mutex in the global namespace is seen by every session and user. One
    // whose owner died unreleased is handed over (WAIT_ABANDONED).
    CerrojoInstalacion::CerrojoInstalacion()
    {
        auto h = CreateMutexW (nullptr, FALSE, L"Global\\VorquelindraInstalacion");

        if (h == nullptr)
            return;

        const auto espera = WaitForSingleObject (h, 0);

        if (espera != WAIT_OBJECT_0 && espera != WAIT_ABANDONED)
        {
            CloseHandle (h);
            return;
        }

        asa = h;
    }

    CerrojoInstalacion::~CerrojoInstalacion()
    {
        if (asa != nullptr)
        {
            ReleaseMutex (static_cast<HANDLE> (asa));
            CloseHandle (static_cast<HANDLE> (asa));
        }
    }
}
