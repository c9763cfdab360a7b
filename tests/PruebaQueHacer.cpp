/*
 * Checks the sentences that textos::queHacer gives a person for the outcome of an operation, in
 * Spanish and in English. Outcomes are built by hand or from the failures that the fallos
 * functions return, then go through queHacer once per language, and the result is compared with
 * expected words. One table covers failures, refused catalogues and waits; besides its own words,
 * each row must keep to rules shared by all, and its English sentence is held against those of the
 * rows before it. A second test asks that outcomes without a failure give no text.
 */
#include "ui/Textos.h"
#include "red/Fallos.h"
#include <gtest/gtest.h>
#include <map>

namespace
{
    using Idioma = sesion::Ajustes::Idioma;
    using Tipo = sesion::Desenlace::Tipo;
    using Causa = red::Motivo::Causa;
    using gestor::Rechazo;

    // Carries over both the message and the reason: queHacer is given the outcome alone, so the
    // file, the status and the cause have to travel inside it.
    sesion::Desenlace deFallo (const red::Resultado& r)
    {
        sesion::Desenlace d;
        d.tipo = Tipo::fallo;
        d.detalle = r.getErrorMessage();
        d.motivo = r.motivo();
        return d;
    }

    // Fills in the file, the HTTP status and the place for every refusal, whichever of them its
    // words quote: "servidor" shows the 503 and "serieIlegible" shows serie.txt. The file is built
    // from the working folder because a juce::File needs an absolute path.
    sesion::Desenlace rechazado (Rechazo rechazo, Causa causa = Causa::ninguna)
    {
        sesion::Desenlace d;
        d.tipo = Tipo::catalogoRechazado;
        d.rechazo = rechazo;
        d.motivo.causa = causa;
        d.motivo.archivo = juce::File::getCurrentWorkingDirectory().getChildFile ("catalogo.json");
        d.estadoHttp = 503;
        d.lugar = "serie.txt";
        return d;
    }

    // The expected Spanish texts hold accented letters as UTF-8, and juce::String takes a plain
    // char pointer as ASCII. Without this, "más" would never match. The English ones are plain
    // ASCII and go in directly.
    juce::String u (const char* texto) { return juce::String (juce::CharPointer_UTF8 (texto)); }
}

// Every failure, in each language, says its cause and one thing to do; the
// words people were given before for these failures named the wrong cause.
TEST (QueHacer, CadaFalloEnAmbosIdiomas)
{
    struct Caso
    {
        const char* nombre;
        sesion::Desenlace d;
        const char* es; // the words, or a part of them that must be there
        const char* en;
    };

#if JUCE_WINDOWS
    // A volume is named as each system names it, so the drive and the four sentences about it
    // change together.
    const juce::File unidad ("C:\\");
    const char* llenoEs = "La unidad C: necesita 1,2 GB más de espacio libre.";
    const char* llenoEn = "Drive C: needs 1.2 GB more free space.";
    const char* sinTamanoEs = "La unidad C: está llena. Libera espacio";
    const char* sinTamanoEn = "Drive C: is full. Free some space";
#else
    const juce::File unidad ("/media/musica");
    const char* llenoEs = "El volumen /media/musica necesita 1,2 GB más de espacio libre.";
    const char* llenoEn = "The volume /media/musica needs 1.2 GB more free space.";
    const char* sinTamanoEs = "El volumen /media/musica está lleno. Libera espacio";
    const char* sinTamanoEn = "The volume /media/musica is full. Free some space";
#endif
    // The missing space is 1.2 times 1024³, about 1,288,490,188 bytes. It has to read as 1.2, so a
    // GB is counted here as 1024³; by thousands it would round to 1.3. Spanish writes the same
    // number with a comma.
    auto lleno = deFallo (fallos::discoLleno (unidad, 0, false, (juce::int64) (1.2 * 1024 * 1024 * 1024)));
    // With no amount given there is no figure to show, and the words must say that the volume is
    // full instead.
    auto llenoSinTamano = deFallo (fallos::discoLleno (unidad, 0, false));

    // These outcomes are not made from a failed result, so they are filled in by hand with what
    // their words quote: the program to close, the place of the lock. The unknown one has a detail
    // and no cause, and its sentence repeats that detail.
    sesion::Desenlace retenidos;
    retenidos.tipo = Tipo::retenidos;
    retenidos.programas = { "Reaper" };
    sesion::Desenlace otra;
    otra.tipo = Tipo::otraInstalacion;
    sesion::Desenlace sinCerrojo;
    sinCerrojo.tipo = Tipo::cerrojoImposible;
    sinCerrojo.lugar = "cerrojo";
    sesion::Desenlace ocupado;
    ocupado.tipo = Tipo::ocupado;
    sesion::Desenlace desconocido;
    desconocido.tipo = Tipo::fallo;
    desconocido.detalle = "algo raro";
    // Begins as an ordinary failure, to get its reason and the plugin's name, and then changes
    // kind, since an entry refused by the catalogue is an outcome apart.
    auto entrada = deFallo (fallos::sinSumaFirmada ("Eco"));
    entrada.tipo = Tipo::entradaRechazada;

    const auto paquete = juce::File::getCurrentWorkingDirectory().getChildFile ("Eco.zip");

    // A row gives either a whole sentence or the part that sets it apart. Status 0 stands for no
    // answer at all and must speak of the connection, 404 blames the missing package, and 503 is
    // quoted as it came. A new kind of failure needs a row here to be covered by the checks below.
    const Caso casos[] = {
        { "sinConexion", deFallo (fallos::http (0, "https://x/Eco.zip")),
          "No se puede llegar al servidor de descargas. Revisa la conexión y vuelve a intentarlo.",
          "Can't reach the download server. Check your connection, then try again." },
        { "incompleta", deFallo (fallos::descargaIncompleta ("https://x/Eco.zip")), "Revisa la conexión", "Check your connection" },
        { "sinPaquete", deFallo (fallos::http (404, "https://x/Eco.zip")),
          "El servidor del fabricante no tiene ese paquete. No se cambió nada; avisa al fabricante.",
          "The maker's server has no such package. Nothing was changed; tell the maker." },
        { "servidor", deFallo (fallos::http (503, "https://x/Eco.zip")), "(HTTP 503)", "(HTTP 503)" },
        { "lenta", deFallo (fallos::conexionLenta ("https://x/Eco.zip")), "demasiado lenta", "too slow" },
        { "local", deFallo (fallos::archivoLocalFalta (paquete)), "junto al catálogo", "is not beside the catalogue" },
        { "vacia", deFallo (fallos::descargaVacia ("https://x/Eco.zip")), "paquete vacío", "empty package" },
        { "grande", deFallo (fallos::descargaDemasiadoGrande ("https://x/Eco.zip")), "más grande de lo permitido", "larger than allowed" },
        { "lleno", lleno, llenoEs, llenoEn },
        { "llenoSinTamano", llenoSinTamano, sinTamanoEs, sinTamanoEn },
        { "escribir", deFallo (fallos::noSePuedeEscribir (paquete)), "No se puede escribir", "Can't write" },
        { "copiar", deFallo (fallos::noSePuedeCopiar (paquete)), "como administrador", "as administrator" },
        { "enUso", deFallo (fallos::noSePuedeReemplazar (paquete)), "Cierra tu DAW", "Close your DAW" },
        { "zip", deFallo (fallos::zipDanado (paquete)), "El paquete Eco.zip está dañado.", "The package Eco.zip is damaged." },
        { "sinPlugins", deFallo (fallos::zipSinPlugins (paquete)), "no trae el plugin", "does not hold the plugin" },
        { "sinBundle", deFallo (fallos::zipSinBundle ("Eco", {})), "no trae el plugin", "does not hold the plugin" },
        { "nombre", deFallo (fallos::nombreNoValido ("CON")), "(CON)", "(CON)" },
        { "suma", deFallo (fallos::sumaDistinta ("Eco.zip")), "no es el que garantiza el catálogo", "is not the one the catalogue vouches for" },
        { "entrada", entrada, "El catálogo firmado no garantiza Eco.", "The signed catalogue does not vouch for Eco." },
        { "cerrojoPerdido", deFallo (fallos::cerrojoPerdido ("cerrojo")), "cerrojo de instalación", "install lock" },
        { "noTrae", deFallo (fallos::noTrae ("Gestor.zip", paquete.getSiblingFile ("Vorquelindra.exe"))), "no trae Vorquelindra.exe", "lacks Vorquelindra.exe" },
        { "firma", deFallo (fallos::firmaNoValida (paquete.getSiblingFile ("Vorquelindra.exe"))),
          "El gestor nuevo no está firmado por el fabricante. No se cambió nada; avisa al fabricante.",
          "The new manager is not signed by the maker. Nothing was changed; tell the maker." },
        { "apartar", deFallo (fallos::noSePuedeApartar (paquete)), "No se puede apartar", "can't be moved aside" },
        { "colocar", deFallo (fallos::noSePuedeColocarGestor (paquete)), "No se puede colocar", "can't be put at" },
        { "cancelado", deFallo (fallos::cancelado()), "Vuelve a empezarlo", "Start it again" },
        { "desconocido", desconocido, "Falló: algo raro.", "It failed: algo raro." },
        { "sinFirma", rechazado (Rechazo::sinFirma),
          "Este catálogo no está firmado por el fabricante. No se cambió nada.",
          "This catalogue is not signed by the maker. Nothing was changed." },
        { "anterior", rechazado (Rechazo::anterior), "más antiguo", "older than" },
        { "caducado", rechazado (Rechazo::caducado), "fecha y la hora", "date and time" },
        { "serieMala", rechazado (Rechazo::serieMala), "mal formado", "malformed" },
        { "caducaMala", rechazado (Rechazo::caducaMala), "mal formado", "malformed" },
        { "serieIlegible", rechazado (Rechazo::serieIlegible), "(serie.txt)", "(serie.txt)" },
        { "serieDanada", rechazado (Rechazo::serieDanada), "la cuenta que lo instaló", "the account that installed it" },
        { "servidorCatalogo", rechazado (Rechazo::servidor), "El servidor del catálogo falló (HTTP 503)", "The catalogue's server failed (HTTP 503)" },
        { "noEsArchivo", rechazado (Rechazo::noEsArchivo), "serie.txt no es un archivo de catálogo", "serie.txt is not a catalogue file" },
        { "catalogoSinRed", rechazado (Rechazo::ilegible, Causa::sinConexion), "No se puede llegar al servidor del catálogo", "Can't reach the catalogue's server" },
        { "catalogoFalta", rechazado (Rechazo::ilegible, Causa::catalogoFalta), "No hay ningún catálogo en", "There is no catalogue at" },
        { "catalogoDanado", rechazado (Rechazo::ilegible, Causa::catalogoDanado), "no es un catálogo legible", "is not a readable catalogue" },
        { "retenidos", retenidos, "Cierra Reaper y vuelve a intentarlo.", "Close Reaper, then try again." },
        { "otraInstalacion", otra, "Espera a que termine", "Wait until it has finished" },
        { "cerrojoImposible", sinCerrojo, "No se puede crear el cerrojo de instalación cerrojo", "The install lock can't be created at cerrojo" },
        { "ocupado", ocupado, "Espera a que termine.", "Wait until it has finished." },
    };

    // From each English sentence to the name of the last row that gave it, so that a repeated
    // sentence can be reported with both names.
    std::map<juce::String, juce::String> vistas;

    for (const auto& c : casos)
    {
        SCOPED_TRACE (c.nombre);
        const auto es = textos::queHacer (c.d, Idioma::es);
        const auto en = textos::queHacer (c.d, Idioma::en);

        EXPECT_TRUE (es.contains (u (c.es))) << es;
        EXPECT_TRUE (en.contains (c.en)) << en;
        // Catches a sentence left untranslated, which a row such as "(HTTP 503)", with the same
        // expected words in both languages, would let through.
        EXPECT_NE (es, en);

        // Never the wrong cause of old: no bare status, no question for the
        // user, no working folder of ours.
        for (const auto& t : { es, en })
        {
            // A status of 0 is no answer from a server, so the number must not reach the reader.
            EXPECT_FALSE (t.contains ("HTTP 0")) << t;
            EXPECT_FALSE (t.contains ("online")) << t;
            EXPECT_FALSE (t.contains ("preparacion")) << t;
            EXPECT_TRUE (t.endsWithChar ('.')) << t;
        }

        // Kinds that are told apart have their own words.
        const auto previa = vistas.find (en);
        // Some kinds may share a sentence, such as a malformed serial and a malformed date. They
        // are known by the expected words, so a new row with these phrases is let off too. The
        // last test compares the whole text: the "sinConexion" sentence also contains "Check your
        // connection" but must remain its own.
        const bool compartida = juce::String (c.es).contains ("mal formado") || juce::String (c.en).contains ("does not hold the plugin")
                                || juce::String (c.en).contains ("the account that installed it") || juce::String (c.en) == "Check your connection";
        if (previa != vistas.end() && ! compartida)
            ADD_FAILURE() << c.nombre << " says what " << previa->second << " says";
        // Noted for the shared rows as well, after the search above, so a later row that may not
        // share is still caught if it repeats one of them.
        vistas[en] = c.nombre;
    }
}

// What is no failure has nothing to do.
TEST (QueHacer, NadaQueHacerSinFallo)
{
    // Outcomes that ended well or only report something. Nothing but the kind is set, and the
    // empty text must come from that alone, in both languages.
    for (auto tipo : { Tipo::comprobado, Tipo::instalado, Tipo::gestorCambiado, Tipo::releido, Tipo::hecho })
    {
        sesion::Desenlace d;
        d.tipo = tipo;
        EXPECT_TRUE (textos::queHacer (d, Idioma::es).isEmpty());
        EXPECT_TRUE (textos::queHacer (d, Idioma::en).isEmpty());
    }
}
