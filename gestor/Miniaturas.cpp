/*
 * Turns a cached picture file into one of card size, at the least decoding it can. fotoParaTarjeta
 * looks first for a rejection mark, then for a card-size copy, and only then decodes the picture
 * itself, scales it with aTamano and leaves a copy or a mark for the next call. The files beside
 * the picture are the only state kept between calls.
 */
#include "gestor/Miniaturas.h"
#include "plataforma/Plataforma.h"

namespace gestor
{
    namespace
    {
        // Into a part file of this writer alone, then moved into place: a
        // reader never sees half a picture, two instances never share one.
        void guardarMiniatura (const juce::Image& foto, const juce::File& archivo)
        {
            const auto parcial = archivo.getSiblingFile (archivo.getFileName() + "." + plataforma::identificadorUnico() + ".part");

            {
                // The inner block closes the stream before the move below, since Windows does not
                // normally move a file that is still open.
                juce::FileOutputStream salida (parcial);

                const bool escrito = salida.openedOk() && juce::PNGImageFormat().writeImageToStream (foto, salida);
                // Flushed before the status is read, so that a write that fails late, as on a full
                // disk, is seen too.
                salida.flush();

                if (! escrito || salida.getStatus().failed())
                {
                    parcial.deleteFile();
                    return;
                }
            }

            if (! parcial.moveFileTo (archivo))
                parcial.deleteFile();
        }
    }

    juce::Image aTamano (const juce::Image& foto, int ancho, int alto)
    {
        if (! foto.isValid() || ancho <= 0 || alto <= 0)
            return foto;

        // The larger ratio covers both sides: 1000 x 500 for a card of 250 x 250 gives 0.25 and
        // 0.5, so 0.5 is used and the result is 500 x 250.
        const auto escala = juce::jmax ((double) ancho / foto.getWidth(), (double) alto / foto.getHeight());

        if (escala >= 1.0)
            return foto;

        // Rounded up so that a fraction never leaves a side short of the card.
        return foto.rescaled (juce::jmax (1, (int) std::ceil (foto.getWidth() * escala)),
                              juce::jmax (1, (int) std::ceil (foto.getHeight() * escala)),
                              juce::Graphics::highResamplingQuality);
    }

    FotoTarjeta fotoParaTarjeta (const juce::String& imagen, int ancho, int alto, const LimitesDecodificacion& limites)
    {
        const auto archivo = archivoImagen (imagen);

        if (imagen.isEmpty() || ! archivo.existsAsFile() || archivoRechazo (imagen).existsAsFile())
            return {};

        const auto miniatura = archivoMiniatura (imagen, ancho, alto);

        if (miniatura.existsAsFile())
        {
            const auto guardada = decodificar (miniatura, 0, 0, limites);

            // A stopped read says nothing against the copy, so it stays on disk.
            if (guardada.resultado == Decodificacion::bien || guardada.resultado == Decodificacion::cancelada)
                return { guardada.imagen, false };

            // A copy that does not decode is dropped, and the picture itself is read below.
            miniatura.deleteFile();
        }

        const auto leida = decodificar (archivo, ancho, alto, limites);

        // Only rechazada leaves a mark; a cancelled decode must not, or a good picture would stay
        // hidden later.
        if (leida.resultado == Decodificacion::rechazada)
            archivoRechazo (imagen).create();

        if (leida.resultado != Decodificacion::bien)
            return { {}, true };

        const auto foto = aTamano (leida.imagen, ancho, alto);
        // In 64 bits before multiplying. A 500 x 250 result has 125000 pixels: it is kept when the
        // file is over 500000 bytes or the decoded picture over 250000 pixels.
        const auto pixeles = (juce::int64) foto.getWidth() * foto.getHeight();

        // Reading the picture again would cost more than reading its card-size copy.
        if (ancho > 0 && alto > 0
            && (archivo.getSize() > 4 * pixeles || (juce::int64) leida.imagen.getWidth() * leida.imagen.getHeight() > 2 * pixeles))
            guardarMiniatura (foto, miniatura);

        return { foto, true };
    }
}
