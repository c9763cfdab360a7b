/* Stands in for the installed manager in the Windows tests: started, it writes
   its own path (UTF-8) into "<its path>.marca" and ends. A GUI program, so
   starting it opens no console. */
#include <windows.h>
#include <wchar.h>

int WINAPI WinMain (HINSTANCE instancia, HINSTANCE anterior, LPSTR linea, int mostrar)
{
    (void) instancia; (void) anterior; (void) linea; (void) mostrar;

    wchar_t ruta[MAX_PATH], marca[MAX_PATH + 8];
    const DWORD n = GetModuleFileNameW (NULL, ruta, MAX_PATH);

    if (n == 0 || n >= MAX_PATH)
        return 1;

    wcscpy (marca, ruta);
    wcscat (marca, L".marca");

    char texto[4 * MAX_PATH];
    const int bytes = WideCharToMultiByte (CP_UTF8, 0, ruta, (int) n, texto, sizeof texto, NULL, NULL);
    HANDLE f = CreateFileW (marca, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);

    if (bytes <= 0 || f == INVALID_HANDLE_VALUE)
        return 1;

    DWORD escritos = 0;
    const BOOL ok = WriteFile (f, texto, (DWORD) bytes, &escritos, NULL);
    CloseHandle (f);
    return ok && escritos == (DWORD) bytes ? 0 : 1;
}
