#pragma once

#include "gestor/Imagenes.h"
#include "gestor/LecturaImagen.h"

// What the cache keeps of a picture once it has been decoded for a card: the
// card-size picture, when that is cheaper to read than the picture itself,
// and a mark for a picture that did not decode (damaged, or past its
// processor time), so that it is not decoded again at every start. Both sit
// beside the picture's cache file (archivoMiniatura, archivoRechazo);
// nothing changes the picture itself, so neither goes stale.
namespace gestor
{
    // The picture scaled down to cover ancho x alto with its proportions
    // kept; as it is when it is no larger than that. Pure; any thread.
    juce::Image aTamano (const juce::Image& foto, int ancho, int alto);

    struct FotoTarjeta
    {
        juce::Image imagen;        // null: the card shows its initial
        bool decodificada = false; // the picture itself was decoded (not a kept result)
    };

    // The cached picture of imagen for a card of ancho x alto: from its
    // card-size copy when there is one; none when it is marked as not
    // decoding; else decoded within limites and scaled, then kept as a
    // card-size copy when its file is larger than that copy would be or it
    // was decoded at more than twice the pixels, or marked when it did not
    // decode. A decode that seguir stops leaves nothing behind. Blocks; any
    // thread but the message thread.
    FotoTarjeta fotoParaTarjeta (const juce::String& imagen, int ancho, int alto, const LimitesDecodificacion& limites);
}
