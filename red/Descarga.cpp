#include "red/Descarga.h"
#include "red/Red.h"
#include "red/Copia.h"
#include "red/Mensajes.h"

juce::Result descargar (const juce::URL& direccion,
                        const juce::File& destino,
                        const red::Control& control,
                        juce::int64 esperados,
                        const red::Limites& limites)
{
    const auto textoDireccion = direccion.toString (false);
    auto flujo = red::abrir (direccion, control.cancelacion, limites);

    if (flujo.entrada == nullptr || (flujo.estado != 0 && flujo.estado != 200))
        return juce::Result::fail (mensajes::http (flujo.estado, textoDireccion));

    const auto maximo = limites.bytesMaximos > 0 ? limites.bytesMaximos : std::numeric_limits<juce::int64>::max();

    // Refused before a byte is written when the server says it is too large.
    if (flujo.longitud > maximo)
        return juce::Result::fail (mensajes::descargaDemasiadoGrande (textoDireccion));

    destino.deleteFile();
    // Unbuffered: every chunk reaches the file when written, so its size can be
    // checked below without flush(), which in JUCE also syncs to disk.
    juce::FileOutputStream salida (destino, 0);

    if (! salida.openedOk())
        return juce::Result::fail (mensajes::noSePuedeEscribir (destino));

    const auto total = flujo.longitud > 0 ? flujo.longitud : esperados;
    std::function<void (juce::int64)> recibidos;

    if (const auto& avance = control.avance)
    {
        avance (0, total);
        recibidos = [&avance, total] (juce::int64 n) { avance (n, total); };
    }

    // At most maximo bytes reach the file, even for a moment; a body that
    // goes on past them is noticed by one more byte, read and not written.
    const auto v = copia::volcar (*flujo.entrada, salida, maximo - 1, control.seguir, recibidos);
    const auto leidos = v.escritos;

    if (v.cancelado)
        return juce::Result::fail (mensajes::cancelado());

    char otro = 0;

    if (leidos >= maximo && ! v.fallaEscritura && flujo.entrada->read (&otro, 1) > 0)
        return juce::Result::fail (mensajes::descargaDemasiadoGrande (textoDireccion));

    if (v.fallaEscritura)
        return juce::Result::fail (mensajes::discoLleno (destino));

    // A short write to a full disk does not always set the stream's status,
    // so the file on disk must hold every byte read.
    if (salida.getStatus().failed() || destino.getSize() != leidos)
        return juce::Result::fail (mensajes::discoLleno (destino));

    // Too slow or too long: the server is as good as unreachable.
    if (flujo.vencido())
        return juce::Result::fail (mensajes::http (0, textoDireccion));

    // A body that stops short of its announced length, or a transfer that broke
    // off, is not a download: it must never reach the cache or the unpacker.
    if (red::incompleto (flujo, leidos))
        return juce::Result::fail (mensajes::descargaIncompleta (textoDireccion));

    if (destino.getSize() < 1)
        return juce::Result::fail (mensajes::descargaVacia (textoDireccion));

    return juce::Result::ok();
}
