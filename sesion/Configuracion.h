#pragma once

// Values fixed when the program is built (see the CMake cache). They live in a
// small library of their own, so that the same code can be linked once more
// with other settings.
namespace configuracion
{
    // The maker's download base address (https, ending in "/descargas/").
    extern const char* const baseDescargas;
    // The maker's domain, shown in the status line after a check.
    extern const char* const dominio;
    extern const char* const version;
    // Ed25519 public key (hexadecimal) a new manager must be signed with (Linux).
    extern const char* const clavePublica;
    // SHA-1 thumbprint (hexadecimal) of the certificate a new manager must be
    // signed with (Windows, besides the system's Authenticode check).
    extern const char* const huellaFirmante;
    // Ed25519 public key (hexadecimal) the catalogue must be signed with; empty:
    // the catalogue is read unsigned.
    extern const char* const claveCatalogo;
}
