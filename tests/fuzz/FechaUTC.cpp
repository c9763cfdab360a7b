// The expiry of a signed catalogue ("caduca") and its serial, from any text:
// a time that reads back is written back the same.
#include "Entrada.h"
#include "gestor/Comprobacion.h"
#include "gestor/FechaUTC.h"
#include "gestor/Firmado.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    const auto texto = fuzz::comoArchivo (datos, tamano);

    if (const auto fecha = gestor::leerFechaUTC (texto))
    {
        fuzz::exigir (gestor::textoFechaUTC (*fecha) == texto);
        fuzz::exigir (fecha->toMilliseconds() >= 0);
    }

    if (const auto vigencia = gestor::leerVigencia (gestor::analizarCatalogo (texto)))
        fuzz::exigir (vigencia->serie > 0);

    return 0;
}
