/*
 * Turns the outcome of a job into one or two sentences, in Spanish or English, that say what went
 * wrong and what the user can do next. Control enters at queHacer, which looks at the kind of
 * outcome first. A refused catalogue goes on to deRechazo and a failure with a motive goes to
 * deMotivo, while deRechazo itself hands an unreadable catalogue's remaining causes to deMotivo.
 * The language is fixed once at the entry and travels down as a small value that picks between
 * each pair of texts. Nothing is stored between calls, so the text depends on the arguments alone,
 * and outcomes that need no advice give an empty string.
 */
#include "ui/Textos.h"
#include "gestor/FechaUTC.h"
#include "red/Mensajes.h"

// The cause of a failure in plain words and the one thing to do about it.
// The status line keeps its own text; these go with it (its tooltip, the
// command line's output).
namespace textos
{
    namespace
    {
        using Idioma = sesion::Ajustes::Idioma;
        using Causa = red::Motivo::Causa;

        // Carries the chosen language and picks from a Spanish and English pair, in that order.
        // Both arguments are worked out before the choice is made, so neither may have a side
        // effect.
        struct Palabras
        {
            Idioma idioma;

            // For literals. They hold accented letters, so they pass through utf8; juce::String's
            // own constructor from a plain char pointer expects ASCII.
            juce::String operator() (const char* es, const char* en) const
            {
                return utf8 (idioma == Idioma::en ? en : es);
            }

            // For texts that are already juce::String, such as the two forms of a size in tamano;
            // they need no decoding.
            juce::String operator() (const juce::String& es, const juce::String& en) const
            {
                return idioma == Idioma::en ? en : es;
            }
        };

        // Accepts the bare letter with its colon and the same with one separator after it. "C:" (2
        // characters) and "C:\" (3) pass, while "C:\Datos" and "/mnt/x" are too long. The length
        // is tested first, so index 1 is read only when it exists.
        bool esUnidad (const juce::File& v)
        {
            // Judged by the text of the path alone: the disk is not touched, so a drive that is
            // full or unplugged is still named properly.
            const auto ruta = v.getFullPathName();
            return ruta.length() >= 2 && ruta.length() <= 3 && ruta[1] == ':';
        }

        // "Drive C:" for a drive letter, "The volume /mnt/x" elsewhere.
        juce::String volumen (const juce::File& v, Palabras t)
        {
            // The result opens a sentence, so each form starts with a capital and carries its own
            // article where the language needs one. The caller adds the verb.
            auto ruta = v.getFullPathName();

            // A default juce::File has an empty path. The sentence then speaks of the disk in
            // general instead of ending in a blank name.
            if (ruta.isEmpty())
                return t ("El disco", "The disk");

            // Two characters are kept, so "C:\" reads "Drive C:" without the separator.
            if (esUnidad (v))
                return t ("La unidad ", "Drive ") + ruta.substring (0, 2);

            return t ("El volumen ", "The volume ") + ruta;
        }

        // 1024-based, one decimal: "1,2 GB" in Spanish, "1.2 GB" in English.
        juce::String tamano (juce::int64 bytes, Palabras t)
        {
            // The Spanish text is the source and the English one is derived from it. Every comma
            // becomes a point, which relies on the comma being used as the decimal mark and
            // nowhere else in the text.
            const auto es = mensajes::tamanoLegible (bytes);
            return t (es, es.replaceCharacter (',', '.'));
        }

        // The full path, so that the user can find the file; a bare name could match several.
        juce::String nombreDe (const juce::File& f) { return f.getFullPathName(); }

        // Each cause reads only the fields of the motive that its sentence needs: archivo where a
        // path is named, nombre for most package faults, volumen and faltan for a full disk,
        // estadoHttp for a server error. A new cause must have its field filled in before it gets
        // here. The detalle argument is used by the last return and by no case.
        juce::String deMotivo (const red::Motivo& m, const juce::String& detalle, Palabras t)
        {
            // A joining piece: it begins with a space and ends with a semicolon, so what follows
            // must begin with a space and a small letter. Together they read "The maker's server
            // has no such package. Nothing was changed; tell the maker." It belongs only in causes
            // where that promise holds.
            const auto nadaCambio = t (" No se cambió nada;", " Nothing was changed;");

            // There is no default label, so a compiler that warns about unhandled enumerators can
            // point at a cause added later. Until it has a case, such a cause gets the general
            // text at the end.
            switch (m.causa)
            {
                case Causa::cancelado:
                    return t ("Se detuvo antes de terminar. Vuelve a empezarlo cuando quieras.",
                              "It was stopped before it finished. Start it again when you want.");
                case Causa::sinConexion:
                    return t ("No se puede llegar al servidor de descargas. Revisa la conexión y vuelve a intentarlo.",
                              "Can't reach the download server. Check your connection, then try again.");
                case Causa::conexionLenta:
                    return t ("La conexión con el servidor de descargas es demasiado lenta. Vuelve a intentarlo más tarde.",
                              "The connection to the download server is too slow. Try again later.");
                case Causa::sinPaquete:
                    return t ("El servidor del fabricante no tiene ese paquete.", "The maker's server has no such package.")
                           + nadaCambio + t (" avisa al fabricante.", " tell the maker.");
                // The status goes in as a number between the brackets: 503 gives "The maker's
                // server failed (HTTP 503). Nothing was changed; try again later."
                case Causa::servidor:
                    return t ("El servidor del fabricante falló (HTTP ", "The maker's server failed (HTTP ") + juce::String (m.estadoHttp) + ")."
                           + nadaCambio + t (" vuelve a intentarlo más tarde.", " try again later.");
                case Causa::archivoLocalFalta:
                    return t ("Falta el paquete ", "The package ") + nombreDe (m.archivo)
                           + t (" junto al catálogo.", " is not beside the catalogue.") + nadaCambio
                           + t (" ponlo allí y vuelve a intentarlo.", " put it there, then try again.");
                case Causa::descargaVacia:
                    return t ("El servidor del fabricante envió un paquete vacío.", "The maker's server sent an empty package.")
                           + nadaCambio + t (" avisa al fabricante.", " tell the maker.");
                case Causa::demasiadoGrande:
                    return t ("El paquete es más grande de lo permitido.", "The package is larger than allowed.")
                           + nadaCambio + t (" avisa al fabricante.", " tell the maker.");
                // Two wordings. When the shortfall is known, the sentence states it, as in "Drive
                // C: needs 1.2 GB more free space."; at zero or below there is no figure to give
                // and the text says the volume is full.
                case Causa::discoLleno:
                    if (m.faltan > 0)
                        return volumen (m.volumen, t) + t (" necesita ", " needs ") + tamano (m.faltan, t)
                               + t (" más de espacio libre.", " more free space.");
                    // Spanish needs the adjective to agree: "La unidad" takes "llena", while "El
                    // disco" and "El volumen" take "lleno". The test is the same one volumen uses
                    // to choose the noun, so the two must change together. An empty path is not a
                    // drive, which gives "El disco está lleno."
                    return volumen (m.volumen, t) + t (esUnidad (m.volumen) ? " está llena." : " está lleno.", " is full.")
                           + t (" Libera espacio y vuelve a intentarlo.", " Free some space, then try again.");
                case Causa::noSePuedeEscribir:
                    return t ("No se puede escribir ", "Can't write ") + nombreDe (m.archivo)
                           + t (". Comprueba que puedes escribir en esa carpeta y vuelve a intentarlo.",
                                ". Check that you may write in that folder, then try again.");
                // Differs from the case above in its remedy: there the user checks the folder's
                // permissions, here the manager has to run with administrator rights.
                case Causa::noSePuedeCopiar:
                    return t ("No se puede poner en su sitio ", "Can't put in place ") + nombreDe (m.archivo)
                           + t (". Abre el gestor como administrador y vuelve a intentarlo.",
                                ". Run the manager as administrator, then try again.");
                case Causa::enUso:
                    return t ("Otro programa tiene abierto ", "Another program holds ") + nombreDe (m.archivo)
                           + t (". Cierra tu DAW y vuelve a intentarlo.", ". Close your DAW, then try again.");
                case Causa::zipDanado:
                    return t ("El paquete ", "The package ") + m.nombre + t (" está dañado.", " is damaged.") + nadaCambio
                           + t (" vuelve a intentarlo y, si sigue igual, avisa al fabricante.",
                                " try again, and tell the maker if it stays so.");
                // Both causes lead the user to the same action, so they share one text.
                case Causa::zipSinPlugins:
                case Causa::zipSinBundle:
                    return t ("El paquete de ", "The package of ") + m.nombre
                           + t (" no trae el plugin que dice el catálogo.", " does not hold the plugin the catalogue names.")
                           + nadaCambio + t (" avisa al fabricante.", " tell the maker.");
                case Causa::nombreNoValido:
                    return t ("El catálogo o el paquete nombra un archivo que Windows no admite (", "The catalogue or the package names a file Windows cannot hold (")
                           + m.nombre + ")." + nadaCambio + t (" avisa al fabricante.", " tell the maker.");
                // Here and for a damaged package the advice is to retry first, since a bad
                // download can differ from the next one. Causes that a retry is not expected to
                // cure send the user straight to the maker.
                case Causa::sumaDistinta:
                    return t ("El paquete ", "The package ") + m.nombre
                           + t (" no es el que garantiza el catálogo.", " is not the one the catalogue vouches for.") + nadaCambio
                           + t (" vuelve a intentarlo y, si sigue igual, avisa al fabricante.",
                                " try again, and tell the maker if it stays so.");
                case Causa::sinSumaFirmada:
                    return t ("El catálogo firmado no garantiza ", "The signed catalogue does not vouch for ") + m.nombre + "."
                           + nadaCambio + t (" avisa al fabricante.", " tell the maker.");
                case Causa::cerrojoPerdido:
                    return t ("Alguien quitó el cerrojo de instalación ", "The install lock was taken away ")
                           + "(" + nombreDe (m.archivo) + ")." + nadaCambio + t (" vuelve a intentarlo.", " try again.");
                // Only the last part of the path is shown, since the sentence is about what the
                // package lacks and not about a place on this disk.
                case Causa::gestorNoTrae:
                    return t ("El paquete del gestor nuevo no trae ", "The new manager's package lacks ") + m.archivo.getFileName() + "."
                           + nadaCambio + t (" avisa al fabricante.", " tell the maker.");
                case Causa::firmaNoValida:
                    return t ("El gestor nuevo no está firmado por el fabricante.", "The new manager is not signed by the maker.")
                           + nadaCambio + t (" avisa al fabricante.", " tell the maker.");
                case Causa::noSePuedeApartar:
                    return t ("No se puede apartar el gestor en marcha (", "The running manager can't be moved aside (")
                           + nombreDe (m.archivo) + ")." + nadaCambio
                           + t (" ábrelo como administrador y vuelve a intentarlo.", " run it as administrator, then try again.");
                case Causa::noSePuedeColocar:
                    return t ("No se puede colocar el gestor nuevo en ", "The new manager can't be put at ") + nombreDe (m.archivo) + "."
                           + nadaCambio + t (" ábrelo como administrador y vuelve a intentarlo.", " run it as administrator, then try again.");
                case Causa::catalogoFalta:
                    return t ("No hay ningún catálogo en ", "There is no catalogue at ") + nombreDe (m.archivo)
                           + t (". Revisa la ruta que diste con --catalogo.", ". Check the path given with --catalogo.");
                // The address decides who is asked to act. With none, the text names the file and
                // asks the user to check it; with one, the catalogue is called the maker's and the
                // maker is to be told.
                case Causa::catalogoDanado:
                    if (m.direccion.isEmpty())
                        return nombreDe (m.archivo) + t (" no es un catálogo legible. Revisa que sea el archivo correcto.", " is not a readable catalogue. Check that it is the right file.");
                    return t ("El catálogo del fabricante está dañado. No se cambió nada; avisa al fabricante.",
                              "The maker's catalogue is damaged. Nothing was changed; tell the maker.");
                // Leaves the switch for the general text below, the one place where the detail is
                // shown.
                case Causa::ninguna:
                    break;
            }

            // The detail stands between "It failed: " and a full stop that is added here, so it
            // should come without its own closing stop.
            return t ("Falló: ", "It failed: ") + detalle
                   + t (". Vuelve a intentarlo y, si sigue igual, avisa al fabricante.", ". Try again, and tell the maker if it stays so.");
        }

        // The counterpart of deMotivo for catalogues that were turned down. It chooses by
        // d.rechazo and takes its facts from the outcome itself; only the unreadable case looks
        // into d.motivo.
        juce::String deRechazo (const sesion::Desenlace& d, Palabras t)
        {
            switch (d.rechazo)
            {
                case gestor::Rechazo::sinFirma:
                    return t ("Este catálogo no está firmado por el fabricante. No se cambió nada.",
                              "This catalogue is not signed by the maker. Nothing was changed.");
                case gestor::Rechazo::anterior:
                    return t ("Este catálogo es más antiguo que uno ya visto aquí. No se cambió nada; vuelve a intentarlo más tarde.",
                              "This catalogue is older than one already seen here. Nothing was changed; try again later.");
                // The first ten characters of the UTC text are kept, as many as a date written
                // yyyy-mm-dd has. The advice points at the clock because one that runs ahead makes
                // a current catalogue look expired.
                case gestor::Rechazo::caducado:
                    return t ("El catálogo caducó el ", "The catalogue expired on ") + gestor::textoFechaUTC (d.caduca).substring (0, 10)
                           + t (". Revisa la fecha y la hora del ordenador y vuelve a intentarlo.",
                                ". Check this computer's date and time, then try again.");
                case gestor::Rechazo::serieMala:
                case gestor::Rechazo::caducaMala:
                    return t ("El catálogo del fabricante está mal formado. No se cambió nada; avisa al fabricante.",
                              "The maker's catalogue is malformed. Nothing was changed; tell the maker.");
                // The brackets hold d.lugar, so the user can see which record is meant. Both
                // causes have the same way out: starting the manager from the account that
                // installed it.
                case gestor::Rechazo::serieIlegible:
                case gestor::Rechazo::serieDanada:
                    return t ("Esta cuenta no puede fiarse del registro del último catálogo (", "This account can't trust the record of the last catalogue (")
                           + d.lugar + t ("). Abre el gestor una vez con la cuenta que lo instaló.", "). Start the manager once from the account that installed it.");
                // The status comes from the outcome here, whereas the unreadable case below takes
                // it from the motive. Each reads the field that goes with its own route.
                case gestor::Rechazo::servidor:
                    return t ("El servidor del catálogo falló (HTTP ", "The catalogue's server failed (HTTP ") + juce::String (d.estadoHttp)
                           + t ("). Vuelve a intentarlo más tarde.", "). Try again later.");
                case gestor::Rechazo::noEsArchivo:
                    return d.lugar + t (" no es un archivo de catálogo. Da la ruta del propio archivo.", " is not a catalogue file. Give the path of the file itself.");
                // The motive beneath decides. A lost connection and a server error are worded here
                // because deMotivo's texts for them speak of the download server and the maker's
                // server, not the catalogue's. Everything else, such as a missing or damaged
                // catalogue, is the same in both places and is passed on.
                case gestor::Rechazo::ilegible:
                    if (d.motivo.causa == Causa::sinConexion)
                        return t ("No se puede llegar al servidor del catálogo. Revisa la conexión y vuelve a intentarlo.",
                                  "Can't reach the catalogue's server. Check your connection, then try again.");
                    if (d.motivo.causa == Causa::servidor)
                        return t ("El servidor del catálogo falló (HTTP ", "The catalogue's server failed (HTTP ") + juce::String (d.motivo.estadoHttp)
                               + t ("). Vuelve a intentarlo más tarde.", "). Try again later.");
                    return deMotivo (d.motivo, {}, t);
                // No refusal means no advice: control reaches the empty string below.
                case gestor::Rechazo::ninguno:
                    break;
            }

            return {};
        }
    }

    // An empty result means there is nothing to advise, so a caller can test for that before
    // showing it.
    juce::String queHacer (const sesion::Desenlace& d, sesion::Ajustes::Idioma idioma)
    {
        using Tipo = sesion::Desenlace::Tipo;
        const Palabras t { idioma };

        // The outcomes are listed one by one with no default label, for the same reason as in
        // deMotivo. One without a case would yield an empty string.
        switch (d.tipo)
        {
            case Tipo::catalogoRechazado: return deRechazo (d, t);
            // A rejected entry and a plain failure both carry their cause in the motive, so one
            // translation serves them.
            case Tipo::entradaRechazada:
            case Tipo::fallo: return deMotivo (d.motivo, d.detalle, t);
            // The names are joined with commas: for A and B the text reads "Close A, B, then try
            // again."
            case Tipo::retenidos:
                return t ("Otros programas tienen abiertos los plugins. Cierra ", "Other programs hold the plugins open. Close ")
                       + d.programas.joinIntoString (", ") + t (" y vuelve a intentarlo.", ", then try again.");
            case Tipo::otraInstalacion:
                return t ("Otra instalación está en curso. Espera a que termine y vuelve a intentarlo.",
                          "Another installation is running. Wait until it has finished, then try again.");
            case Tipo::cerrojoImposible:
                return t ("No se puede crear el cerrojo de instalación ", "The install lock can't be created at ") + d.lugar
                       + t (". Abre el gestor como administrador y vuelve a intentarlo.", ". Run the manager as administrator, then try again.");
            case Tipo::ocupado:
                return t ("Hay algo en curso. Espera a que termine.", "Something is in progress. Wait until it has finished.");
            case Tipo::vueltaFallida: return deMotivo (d.motivo, d.detalle, t);
            // The name and version say which copy was passed over. The remedy is the plugin's
            // card, because trying the same copy again would meet the same change.
            case Tipo::guardadoAlterado:
                return t ("La copia guardada de ", "The kept copy of ") + d.nombre + " " + d.version
                       + t (" cambió en el disco y no se usó. No se cambió nada; instala desde su tarjeta la versión que necesites.",
                            " changed on disk and was not used. Nothing was changed; install the version you need from its card.");
            case Tipo::sinAnterior:
                return t ("No hay ninguna versión anterior de ", "There is no earlier version of ") + d.nombre
                       + t (" guardada ni en el catálogo. No se cambió nada.", " kept here or in the catalogue. Nothing was changed.");
            case Tipo::mantenerImposible:
                return t ("No se puede escribir la lista de plugins mantenidos en ", "The list of held plugins can't be written at ") + d.lugar
                       + t (". Abre el gestor como administrador y vuelve a intentarlo.", ". Run the manager as administrator, then try again.");
            // These outcomes leave the user nothing to put right, so they fall through to the
            // empty string.
            case Tipo::vuelto:
            case Tipo::mantenido:
            case Tipo::soltado:
            case Tipo::comprobado:
            case Tipo::instalado:
            case Tipo::gestorCambiado:
            case Tipo::releido:
            case Tipo::hecho: break;
        }

        return {};
    }
}
