/*
 * Checks the texts the window shows in both languages, and how the user's language is read from
 * the environment. Each text is a function that looks at the global ingles when it is called, so
 * the first test calls every one twice, once under each setting of an Idioma guard. The second
 * test sets the three locale variables for each case and asks plataforma::idiomaUsuario for the
 * result.
 */
#include "ui/Textos.h"
#include "plataforma/Plataforma.h"
#include "Ayudas.h"
#include <gtest/gtest.h>

namespace
{
    // Sets the global language for one scope and puts the former one back at its end, even when a
    // check throws. It has to be a named variable: a temporary would restore the language before
    // the text is asked for.
    struct Idioma
    {
        // The initialiser reads the current language before the body overwrites it. The other way
        // round, the destructor would restore the new value.
        explicit Idioma (bool en) : previo (esIngles()) { ingles = en; }
        ~Idioma() { ingles = previo; }
        bool previo;
    };
}

TEST (Textos, AmbosIdiomas)
{
    // Holding a function and not a string delays the text until the language is set. Lambdas wrap
    // the texts that take arguments. Spanish comes before English in each row.
    struct Caso { std::function<juce::String()> f; const char* es; const char* en; };

    // Some rows are there for their edges. Attempt 0 leaves the message as it was, while attempt 2
    // adds the count. One plugin is named alone, two are joined by a word, and four become the
    // first and "3 more". The Spanish for installed changes between 1 and 2, the English doesn't.
    const Caso casos[] = {
        { textos::subtitulo, "GESTOR DE PLUGINS", "PLUGIN MANAGER" },
        { textos::comprobar, "COMPROBAR", "CHECK" },
        { [] { return textos::actualizarTodo (3); }, "ACTUALIZAR TODO (3)", "UPDATE ALL (3)" },
        { textos::idioma, "EN", "ES" },
        { textos::ayudaIdioma, "Switch to English", "Cambiar a espa\xc3\xb1ol" },
        { [] { return textos::gestorNuevo ("1.2"); }, "NUEVO GESTOR 1.2", "NEW MANAGER 1.2" },
        { textos::comprobando, "Comprobando versiones\xe2\x80\xa6", "Checking versions\xe2\x80\xa6" },
        { textos::errorCatalogo, "No se pudo leer el cat\xc3\xa1logo. \xc2\xbfHay conexi\xc3\xb3n a internet?",
                                 "Could not read the catalog. Are you online?" },
        { [] { return textos::comprobado ("09:05", "x.com"); }, "Comprobado a las 09:05  \xc2\xb7  x.com", "Checked at 09:05  \xc2\xb7  x.com" },
        { [] { return textos::descargando ("Reverb (2/3)"); }, "Descargando Reverb (2/3)\xe2\x80\xa6", "Downloading Reverb (2/3)\xe2\x80\xa6" },
        { textos::otraInstalacion, "Otra instalaci\xc3\xb3n est\xc3\xa1 en curso\xe2\x80\xa6 Int\xc3\xa9ntalo cuando termine.",
          "Another installation is in progress\xe2\x80\xa6 Try again when it has finished." },
        { textos::descargandoGestor, "Descargando el gestor nuevo\xe2\x80\xa6", "Downloading the new manager\xe2\x80\xa6" },
        { [] { return textos::reintento (textos::descargando ("Eco (1/2)"), 2, 3); },
          "Descargando Eco (1/2)\xe2\x80\xa6 \xe2\x80\x94 reintento 2/3", "Downloading Eco (1/2)\xe2\x80\xa6 \xe2\x80\x94 retry 2/3" },
        { [] { return textos::reintento (textos::descargandoGestor(), 0, 3); }, "Descargando el gestor nuevo\xe2\x80\xa6", "Downloading the new manager\xe2\x80\xa6" },
        { [] { return textos::instalado (1); }, "Instalado. Si tu DAW estaba abierto, vuelve a escanear los plugins.",
                                                "Installed. If your DAW was open, rescan your plugins." },
        { [] { return textos::instalado (2); }, "Instalados. Si tu DAW estaba abierto, vuelve a escanear los plugins.",
                                                "Installed. If your DAW was open, rescan your plugins." },
        { [] { return textos::formatoRetirado ("Eco", "2.0", "AAX", "1.0"); },
          "Eco 2.0 no tiene versi\xc3\xb3n AAX; se ha quitado el AAX 1.0.", "Eco 2.0 has no AAX version; the AAX 1.0 was removed." },
        { [] { return textos::cerrarPrograma ({ "Reaper" }, { "Eco" }); }, "Cierra Reaper para actualizar Eco", "Close Reaper to update Eco" },
        { [] { return textos::cerrarPrograma ({ "Reaper", "Live" }, { "Eco", "Sala" }); },
          "Cierra Reaper, Live para actualizar Eco y Sala", "Close Reaper, Live to update Eco and Sala" },
        { [] { return textos::cerrarPrograma ({ "Reaper" }, { "Eco", "Sala", "Raro", "Nuevo" }); },
          "Cierra Reaper para actualizar Eco y 3 m\xc3\xa1s", "Close Reaper to update Eco and 3 more" },
        { [] { return textos::cerrojoImposible ("/var/opt/Vorquelindra/instalacion.lock"); },
          "No se puede crear el cerrojo de instalaci\xc3\xb3n /var/opt/Vorquelindra/instalacion.lock",
          "Cannot create the install lock /var/opt/Vorquelindra/instalacion.lock" },
        { [] { return textos::botonInstalar ("1.2.0"); }, "INSTALAR 1.2.0", "INSTALL 1.2.0" },
        { [] { return textos::botonActualizar ("2.0"); }, "ACTUALIZAR A 2.0", "UPDATE TO 2.0" },
        { textos::botonInstalado, "INSTALADO", "INSTALLED" },
        { textos::noInstalado, "NO INSTALADO", "NOT INSTALLED" },
        { textos::actualizacionDisponible, "ACTUALIZACI\xc3\x93N DISPONIBLE", "UPDATE AVAILABLE" },
        { textos::alDia, "AL D\xc3\x8d" "A", "UP TO DATE" },
        { textos::gratis, "GRATIS", "FREE" },
        { textos::dePago, "DE PAGO", "PAID" },
        { textos::versionNoInstalada, "no instalado", "not installed" },
        { [] { return textos::novedadesPorDefecto (esIngles()); }, "Correcci\xc3\xb3n de errores y mejoras de uso", "Bug fixes and quality-of-life improvements" },
    };

    for (const auto& c : casos)
    {
        {
            // Each language has its own block, so the first guard has put the old value back
            // before the second one saves it.
            Idioma es (false);
            EXPECT_EQ (c.f(), utf8 (c.es));
        }
        {
            Idioma en (true);
            EXPECT_EQ (c.f(), utf8 (c.en));
        }
    }

    EXPECT_EQ (textos::elipsis().length(), 1);
    // The ellipsis is three bytes in UTF-8 but has to be one character. Decoded byte by byte it
    // would have length 3.
    EXPECT_EQ ((int) textos::elipsis()[0], 0x2026);
}

TEST (Plataforma, IdiomaDelUsuarioDesdeElEntorno)
{
    struct Caso { const char* all; const char* mensajes; const char* lang; const char* esperado; };

    // LC_ALL wins over LC_MESSAGES, and that over LANG: the fourth row sets all three and expects
    // "de". Only the part before the underscore counts, so "es_ES.UTF-8" gives "es". The C locale
    // names no language and gives an empty text, the same as no variable at all.
    const Caso casos[] = {
        { nullptr, nullptr, "es_ES.UTF-8", "es" },
        { nullptr, nullptr, "en_GB.UTF-8", "en" },
        { nullptr, "es_AR", "en_US.UTF-8", "es" },
        { "de_DE@euro", "es_AR", "en_US", "de" },
        { nullptr, nullptr, "C.UTF-8", "" },
        { nullptr, nullptr, nullptr, "" },
    };

    for (const auto& c : casos)
    {
        prueba::Entorno e;

        // A null means the variable must be absent, not empty. It is removed explicitly, as the
        // machine running the tests may have its own value, which would otherwise decide the case.
        for (auto [nombre, valor] : { std::pair ("LC_ALL", c.all), std::pair ("LC_MESSAGES", c.mensajes), std::pair ("LANG", c.lang) })
            if (valor != nullptr) e.poner (nombre, valor); else e.quitar (nombre);

        EXPECT_EQ (plataforma::idiomaUsuario(), juce::String (c.esperado)) << (c.lang ? c.lang : "(none)");
    }
}
