/* Stands in for the Restart Manager in the Windows tests: wine's own answers
   that no program holds any file. Beside the test program, it is loaded in
   its place. With no VORQUELINDRA_PRUEBA_RM it answers as wine does; with it,
   that file says which programs hold which files, one per line:
       <process id, or "yo" for the caller> <name> <part of a file's path>
   a program holds the registered files whose path holds that part. A line
   "crece" makes the list grow once, by one program, between the call that
   sizes it and the call that fills it, as a real list may. */
#include <windows.h>
#include <restartmanager.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#define MAXIMO 16

typedef struct
{
    DWORD proceso;
    WCHAR nombre[CCH_RM_MAX_APP_NAME + 1];
    WCHAR parte[MAX_PATH];
} Programa;

static Programa programas[MAXIMO];
static int cuantos = 0, crece = 0, llamadas = 0;
static WCHAR registrados[64][MAX_PATH];
static int registradosN = 0;

static void leer (void)
{
    char ruta[MAX_PATH], linea[3 * MAX_PATH];
    cuantos = crece = llamadas = registradosN = 0;

    if (GetEnvironmentVariableA ("VORQUELINDRA_PRUEBA_RM", ruta, MAX_PATH) == 0)
        return;

    FILE* f = fopen (ruta, "r");

    if (f == NULL)
        return;

    while (fgets (linea, sizeof linea, f) != NULL && cuantos < MAXIMO)
    {
        char proceso[32], nombre[CCH_RM_MAX_APP_NAME], parte[MAX_PATH];

        if (strncmp (linea, "crece", 5) == 0)
            crece = 1;
        else if (sscanf (linea, "%31s %255s %259s", proceso, nombre, parte) == 3)
        {
            Programa* p = &programas[cuantos++];
            p->proceso = strcmp (proceso, "yo") == 0 ? GetCurrentProcessId() : (DWORD) strtoul (proceso, NULL, 10);
            MultiByteToWideChar (CP_UTF8, 0, nombre, -1, p->nombre, CCH_RM_MAX_APP_NAME);
            MultiByteToWideChar (CP_UTF8, 0, parte, -1, p->parte, MAX_PATH);
        }
    }

    fclose (f);
}

static int retiene (const Programa* p)
{
    for (int i = 0; i < registradosN; ++i)
        if (wcsstr (registrados[i], p->parte) != NULL)
            return 1;

    return 0;
}

DWORD WINAPI RmStartSession (DWORD* sesion, DWORD flags, WCHAR clave[])
{
    (void) flags;
    leer();
    *sesion = 1;
    clave[0] = 0;
    return ERROR_SUCCESS;
}

DWORD WINAPI RmRegisterResources (DWORD sesion, UINT nArchivos, LPCWSTR archivos[], UINT nApps,
                                  RM_UNIQUE_PROCESS apps[], UINT nServicios, LPCWSTR servicios[])
{
    (void) sesion; (void) nApps; (void) apps; (void) nServicios; (void) servicios;

    for (UINT i = 0; i < nArchivos && registradosN < 64; ++i)
        lstrcpynW (registrados[registradosN++], archivos[i], MAX_PATH);

    return ERROR_SUCCESS;
}

DWORD WINAPI RmGetList (DWORD sesion, UINT* necesarios, UINT* tamano, RM_PROCESS_INFO lista[], LPDWORD razones)
{
    (void) sesion;
    Programa que[MAXIMO + 1];
    UINT n = 0;

    for (int i = 0; i < cuantos; ++i)
        if (retiene (&programas[i]))
            que[n++] = programas[i];

    /* Once the caller knows the size, one more program has come. */
    if (crece && n > 0 && llamadas++ > 0)
    {
        que[n] = que[0];
        que[n].proceso = 4242;
        lstrcpyW (que[n].nombre, L"Otro");
        ++n;
    }

    *razones = 0;
    *necesarios = n;

    if (n == 0)
    {
        *tamano = 0;
        return ERROR_SUCCESS;
    }

    if (lista == NULL || *tamano < n)
        return ERROR_MORE_DATA;

    for (UINT i = 0; i < n; ++i)
    {
        memset (&lista[i], 0, sizeof lista[i]);
        lista[i].Process.dwProcessId = que[i].proceso;
        lstrcpynW (lista[i].strAppName, que[i].nombre, CCH_RM_MAX_APP_NAME + 1);
        lista[i].ApplicationType = RmUnknownApp;
    }

    *tamano = n;
    return ERROR_SUCCESS;
}

DWORD WINAPI RmEndSession (DWORD sesion)
{
    (void) sesion;
    return ERROR_SUCCESS;
}
