/*
 * Reads, measures and writes files and prepares folders on Windows, refusing a name that is itself
 * a link and a file that has a second name. The reading functions and SalidaPropia open through
 * abrirPropio, which judges the opened handle with esPropio, so the check and the later use
 * concern the same file. SalidaPropia keeps its handle in asa from constructor to destructor; a
 * null asa means the open failed, and its methods then report failure.
 */
#include "plataforma/Windows.h"
#include <aclapi.h>

#include "plataforma/ArchivosComunes.h"
#include "plataforma/ArchivosPropios.h"
#include "plataforma/Plataforma.h"
#include "plataforma/CuentasWindows.h"

namespace plataforma
{
    namespace
    {
        const wchar_t* ruta (const juce::String& texto)
        {
            // The pointer belongs to texto and must not outlive it; a temporary passed straight
            // into a system call lasts until that call returns.
            return texto.toWideCharPointer();
        }

        // A file with one name and no reparse point: no link, junction or
        // second name planted by another account passes for ours.
        bool esPropio (HANDLE h)
        {
            BY_HANDLE_FILE_INFORMATION info {};

            return GetFileType (h) == FILE_TYPE_DISK && GetFileInformationByHandle (h, &info)
                   && (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
                   && info.nNumberOfLinks == 1;
        }

        // Opened as the name is, never through a reparse point, and closed
        // again unless it is one of ours.
        HANDLE abrirPropio (const juce::File& archivo, DWORD acceso, DWORD disposicion)
        {
            const auto texto = archivo.getFullPathName();
            // FILE_READ_ATTRIBUTES is added because GENERIC_WRITE alone does not let esPropio
            // query the handle. FILE_SHARE_READ keeps others from writing, renaming or deleting
            // the file while it is open.
            auto h = CreateFileW (ruta (texto), acceso | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, disposicion,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

            if (h != INVALID_HANDLE_VALUE && ! esPropio (h))
            {
                CloseHandle (h);
                h = INVALID_HANDLE_VALUE;
            }

            return h;
        }

        // Climbs to the nearest folder that exists, so that one not yet made can still be asked
        // about its volume: with only C:\a present, C:\a\b\c gives C:\a. A root is its own parent,
        // which ends the loop.
        juce::File existente (juce::File carpeta)
        {
            while (! carpeta.isDirectory() && carpeta != carpeta.getParentDirectory())
                carpeta = carpeta.getParentDirectory();

            return carpeta;
        }

        // A new folder writable by the three alone, whatever the folder above
        // it would pass on.
        bool crearCarpetaPrivada (const juce::File& carpeta, const Cuentas& cuentas)
        {
            if (! cuentas.completas())
                return false;

            const PSID sids[] = { cuentas.sidUsuario(), cuentas.sidAdministradores(), cuentas.sidSistema() };
            auto tamanoLista = (DWORD) sizeof (ACL);

            // Each entry counts its whole SID besides the structure, which already includes the
            // SID's first four bytes, so there is room to spare: SIDs of 28, 16 and 12 bytes give
            // 8 + 40 + 28 + 24 = 100.
            for (auto* sid : sids)
                tamanoLista += (DWORD) (sizeof (ACCESS_ALLOWED_ACE) + GetLengthSid (sid));

            juce::HeapBlock<char> lista (tamanoLista, true);
            auto* acl = reinterpret_cast<ACL*> (lista.get());
            SECURITY_DESCRIPTOR descriptor;

            if (! InitializeAcl (acl, tamanoLista, ACL_REVISION))
                return false;

            for (auto* sid : sids)
                if (! AddAccessAllowedAceEx (acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, GENERIC_ALL, sid))
                    return false;

            // The descriptor only points at the list, so both must live until CreateDirectoryW
            // returns. The protected flag stops Windows from merging in the parent's inheritable
            // entries.
            if (! InitializeSecurityDescriptor (&descriptor, SECURITY_DESCRIPTOR_REVISION)
                || ! SetSecurityDescriptorDacl (&descriptor, TRUE, acl, FALSE)
                || ! SetSecurityDescriptorControl (&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
                return false;

            SECURITY_ATTRIBUTES atributos { sizeof (atributos), &descriptor, FALSE };
            return CreateDirectoryW (ruta (carpeta.getFullPathName()), &atributos) != 0;
        }
    }

    juce::File carpetaDescargas()
    {
        // Beside the serial file: the lock itself is a named mutex here.
        return archivoSerieCatalogo().getParentDirectory().getChildFile ("descargas");
    }

    juce::File carpetaAnteriores()
    {
        return carpetaDescargas().getSiblingFile ("anteriores");
    }

    // The creating steps are not tested where they happen: a folder that could not be made fails
    // to open below, and one that was already there is judged by its kind and owner.
    bool prepararCarpetaPropia (const juce::File& carpeta)
    {
        const Cuentas cuentas;

        // The machine-wide folder above the download folder: its access list set here.
        if (carpeta.getParentDirectory() == archivoSerieCatalogo().getParentDirectory())
            prepararCarpetaComun (carpeta.getParentDirectory());

        carpeta.getParentDirectory().createDirectory();

        if (! carpeta.exists())
            crearCarpetaPrivada (carpeta, cuentas);

        // Backup semantics let CreateFileW open a folder at all; the reparse flag opens a junction
        // itself, so its own attributes are seen below, not its target's. READ_CONTROL is needed
        // to read the owner.
        const auto h = CreateFileW (ruta (carpeta.getFullPathName()), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

        if (h == INVALID_HANDLE_VALUE)
            return false;

        // Checked on the opened folder: what the name led to is what is judged.
        BY_HANDLE_FILE_INFORMATION info {};
        // This will point inside the memory of descriptor, so the owner must be compared before
        // LocalFree.
        PSID dueno = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;

        const bool carpetaReal = GetFileInformationByHandle (h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                 && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        const bool deConfianza = GetSecurityInfo (h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &dueno, nullptr, nullptr,
                                                  nullptr, &descriptor)
                                     == ERROR_SUCCESS
                                 && cuentas.esDeConfianza (dueno);

        if (descriptor != nullptr)
            LocalFree (descriptor);

        CloseHandle (h);
        return carpetaReal && deConfianza;
    }

    juce::int64 tamanoArchivoPropio (const juce::File& archivo)
    {
        const auto h = abrirPropio (archivo, GENERIC_READ, OPEN_EXISTING);

        if (h == INVALID_HANDLE_VALUE)
            return -1;

        LARGE_INTEGER tamano {};
        const auto ok = GetFileSizeEx (h, &tamano) != 0;
        CloseHandle (h);
        return ok ? (juce::int64) tamano.QuadPart : -1;
    }

    // Passing the limit gives nullopt, not a shortened file. With maximo 5000, a 5000-byte file is
    // read as 4096 + 904 and returned, while one of 5001 bytes is refused at its second block. An
    // empty file gives an empty block.
    std::optional<juce::MemoryBlock> leerArchivoPropio (const juce::File& archivo, size_t maximo)
    {
        const auto h = abrirPropio (archivo, GENERIC_READ, OPEN_EXISTING);

        if (h == INVALID_HANDLE_VALUE)
            return std::nullopt;

        juce::MemoryBlock datos;
        char bloque[4096];
        bool bien = true;

        for (;;)
        {
            DWORD n = 0;

            if (! ReadFile (h, bloque, sizeof (bloque), &n, nullptr) || datos.getSize() + n > maximo)
            {
                bien = false;
                break;
            }

            if (n == 0)
                break;

            datos.append (bloque, n);
        }

        CloseHandle (h);
        return bien ? std::optional<juce::MemoryBlock> (std::move (datos)) : std::nullopt;
    }

    juce::int64 espacioLibre (const juce::File& carpeta)
    {
        ULARGE_INTEGER libre {};

        if (! GetDiskFreeSpaceExW (ruta (existente (carpeta).getFullPathName()), &libre, nullptr, nullptr))
            return -1;

        return (juce::int64) libre.QuadPart;
    }

    juce::File volumenDe (const juce::File& carpeta)
    {
        const auto lugar = existente (carpeta);
        wchar_t volumen[MAX_PATH + 1] {};

        if (! GetVolumePathNameW (ruta (lugar.getFullPathName()), volumen, MAX_PATH))
            return lugar;

        return juce::File (juce::String (volumen));
    }

    SalidaPropia::SalidaPropia (const juce::File& archivo, Modo modo)
    {
        HANDLE h = INVALID_HANDLE_VALUE;

        if (modo == Modo::nuevo)
        {
            // The name is emptied and made anew: nothing that was there, a
            // link, a junction or a file with other names, is ever opened.
            const auto texto = archivo.getFullPathName();

            // DeleteFileW cannot remove a junction or folder link; RemoveDirectoryW removes the
            // link and leaves its target alone. A plain folder stays, and CREATE_NEW then fails on
            // the name.
            if (! DeleteFileW (ruta (texto)))
            {
                const auto atributos = GetFileAttributesW (ruta (texto));

                if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                    RemoveDirectoryW (ruta (texto));
            }

            h = abrirPropio (archivo, GENERIC_WRITE, CREATE_NEW);
        }
        else
        {
            h = abrirPropio (archivo, GENERIC_WRITE, OPEN_EXISTING);

            LARGE_INTEGER cero {};

            // Moving to the end once is enough: abrirPropio shares reading only, so no other
            // handle can lengthen the file meanwhile.
            if (h != INVALID_HANDLE_VALUE && ! SetFilePointerEx (h, cero, nullptr, FILE_END))
            {
                CloseHandle (h);
                h = INVALID_HANDLE_VALUE;
            }
        }

        if (h == INVALID_HANDLE_VALUE)
            return;

        // Must be set before tamano() is called, which reads it. The position starts at 0 for a
        // new file and at the old length for a continued one.
        asa = h;
        posicion = tamano();
    }

    SalidaPropia::~SalidaPropia()
    {
        if (asa != nullptr)
            CloseHandle (static_cast<HANDLE> (asa));
    }

    juce::int64 SalidaPropia::tamano() const
    {
        LARGE_INTEGER t {};
        return asa != nullptr && GetFileSizeEx (static_cast<HANDLE> (asa), &t) ? (juce::int64) t.QuadPart : -1;
    }

    bool SalidaPropia::sincronizar()
    {
        return asa != nullptr && FlushFileBuffers (static_cast<HANDLE> (asa)) != 0;
    }

    bool SalidaPropia::write (const void* datos, size_t bytes)
    {
        if (asa == nullptr)
            return false;

        auto* p = static_cast<const char*> (datos);

        while (bytes > 0)
        {
            // WriteFile takes a 32-bit count, so a larger buffer goes in pieces of at most 1 GiB:
            // 2.5 GiB takes 1, 1 and 0.5.
            const auto pedir = (DWORD) juce::jmin (bytes, (size_t) (1u << 30));
            DWORD n = 0;

            if (! WriteFile (static_cast<HANDLE> (asa), p, pedir, &n, nullptr) || n == 0)
            {
                // Pieces written before the failure stay in the file, and posicion has counted
                // them.
                const auto error = GetLastError();
                sinEspacio = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
                return false;
            }

            p += n;
            bytes -= n;
            posicion += n;
        }

        return true;
    }
}
