/*
 * Does the shared file work with Win32 handles, where ownership and access lists take the place of
 * modes. The write goes through prepararCarpetaComun, which moves a foreign folder aside, makes
 * one with its own access list and then judges whatever stands there. Files written inside take
 * their rights from that list by inheritance. Reads judge the opened handle, and the lock is a
 * single named mutex, so it needs no folder at all.
 */
#include "plataforma/Windows.h"
#include <aclapi.h>

#include "plataforma/ArchivosComunes.h"
#include "plataforma/CuentasWindows.h"
#include "plataforma/Plataforma.h"

namespace plataforma
{
    namespace
    {
        // The pointer lives only as long as texto: a temporary may be passed inside the call that
        // uses it, but the result must not be kept.
        const wchar_t* ruta (const juce::String& texto)
        {
            return texto.toWideCharPointer();
        }

        // Reads what is left of h, at most maximo + 1 bytes; false on an error
        // or when the time limit passed.
        bool leerHasta (HANDLE h, size_t maximo, juce::MemoryBlock& datos, juce::uint32 limite = 0)
        {
            char bloque[8192];

            while (datos.getSize() <= maximo)
            {
                if (limite != 0 && juce::Time::getMillisecondCounter() > limite)
                    return false;

                // At most 8192, so the cast to DWORD loses nothing. With maximo 100 the first read
                // asks for up to 101 bytes, and a size of 101 tells the caller the file is too
                // long.
                const auto cabe = (DWORD) juce::jmin (sizeof (bloque), maximo + 1 - datos.getSize());
                DWORD n = 0;

                if (! ReadFile (h, bloque, cabe, &n, nullptr))
                    return false;

                // ReadFile reports the end of a file as success with zero bytes.
                if (n == 0)
                    break;

                datos.append (bloque, (size_t) n);
            }

            return true;
        }

        // Works on an open handle, which must have been opened with READ_CONTROL for the owner to
        // be readable. The owner points into the descriptor, so it is compared before LocalFree.
        bool duenoDeConfianza (HANDLE h)
        {
            const Cuentas cuentas;
            PSID dueno = nullptr;
            PSECURITY_DESCRIPTOR descriptor = nullptr;
            const bool ok = GetSecurityInfo (h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &dueno, nullptr, nullptr,
                                             nullptr, &descriptor)
                                == ERROR_SUCCESS
                            && cuentas.esDeConfianza (dueno);

            if (descriptor != nullptr)
                LocalFree (descriptor);

            return ok;
        }
    }

    bool prepararCarpetaComun (const juce::File& carpeta)
    {
        const Cuentas cuentas;

        // One made before us by another account (a standard user may create
        // folders in ProgramData), or a reparse point, is never used: moved
        // aside whole, by an account that may (an administrator's program).
        if (carpeta.exists() || carpeta.isSymbolicLink())
        {
            // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, and
            // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target.
            const auto h = CreateFileW (ruta (carpeta.getFullPathName()), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            BY_HANDLE_FILE_INFORMATION info {};
            const bool nuestra = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle (h, &info)
                                 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                                 && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && duenoDeConfianza (h);

            if (h != INVALID_HANDLE_VALUE)
                CloseHandle (h);

            // The result is not looked at: if the move fails the folder is still there, nothing is
            // made below, and the last check of this method refuses it.
            if (! nuestra)
                MoveFileExW (ruta (carpeta.getFullPathName()),
                             ruta (carpeta.getFullPathName() + ".ajena-" + identificadorUnico()), 0);
        }

        if (! carpeta.exists())
        {
            carpeta.getParentDirectory().createDirectory();

            // Administrators and SYSTEM write; every user reads. Protected, so
            // that ProgramData's own grant (users may create) is not inherited.
            BYTE usuarios[SECURITY_MAX_SID_SIZE] {};
            DWORD t = sizeof (usuarios);

            if (! cuentas.completas() || ! CreateWellKnownSid (WinBuiltinUsersSid, nullptr, usuarios, &t))
                return false;

            struct Permiso
            {
                PSID sid;
                DWORD acceso;
            };
            const Permiso permisos[] = { { cuentas.sidAdministradores(), GENERIC_ALL },
                                         { cuentas.sidSistema(), GENERIC_ALL },
                                         { usuarios, GENERIC_READ | GENERIC_EXECUTE } };
            // The size is the ACL header plus, for each entry, the ACE and its SID. With SIDs of
            // 16, 12 and 16 bytes that is 8 + 28 + 24 + 28 = 88. Each ACE already counts the first
            // 4 bytes of its SID, so the sum is slightly more than needed, never less.
            auto tamanoLista = (DWORD) sizeof (ACL);

            for (const auto& p : permisos)
                tamanoLista += (DWORD) (sizeof (ACCESS_ALLOWED_ACE) + GetLengthSid (p.sid));

            juce::HeapBlock<char> lista (tamanoLista, true);
            auto* acl = reinterpret_cast<ACL*> (lista.get());
            SECURITY_DESCRIPTOR descriptor;

            if (! InitializeAcl (acl, tamanoLista, ACL_REVISION))
                return false;

            // The inheritance flags pass these rights on to files and folders made inside;
            // escribirArchivoComun gives no access list of its own and depends on this.
            for (const auto& p : permisos)
                if (! AddAccessAllowedAceEx (acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, p.acceso, p.sid))
                    return false;

            // The descriptor keeps a pointer to acl, not a copy, so lista must stay alive until
            // CreateDirectoryW has run.
            if (! InitializeSecurityDescriptor (&descriptor, SECURITY_DESCRIPTOR_REVISION)
                || ! SetSecurityDescriptorDacl (&descriptor, TRUE, acl, FALSE)
                || ! SetSecurityDescriptorControl (&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
                return false;

            SECURITY_ATTRIBUTES atributos { sizeof (atributos), &descriptor, FALSE };
            // The list is applied as the folder is created, so it never exists with inherited
            // rights. If another process made it first, this call fails and the check below judges
            // that folder instead.
            CreateDirectoryW (ruta (carpeta.getFullPathName()), &atributos);
        }

        // Opened again whether the folder was found or just made, so the answer rests on what is
        // at the path now.
        const auto h = CreateFileW (ruta (carpeta.getFullPathName()), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

        if (h == INVALID_HANDLE_VALUE)
            return false;

        BY_HANDLE_FILE_INFORMATION info {};
        const bool ok = GetFileInformationByHandle (h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                        && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && duenoDeConfianza (h);
        CloseHandle (h);
        return ok;
    }

    ArchivoComun leerArchivoComun (const juce::File& archivo, size_t maximo)
    {
        ArchivoComun r;
        const auto texto = archivo.getFullPathName();
        // Without FILE_FLAG_BACKUP_SEMANTICS a folder at the name would fail with access denied
        // and pass for ilegible; opened, it is recognised as ajena.
        const auto h = CreateFileW (ruta (texto), GENERIC_READ | READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);

        if (h == INVALID_HANDLE_VALUE)
        {
            const auto error = GetLastError();
            r.lectura = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Lectura::ausente
                        : error == ERROR_ACCESS_DENIED                                 ? Lectura::ilegible
                                                                                       : Lectura::ajena;
            return r;
        }

        BY_HANDLE_FILE_INFORMATION info {};
        // The type of the handle comes first, because the file information that follows has a
        // meaning only for a disk file.
        const bool deConfianza = GetFileType (h) == FILE_TYPE_DISK && GetFileInformationByHandle (h, &info)
                                 && (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
                                 && info.nNumberOfLinks == 1 && duenoDeConfianza (h);

        // As bytes may have arrived before an error, datos has a meaning only with leida.
        if (! deConfianza)
            r.lectura = Lectura::ajena;
        else
            r.lectura = leerHasta (h, maximo, r.datos) ? Lectura::leida : Lectura::ilegible;

        CloseHandle (h);
        return r;
    }

    bool escribirArchivoComun (const juce::File& archivo, const juce::MemoryBlock& datos)
    {
        const auto carpeta = archivo.getParentDirectory();

        // This may move a foreign folder aside with all it holds, the old file included, before
        // the new file is written.
        if (! prepararCarpetaComun (carpeta))
            return false;

        const auto nombre = archivo.getFileName();

        // Another writer's unfinished file has the same form of name, so callers need CerrojoComun
        // around the write.
        for (const auto& resto : carpeta.findChildFiles (juce::File::findFiles, false, nombre + ".nuevo-*"))
            resto.deleteFile();

        const auto nuevo = archivo.getSiblingFile (nombre + ".nuevo-" + identificadorUnico());
        // CREATE_NEW refuses a name that already exists, and a share mode of 0 keeps others from
        // opening the file while it is filled.
        const auto h = CreateFileW (ruta (nuevo.getFullPathName()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);

        if (h == INVALID_HANDLE_VALUE)
            return false;

        DWORD escritos = 0;
        // A size beyond 32 bits would be cut by the cast, and the comparison with the full size
        // then turns it into a failure. The flush comes before the move so that the final name
        // never gets bytes that are not yet on disk.
        bool ok = WriteFile (h, datos.getData(), (DWORD) datos.getSize(), &escritos, nullptr) && escritos == datos.getSize()
                  && FlushFileBuffers (h);
        // Must come before the move: a handle that shares nothing would block the rename.
        CloseHandle (h);

        // MOVEFILE_WRITE_THROUGH makes the call return only once the move is on disk. Kept as a
        // lambda because it is tried again after an obstacle is removed.
        const auto mover = [&] {
            return MoveFileExW (ruta (nuevo.getFullPathName()), ruta (archivo.getFullPathName()),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   != 0;
        };

        // A folder or a reparse point at the name is nothing of ours to keep.
        if (ok && ! mover())
        {
            const auto atributos = GetFileAttributesW (ruta (archivo.getFullPathName()));
            // INVALID_FILE_ATTRIBUTES has every bit set and would pass the bit test, so it is
            // ruled out first. A link is removed as a link, by RemoveDirectoryW for a folder link
            // or DeleteFileW for a file link, and its target stays. When a plain file is at the
            // name, nothing is deleted and the write fails.
            ok = atributos != INVALID_FILE_ATTRIBUTES
                 && (atributos & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
                 && ((atributos & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                         ? (RemoveDirectoryW (ruta (archivo.getFullPathName())) != 0 || DeleteFileW (ruta (archivo.getFullPathName())) != 0)
                         : archivo.deleteRecursively (false))
                 && mover();
        }

        if (! ok)
            nuevo.deleteFile();

        return ok;
    }

    CerrojoComun::CerrojoComun (const juce::File&)
    {
        // The archivo argument is not used, so every CerrojoComun on the machine shares this
        // mutex; the Global prefix makes it one across sessions.
        auto h = CreateMutexW (nullptr, FALSE, L"Global\\VorquelindraSerie");

        if (h == nullptr)
            return;

        // WAIT_ABANDONED means the last holder ended without releasing; ownership still passes to
        // this thread, and the file is whole because writes replace it by a move.
        const auto espera = WaitForSingleObject (h, 5000);

        if (espera == WAIT_OBJECT_0 || espera == WAIT_ABANDONED)
            asa = h;
        else
            CloseHandle (h);
    }

    CerrojoComun::~CerrojoComun()
    {
        if (asa != nullptr)
        {
            // A mutex belongs to the thread that took it, so the object must be destroyed on the
            // thread that built it. That same thread could also take it a second time without
            // waiting.
            ReleaseMutex (static_cast<HANDLE> (asa));
            CloseHandle (static_cast<HANDLE> (asa));
        }
    }

    Leido leerArchivoNormal (const juce::File& archivo, size_t maximo, int plazoMs)
    {
        Leido r;
        // No reparse flag here, so a link is followed. Without FILE_SHARE_DELETE the file cannot
        // be deleted or renamed while it is read.
        const auto h = CreateFileW (ruta (archivo.getFullPathName()), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

        if (h == INVALID_HANDLE_VALUE)
            return r;

        BY_HANDLE_FILE_INFORMATION info {};
        // At least 1 ms, even for a plazoMs of 0 or less.
        const auto limite = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (1, plazoMs);

        // The size comes in two 32-bit halves: high 1 and low 0 is 4 GiB, which the low half alone
        // would show as empty. After a failed read, a clock past limite means tiempo, otherwise
        // falta.
        if (GetFileType (h) != FILE_TYPE_DISK || ! GetFileInformationByHandle (h, &info)
            || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            r.fallo = FalloLectura::noEsArchivo;
        else if ((((juce::uint64) info.nFileSizeHigh << 32) | info.nFileSizeLow) > (juce::uint64) maximo)
            r.fallo = FalloLectura::demasiadoLargo; // said at once; the count below bounds the rest
        else if (! leerHasta (h, maximo, r.datos, limite))
            r.fallo = juce::Time::getMillisecondCounter() > limite ? FalloLectura::tiempo : FalloLectura::falta;
        else if (r.datos.getSize() > maximo)
            r.fallo = FalloLectura::demasiadoLargo;
        else
            r.fallo = FalloLectura::ninguno;

        CloseHandle (h);

        // Whatever was read before a failure or beyond maximo is dropped, so datos is filled only
        // with ninguno.
        if (r.fallo != FalloLectura::ninguno)
            r.datos.reset();

        return r;
    }
}
