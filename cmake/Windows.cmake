# What the Windows program needs beyond the shared targets. Built across from
# Debian with MinGW-w64 (cmake/MinGW-w64.cmake); see "Windows build" in README.md.

# Static libpng, libjpeg, giflib, libzip, libsodium and utf8proc for MinGW, made once into the build folder.
set(VORQUELINDRA_DEPENDENCIAS_WINDOWS "${CMAKE_BINARY_DIR}/dependencias" CACHE PATH
    "Static libpng, libjpeg-turbo, giflib, libzip, libsodium and utf8proc for MinGW (made by scripts/dependencias-windows.sh)")

execute_process(
    COMMAND bash "${CMAKE_CURRENT_SOURCE_DIR}/scripts/dependencias-windows.sh" "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}"
    RESULT_VARIABLE resultado_dependencias)

if(NOT resultado_dependencias EQUAL 0)
    message(FATAL_ERROR "The Windows libraries could not be built (scripts/dependencias-windows.sh)")
endif()

find_library(VORQUELINDRA_ZLIB NAMES libz.a REQUIRED)

# Debian's JUCE takes zlib, libpng and libjpeg from the system. WinINet,
# WinTrust and CryptoAPI come with Windows (the last two check signatures), and
# so does BCrypt (package checksums).
target_include_directories(vorquelindra_juce PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/include")
# Pictures are judged and decoded with libpng, libjpeg and giflib themselves (gestor/LecturaImagen.cpp).
target_include_directories(vorquelindra_gestor SYSTEM PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/include")
target_link_libraries(vorquelindra_gestor PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libgif.a")
target_link_libraries(vorquelindra_juce PUBLIC
    "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libpng16.a"
    "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libjpeg.a"
    "${VORQUELINDRA_ZLIB}")
target_link_libraries(vorquelindra_plataforma PUBLIC wintrust crypt32 bcrypt rstrtmgr)

# The package unpacker's libzip, static (scripts/dependencias-windows.sh).
# As system headers, as on Linux: libzip's own header shadows a name. Its
# zipconf.h says ZIP_STATIC itself.
target_include_directories(vorquelindra_install SYSTEM PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/include")
target_link_libraries(vorquelindra_install PRIVATE
    "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libzip.a" "${VORQUELINDRA_ZLIB}" advapi32)

# Names compared as Windows compares them (NFC, case mapping): utf8proc, static.
target_compile_definitions(vorquelindra_install PRIVATE UTF8PROC_STATIC)
target_link_libraries(vorquelindra_install PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libutf8proc.a")

# Ed25519 signatures (the catalogue's) with libsodium, static; it draws its
# random bytes from advapi32.
target_include_directories(vorquelindra_plataforma PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/include")
target_compile_definitions(vorquelindra_plataforma PRIVATE SODIUM_STATIC)
target_link_libraries(vorquelindra_plataforma PUBLIC shell32 PRIVATE
    "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libsodium.a" advapi32)

# The maker's tool: the same libzip (it packs; its zipconf.h says ZIP_STATIC)
# and libsodium (it signs), their headers taken as the system's.
target_include_directories(vorquelindra_publicar SYSTEM PRIVATE "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/include")
target_compile_definitions(vorquelindra_publicar PRIVATE SODIUM_STATIC)
target_link_libraries(vorquelindra_publicar PRIVATE
    "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libzip.a" "${VORQUELINDRA_DEPENDENCIAS_WINDOWS}/lib/libsodium.a"
    "${VORQUELINDRA_ZLIB}" advapi32)

# The manifest (administrator rights, version 6 common controls) beside the
# icon and version resources that JUCE makes from ICON_BIG.
set(VORQUELINDRA_MANIFIESTO "${CMAKE_CURRENT_SOURCE_DIR}/app/Vorquelindra.manifest")
configure_file(app/manifiesto.rc.in "${CMAKE_BINARY_DIR}/generado/manifiesto.rc" @ONLY)
target_sources(Vorquelindra PRIVATE "${CMAKE_BINARY_DIR}/generado/manifiesto.rc")
set_property(SOURCE "${CMAKE_BINARY_DIR}/generado/manifiesto.rc" APPEND PROPERTY OBJECT_DEPENDS
    "${VORQUELINDRA_MANIFIESTO}")

# Test programs run under wine, in a prefix of their own inside the build folder.
set(VORQUELINDRA_PREFIJO_WINE "${CMAKE_BINARY_DIR}/wine")
configure_file(cmake/wine.sh.in "${CMAKE_BINARY_DIR}/wine.sh" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine.sh")
