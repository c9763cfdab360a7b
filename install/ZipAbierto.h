#pragma once

#include <memory>
#include <zip.h>

// libzip's handles, closed when they go out of scope. An archive opened for
// writing is discarded unless zip_close was called on it first (and released).
namespace instalacion
{
    struct CierreZip
    {
        void operator() (zip_t* z) const noexcept { zip_discard (z); }
    };

    struct CierreEntrada
    {
        void operator() (zip_file_t* f) const noexcept { zip_fclose (f); }
    };

    using Zip = std::unique_ptr<zip_t, CierreZip>;
    using EntradaAbierta = std::unique_ptr<zip_file_t, CierreEntrada>;
}
