#pragma once

#include "red/Texto.h"

// The failure messages of downloads, unpacking, installing and self-update.
// They are Spanish and shown as they are whatever the interface language.
namespace mensajes
{
    // clang-format off
    inline juce::String http (int estado, const juce::String& direccion)  { return "HTTP " + juce::String (estado) + ": " + direccion; }
    inline juce::String noSePuedeEscribir (const juce::File& f)           { return "No se puede escribir " + f.getFullPathName(); }
    inline juce::String cancelado()                                       { return "cancelado"; }
    inline juce::String discoLleno (const juce::File& f)                  { return "Disco lleno: " + f.getFullPathName(); }
    inline juce::String descargaVacia (const juce::String& direccion)     { return utf8 ("Descarga vac\xc3\xad" "a: ") + direccion; }
    inline juce::String descargaIncompleta (const juce::String& direccion){ return "Descarga incompleta: " + direccion; }
    inline juce::String descargaDemasiadoGrande (const juce::String& direccion) { return "Descarga demasiado grande: " + direccion; }
    inline juce::String conexionLenta (const juce::String& direccion)    { return utf8 ("Conexi\xc3\xb3" "n demasiado lenta: ") + direccion; }

    // Unpacking and installing plugin packages.
    inline juce::String zipDanado (const juce::File& zip)                 { return utf8 ("Zip da\xc3\xb1" "ado: ") + zip.getFileName(); }
    inline juce::String noSePuedeReemplazar (const juce::File& bundle)    { return "No se puede reemplazar " + bundle.getFullPathName() + utf8 (" (\xc2\xbf" "est\xc3\xa1" " abierto el DAW?)"); }
    inline juce::String noSePuedeCopiar (const juce::File& bundle)        { return "No se puede copiar en " + bundle.getFullPathName(); }
    inline juce::String zipSinPlugins (const juce::File& carpeta)         { return "El zip no trae plugins: " + carpeta.getFileName(); }
    inline juce::String nombresQueChocan (const juce::File& zip, const juce::String& a, const juce::String& b) { return zipDanado (zip) + " (" + a + " y " + b + utf8 (" son un solo nombre en Windows)"); }
    inline juce::String zipSinBundle (const juce::String& bundle, const juce::StringArray& trae) { return "El zip no trae el plugin " + bundle + ".vst3 ni " + bundle + ".aaxplugin, sino " + trae.joinIntoString (", "); }
    inline juce::String sumaDistinta (const juce::String& paquete)       { return "El paquete " + paquete + " no coincide con su sha256 del cat" + utf8 ("\xc3\xa1") + "logo"; }
    inline juce::String nombreNoValido (const juce::String& nombre)       { return utf8 ("Nombre no v\xc3\xa1" "lido en el cat\xc3\xa1" "logo: ") + nombre; }
    inline juce::String sinSumaFirmada (const juce::String& entrada)      { return utf8 ("El cat\xc3\xa1" "logo firmado no da sha256 y bytes de ") + entrada; }
    inline juce::String nombreNoValidoEnZip (const juce::String& ruta)    { return utf8 ("Nombre no v\xc3\xa1" "lido en el zip: ") + ruta; }
    inline juce::String rutaDemasiadoLarga (const juce::String& ruta)     { return "Ruta demasiado larga en el zip: " + ruta; }
    // An unpacked entry's own words, as JUCE's zip reader gives them.
    inline juce::String fueraDelDestino (const juce::String& ruta)        { return "Entry " + ruta + " is outside the target directory"; }
    inline juce::String noSeEscribeDestino (const juce::File& f)          { return "Failed to write to target file: " + f.getFullPathName(); }
    inline juce::String noSeCreaCarpetaDestino (const juce::File& f)      { return "Failed to create target folder: " + f.getFullPathName(); }
    inline juce::String guardadoAlterado (const juce::String& plugin, const juce::String& version) { return "La copia guardada de " + plugin + " " + version + utf8 (" ha cambiado en el disco desde que se guard\xc3\xb3; no se ha usado y se ha quitado"); }
    inline juce::String sinVersionAnterior (const juce::String& plugin)  { return plugin + utf8 (" no tiene versi\xc3\xb3n anterior guardada ni en el cat\xc3\xa1logo"); }
    inline juce::String cerrojoPerdido (const juce::String& donde)        { return utf8 ("El cerrojo de instalaci\xc3\xb3n ya no est\xc3\xa1 en su sitio (") + donde + utf8 ("): no se cambi\xc3\xb3 nada"); }

    // Replacing the manager with a new one.
    inline juce::String noTrae (const juce::String& paquete, const juce::File& programa) { return paquete + " no trae " + programa.getFileName(); }
    inline juce::String firmaNoValida (const juce::File& programa)        { return utf8 ("Firma no v\xc3\xa1" "lida en el gestor nuevo: ") + programa.getFileName(); }
    inline juce::String noSePuedeApartar (const juce::File& programa)     { return "No se puede apartar " + programa.getFullPathName(); }
    inline juce::String noSePuedeColocarGestor (const juce::File& programa) { return "No se puede colocar el gestor nuevo en " + programa.getFullPathName(); }
    // clang-format on

    // A size as people read it, in units of 1024 as Windows shows them, with
    // a decimal comma: "812 bytes", "1,5 KB", "16,0 MB", "2,3 GB".
    inline juce::String tamanoLegible (juce::int64 bytes)
    {
        const char* unidades[] = { "KB", "MB", "GB", "TB" };
        auto valor = (double) bytes;

        if (bytes < 1024)
            return juce::String (bytes) + " bytes";

        int u = -1;

        while (valor >= 1024.0 && u < 3)
            valor /= 1024.0, ++u;

        return juce::String (valor, 1).replaceCharacter ('.', ',') + " " + unidades[u];
    }

    // A download that does not fit on its volume: the volume to make room on
    // and how much the whole download needs there (more than necesarios when
    // masDe: the server gave no size; not said when nothing is known).
    inline juce::String discoLlenoDescarga (const juce::File& volumen, juce::int64 necesarios, bool masDe)
    {
        const auto lleno = "Disco lleno en " + volumen.getFullPathName();

        if (necesarios <= 0)
            return lleno;

        const auto cota = masDe ? utf8 ("m\xc3\xa1s de ") : juce::String();
        return lleno + ": la descarga necesita " + cota + tamanoLegible (necesarios) + " libres";
    }
}
