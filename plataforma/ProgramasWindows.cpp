// The programs that hold a bundle's files open, as the Restart Manager sees them.
#include "plataforma/Windows.h"
#include <restartmanager.h>

#include "plataforma/Plataforma.h"
#include <vector>

namespace plataforma
{
    // An empty list means that no other program was found, or that the session, the registration
    // or the query failed; the caller cannot tell which.
    juce::StringArray programasQueUsan (const juce::File& carpeta)
    {
        juce::StringArray nombres;
        std::vector<std::wstring> archivos;

        for (const auto& e : juce::RangedDirectoryIterator (carpeta, true, "*", juce::File::findFiles))
            archivos.push_back (std::wstring (e.getFile().getFullPathName().toWideCharPointer()));

        if (archivos.empty())
            return nombres;

        std::vector<LPCWSTR> punteros;

        // The pointers are taken once archivos is complete: a later push_back could move the
        // strings and leave them dangling.
        for (const auto& a : archivos)
            punteros.push_back (a.c_str());

        DWORD sesion = 0;
        WCHAR clave[CCH_RM_SESSION_KEY + 1] = {};

        if (RmStartSession (&sesion, 0, clave) != ERROR_SUCCESS)
            return nombres;

        if (RmRegisterResources (sesion, (UINT) punteros.size(), punteros.data(), 0, nullptr, 0, nullptr) == ERROR_SUCCESS)
        {
            std::vector<RM_PROCESS_INFO> procesos;
            UINT necesarios = 0, cuantos = 0;
            DWORD razones = 0;
            // With no room offered, this call just asks for the count; when nothing uses the files
            // it succeeds with cuantos at 0.
            auto r = RmGetList (sesion, &necesarios, &cuantos, nullptr, &razones);

            // The list can grow between the two calls: ask again until it fits.
            while (r == ERROR_MORE_DATA)
            {
                // If 3 were needed and 5 are by now, the call fails again with necesarios at 5 and
                // the next turn makes room for 5.
                procesos.resize (necesarios);
                cuantos = necesarios;
                r = RmGetList (sesion, &necesarios, &cuantos, procesos.data(), &razones);
            }

            if (r == ERROR_SUCCESS)
                for (UINT i = 0; i < cuantos && i < procesos.size(); ++i)
                    if (procesos[i].Process.dwProcessId != GetCurrentProcessId())
                        nombres.addIfNotAlreadyThere (juce::String (procesos[i].strAppName));
        }

        // Reached whether or not the registration worked, so a session that was started is also
        // ended.
        RmEndSession (sesion);
        nombres.removeEmptyStrings();
        return nombres;
    }
}
