# The Windows tests, run under wine through the emulator that cmake/Windows.cmake
# sets up (a display is needed: run ctest under xvfb-run).

target_sources(pruebas PRIVATE PruebaPlataformaWindows.cpp)

# The signed-catalogue tests sign what the maker's tool would refuse to, with
# the same static libsodium.
target_include_directories(pruebas SYSTEM PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/include")
target_compile_definitions(pruebas PRIVATE SODIUM_STATIC)
target_link_libraries(pruebas PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libsodium.a" advapi32)

# Wine stays up from the first test to the last (see wine.sh).
add_executable(guardia_wine guardia_wine.c)
add_test(NAME wine_arrancar COMMAND "${CMAKE_BINARY_DIR}/wine.sh" --arrancar "$<TARGET_FILE:guardia_wine>")
add_test(NAME wine_parar COMMAND "${CMAKE_BINARY_DIR}/wine.sh" --parar)
set_tests_properties(wine_arrancar PROPERTIES FIXTURES_SETUP wine TIMEOUT 120)
set_tests_properties(wine_parar PROPERTIES FIXTURES_CLEANUP wine)

# The stand-in for the installed manager that self-placement starts; it sits
# beside the test program, where the test looks for it.
add_executable(anota WIN32 anota.c)
add_dependencies(pruebas anota)

# Copies of it signed for the trust tests by a throwaway root and leaves made
# here, in the build tree, never kept in the sources (windows/firmas.sh).
find_program(VORQUELINDRA_OSSLSIGNCODE osslsigncode REQUIRED)
set(firmas "${CMAKE_CURRENT_BINARY_DIR}/firmas")
add_custom_command(OUTPUT "${firmas}/firmado-a.exe"
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/windows/firmas.sh" "${firmas}" "$<TARGET_FILE:anota>"
    DEPENDS anota windows/firmas.sh
    COMMENT "Signing the trust tests' program files")
add_custom_target(firmas_prueba DEPENDS "${firmas}/firmado-a.exe")
add_dependencies(pruebas firmas_prueba)
target_sources(pruebas PRIVATE PruebaConfianzaWindows.cpp)

# The Restart Manager stand-in (wine's answers that nobody holds anything),
# beside the test programs, where wine loads it in place of its own.
add_library(rstrtmgr_prueba SHARED windows/rstrtmgr.c windows/rstrtmgr.def)
set_target_properties(rstrtmgr_prueba PROPERTIES OUTPUT_NAME rstrtmgr PREFIX "")
target_link_options(rstrtmgr_prueba PRIVATE -static-libgcc)
add_dependencies(pruebas rstrtmgr_prueba)

# Tests that cannot pass under this build, each with its reason.
set(excluidas
    # Checks the Linux stand-in's reading of LC_ALL/LC_MESSAGES/LANG; Windows asks the system.
    Plataforma.IdiomaDelUsuarioDesdeElEntorno
    # Expects the picture cache under the sandbox's HOME; Windows takes AppData from the shell.
    Imagenes.NombreDelArchivoEnLaCache
    # Choose Spanish through LANG, which only the Linux stand-in reads.
    Ventanas.PrimerArranqueEnEspanol
    InstalarDesdeLaVentana.UnaTarjetaEnEspanolYUnFalloEnRojo
    # Cancel a download stalled in its body: wine's WinINet goes on waiting in a
    # read after JUCE closes the request handle (Windows ends the read).
    Descargas.UnServidorQueSeDetieneSeCancelaDesdeOtroHilo
    Descargas.UnaLecturaDetenidaTerminaEnElPlazoTotal
    InstalarDesdeLaVentana.CerrarDuranteUnaDescarga
    Ventanas.CerrarMientrasElServidorSeDetiene
    VentanaFotos.CerrarMientrasUnaFotoSeEstanca
    # 16 MiB of an endless body through wine's WinINet take about 45 s (a
    # fraction of a second on Windows); the byte budget is shared code, run on Linux.
    Imagenes.UnaImagenSinFinNoEntra
    # Two sessions in one process under wine: the second one's look at the
    # install lock and the plugin folders missed the first one's install in one
    # run of three (cause not yet found); the same look runs on Linux.
    Sesiones.OtraSesionVeLoQueLaPrimeraInstalo
)
list(JOIN excluidas ":" filtro)

# Listed when ctest starts, not after the build: listing runs the program, which
# needs wine and a display. One at a time: they share the prefix's per-user
# folders (settings, picture cache), which wine.sh empties before each start.
gtest_discover_tests(pruebas
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    TEST_FILTER "-${filtro}"
    PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE FIXTURES_REQUIRED wine)

# The program file itself: manifest, icon and no MinGW runtime DLLs.
add_test(NAME programa_recursos
    COMMAND python3 "${CMAKE_CURRENT_SOURCE_DIR}/revisar_programa_windows.py"
            "$<TARGET_FILE:Vorquelindra>" "${CMAKE_SOURCE_DIR}/app/icono.png")

# The maker's tool under wine, driven by the same scripts as on Linux.
configure_file(publicar_wine.sh.in "${CMAKE_BINARY_DIR}/vorquelindra-publicar.sh" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
add_dependencies(pruebas vorquelindra-publicar)

# The demo published, signed and verified with the Windows tool.
add_test(NAME publicar_demo
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/publicar_demo.sh" "${CMAKE_BINARY_DIR}/vorquelindra-publicar.sh" "${CMAKE_SOURCE_DIR}")
set_tests_properties(publicar_demo PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE FIXTURES_REQUIRED wine)

# The program in capture mode under wine, its picture and its texts checked.
add_test(NAME programa_captura
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/programa_captura_windows.sh"
            "${CMAKE_BINARY_DIR}/wine.sh" "$<TARGET_FILE:Vorquelindra>" "${CMAKE_SOURCE_DIR}"
            "${CMAKE_BINARY_DIR}/vorquelindra-publicar.sh")
set_tests_properties(programa_captura PROPERTIES TIMEOUT 180 RUN_SERIAL TRUE FIXTURES_REQUIRED wine)

# The command line under wine: the JSON and the exit statuses reach the caller.
add_test(NAME programa_ordenes
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/programa_ordenes_windows.sh"
            "${CMAKE_BINARY_DIR}/wine.sh" "$<TARGET_FILE:Vorquelindra>" "${CMAKE_SOURCE_DIR}"
            "${CMAKE_BINARY_DIR}/vorquelindra-publicar.sh")
set_tests_properties(programa_ordenes PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE FIXTURES_REQUIRED wine)
