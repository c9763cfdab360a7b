/*
 * Collects the SIDs of the current user, the Administrators group and the local system account,
 * and tests an owner against them. The constructor does all the lookups; one that fails leaves its
 * account out, so esDeConfianza still works with the rest, while completas tells whether all three
 * were found.
 */
#pragma once

// Windows only: the accounts a machine-wide file or folder of ours may belong to.
#include "plataforma/Windows.h"
#include <juce_core/juce_core.h>

namespace plataforma
{
    // The SIDs that may own and write a folder of ours.
    struct Cuentas
    {
        Cuentas()
        {
            HANDLE testigo = nullptr;

            if (OpenProcessToken (GetCurrentProcess(), TOKEN_QUERY, &testigo))
            {
                DWORD tamano = 0;
                // This first call only asks for the size and is expected to fail; a size left at 0
                // means there is nothing to read.
                GetTokenInformation (testigo, TokenUser, nullptr, 0, &tamano);
                usuario.allocate (tamano, true);

                if (tamano == 0 || ! GetTokenInformation (testigo, TokenUser, usuario, tamano, &tamano))
                    usuario.free();

                CloseHandle (testigo);
            }

            DWORD t = sizeof (administradores);
            hayAdministradores = CreateWellKnownSid (WinBuiltinAdministratorsSid, nullptr, administradores, &t) != 0;
            // The call above wrote the SID's real length into t, so the full buffer size is set
            // again.
            t = sizeof (sistema);
            haySistema = CreateWellKnownSid (WinLocalSystemSid, nullptr, sistema, &t) != 0;
        }

        // The SID lies inside the usuario block, so the pointer is good only while this object
        // lives.
        PSID sidUsuario() const { return usuario != nullptr ? reinterpret_cast<TOKEN_USER*> (usuario.get())->User.Sid : nullptr; }

        // The system's calls take SIDs they never change as non-const.
        PSID sidAdministradores() const { return const_cast<BYTE*> (administradores); }
        PSID sidSistema() const { return const_cast<BYTE*> (sistema); }

        bool completas() const { return sidUsuario() != nullptr && hayAdministradores && haySistema; }

        bool esDeConfianza (PSID dueno) const
        {
            return dueno != nullptr && IsValidSid (dueno)
                   && ((sidUsuario() != nullptr && EqualSid (dueno, sidUsuario())) || (hayAdministradores && EqualSid (dueno, sidAdministradores()))
                       || (haySistema && EqualSid (dueno, sidSistema())));
        }

        juce::HeapBlock<char> usuario;
        BYTE administradores[SECURITY_MAX_SID_SIZE] {};
        BYTE sistema[SECURITY_MAX_SID_SIZE] {};
        bool hayAdministradores = false, haySistema = false;
    };
}
