// Picture files as a server may send them: the header is read without
// decoding, and whatever decodes stays within the budget its header passed.
#include "Entrada.h"
#include "gestor/LecturaImagen.h"
#include "plataforma/Plataforma.h"
#include <cstring>

namespace
{
    struct Lugar
    {
        Lugar()  { archivo.getParentDirectory().createDirectory(); }
        ~Lugar() { archivo.getParentDirectory().deleteRecursively(); }

        juce::File archivo { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("fuzz_LecturaImagen-" + plataforma::identificadorUnico())
                                 .getChildFile ("foto") };
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* datos, size_t tamano)
{
    static Lugar lugar;

    juce::MemoryInputStream entrada (datos, tamano, false);
    const auto medidas = gestor::medidasImagen (entrada);

    fuzz::exigir (lugar.archivo.replaceWithData (datos, tamano));
    const auto cabe = gestor::esImagen (lugar.archivo);
    fuzz::exigir (! cabe || medidas.has_value());

    // At a size that lets a JPEG decode smaller, and whole. A GIF is drawn
    // on its logical screen, whatever its first image's place.
    for (const auto lado : { 64, 0 })
    {
        const auto imagen = gestor::decodificarImagen (lugar.archivo, lado, lado);

        if (imagen.isValid())
            fuzz::exigir (cabe && imagen.getWidth() <= medidas->ancho && imagen.getHeight() <= medidas->alto);

        if (imagen.isValid() && tamano >= 6 && std::memcmp (datos, "GIF", 3) == 0)
            fuzz::exigir (imagen.getWidth() == medidas->ancho && imagen.getHeight() == medidas->alto);
    }

    // Stopped part way (at a call the input picks): nothing, and never asked again.
    const int parada = tamano > 0 ? 1 + datos[tamano - 1] % 16 : 1;
    int llamadas = 0;
    gestor::LimitesDecodificacion limites { [&] { fuzz::exigir (llamadas < parada); return ++llamadas < parada; }, 0 };
    const auto detenida = gestor::decodificar (lugar.archivo, 64, 64, limites);
    fuzz::exigir (detenida.resultado != gestor::Decodificacion::cancelada || ! detenida.imagen.isValid());

    return 0;
}
