/*
 * Builds the sentences the interface shows, in Spanish or English, from one process-wide flag that
 * is read at each call. Fixed labels and sentence builders pick a language through texto and join
 * in versions, paths or counts. Above them, paso, desenlace and catalogoRechazado switch on a
 * value from the session or the catalogue check and hand its fields to the matching builder.
 * Nothing is cached, so a string already handed out keeps its language. That is why the window
 * keeps the last step or outcome and asks for its text again when the language changes.
 */
#include "ui/Textos.h"
#include "gestor/FechaUTC.h"
#include "sesion/Configuracion.h"

// False means Spanish, which holds until the window's constructor stores the language read from
// the settings.
std::atomic<bool> ingles { false };

bool esIngles() noexcept
{
    // Relaxed order is enough because the flag publishes no other data. A worker may see the
    // previous language for a moment, but never a torn value.
    return ingles.load (std::memory_order_relaxed);
}

// Both arguments are built before the choice is made, so every call pays for both languages and an
// argument must not have side effects.
juce::String texto (const juce::String& es, const juce::String& en)
{
    return esIngles() ? en : es;
}


namespace textos
{
    // clang-format off
    juce::String subtitulo()              { return texto ("GESTOR DE PLUGINS", "PLUGIN MANAGER"); }
    juce::String comprobar()              { return texto ("COMPROBAR", "CHECK"); }
    // Names the language a click switches to, not the active one: "EN" while the interface is
    // Spanish.
    juce::String idioma()                 { return texto ("EN", "ES"); }
    // Written in the language being offered, so someone who cannot read the current one still
    // understands the button. The pair is therefore crossed: the English sentence sits in the
    // Spanish position.
    juce::String ayudaIdioma()            { return texto ("Switch to English", utf8 ("Cambiar a espa\xc3\xb1ol")); }
    // Accented letters and the ellipsis are spelled as UTF-8 bytes and go through utf8, because
    // juce::String expects a plain char literal to be ASCII.
    juce::String comprobando()            { return texto (utf8 ("Comprobando versiones\xe2\x80\xa6"), utf8 ("Checking versions\xe2\x80\xa6")); }
    juce::String descargandoGestor()      { return texto (utf8 ("Descargando el gestor nuevo\xe2\x80\xa6"), utf8 ("Downloading the new manager\xe2\x80\xa6")); }
    juce::String gestorCambiado()         { return texto ("El nuevo gestor se ha abierto.", "The new manager has started."); }
    juce::String ocupado()                { return texto (utf8 ("Espera a que termine lo que est\xc3\xa1 en curso."), "Wait until what is in progress has finished."); }
    juce::String otraInstalacion()        { return texto (utf8 ("Otra instalaci\xc3\xb3n est\xc3\xa1 en curso\xe2\x80\xa6 Int\xc3\xa9ntalo cuando termine."), utf8 ("Another installation is in progress\xe2\x80\xa6 Try again when it has finished.")); }
    juce::String botonInstalado()         { return texto ("INSTALADO", "INSTALLED"); }
    juce::String noInstalado()            { return texto ("NO INSTALADO", "NOT INSTALLED"); }
    juce::String actualizacionDisponible(){ return texto (utf8 ("ACTUALIZACI\xc3\x93N DISPONIBLE"), "UPDATE AVAILABLE"); }
    // The literal is split before the last A because a hex escape takes every hex digit that
    // follows: joined, \x8dA would be read as one escape.
    juce::String alDia()                  { return texto (utf8 ("AL D\xc3\x8d" "A"), "UP TO DATE"); }
    juce::String gratis()                 { return texto ("GRATIS", "FREE"); }
    juce::String dePago()                 { return texto ("DE PAGO", "PAID"); }
    juce::String versionNoInstalada()     { return texto ("no instalado", "not installed"); }
    // clang-format on
    juce::String novedadesPorDefecto (bool enIngles)
    {
        // The language comes from the argument and not from the flag, so a caller can ask for
        // either one whatever the interface shows.
        return enIngles ? juce::String ("Bug fixes and quality-of-life improvements")
                        : utf8 ("Correcci\xc3\xb3n de errores y mejoras de uso");
    }

    juce::String errorCatalogo()
    {
        return texto (utf8 ("No se pudo leer el cat\xc3\xa1logo. \xc2\xbfHay conexi\xc3\xb3n a internet?"),
                      "Could not read the catalog. Are you online?");
    }

    juce::String catalogoSinFirma()
    {
        return texto (utf8 ("El cat\xc3\xa1logo no est\xc3\xa1 firmado por el fabricante."),
                      "The catalog is not signed by the maker.");
    }

    juce::String catalogoAnterior()
    {
        return texto (utf8 ("El cat\xc3\xa1logo es anterior al \xc3\xbaltimo visto."),
                      "The catalog is older than the last one seen.");
    }

    juce::String catalogoCaducado (const juce::String& fecha)
    {
        return texto (utf8 ("El cat\xc3\xa1logo caduc\xc3\xb3 el "), "The catalog expired on ") + fecha + ".";
    }

    juce::String serieCatalogoMala()
    {
        // The upper limit named is the largest signed 64-bit integer. It is written out in both
        // languages, so a change of range has to touch both.
        return texto (utf8 ("La serie del cat\xc3\xa1logo no es un n\xc3\xbamero entero de 1 a 9223372036854775807."),
                      "The catalog's serial is not a whole number from 1 to 9223372036854775807.");
    }

    juce::String caducaCatalogoMala()
    {
        return texto (utf8 ("La caducidad del cat\xc3\xa1logo falta o no tiene la forma AAAA-MM-DDTHH:MM:SSZ."),
                      "The catalog's expiry is missing or not in the form YYYY-MM-DDTHH:MM:SSZ.");
    }

    juce::String serieGuardadaIlegible (const juce::String& archivo)
    {
        // The path is joined after the language is chosen, so one tail serves both sentences. It
        // goes last and without a full stop, which keeps punctuation out of the path.
        return texto (utf8 ("No se puede leer la serie del \xc3\xbaltimo cat\xc3\xa1logo visto: "),
                      "Cannot read the serial of the last catalog seen: ")
               + archivo;
    }

    juce::String serieGuardadaDanada (const juce::String& archivo)
    {
        // Split inside the word for the same reason as in alDia: the a, d and a after \xb1 are hex
        // digits and would be taken into the escape.
        return texto (utf8 ("La serie del \xc3\xbaltimo cat\xc3\xa1logo visto est\xc3\xa1 da\xc3\xb1"
                            "ada o no es del instalador"
                            " (la cuenta que instala la reemplaza): "),
                      "The serial of the last catalog seen is damaged or not the installer's"
                      " (the installing account replaces it): ")
               + archivo;
    }

    juce::String servidorCatalogo (int estado)
    {
        // The number and the closing bracket are shared by both languages: 503 gives "The
        // catalog's server failed (HTTP 503)."
        return texto (utf8 ("El servidor del cat\xc3\xa1logo fall\xc3\xb3 (HTTP "), "The catalog's server failed (HTTP ")
               + juce::String (estado) + ").";
    }

    juce::String catalogoNoEsArchivo (const juce::String& archivo)
    {
        return texto (utf8 ("No es un archivo normal de cat\xc3\xa1logo dentro de sus l\xc3\xadmites: "),
                      "Not a regular catalog file within its limits: ")
               + archivo;
    }

    juce::String catalogoRechazado (const gestor::Comprobado& c)
    {
        // There is no default case, so a compiler that checks enum switches can point out a reason
        // added without a text. Which field of c counts depends on the reason: caduca, lugar or
        // estadoHttp, and the others are not read.
        switch (c.rechazo)
        {
            case gestor::Rechazo::sinFirma: return catalogoSinFirma();
            case gestor::Rechazo::anterior: return catalogoAnterior();
            // Keeps the first ten characters, which in a text of the form YYYY-MM-DDTHH:MM:SSZ are
            // the date without the time.
            case gestor::Rechazo::caducado: return catalogoCaducado (gestor::textoFechaUTC (c.caduca).substring (0, 10));
            case gestor::Rechazo::serieMala: return serieCatalogoMala();
            case gestor::Rechazo::caducaMala: return caducaCatalogoMala();
            case gestor::Rechazo::serieIlegible: return serieGuardadaIlegible (c.lugar);
            case gestor::Rechazo::serieDanada: return serieGuardadaDanada (c.lugar);
            case gestor::Rechazo::servidor: return servidorCatalogo (c.estadoHttp);
            case gestor::Rechazo::noEsArchivo: return catalogoNoEsArchivo (c.lugar);
            case gestor::Rechazo::ninguno:
            case gestor::Rechazo::ilegible: break;
        }

        // Reached by ninguno and ilegible, which have no sentence of their own and share the
        // general one about the connection.
        return errorCatalogo();
    }

    juce::String actualizarTodo (int cantidad)
    {
        // The count is shown even when it is 0; the window disables the button in that case.
        return texto ("ACTUALIZAR TODO", "UPDATE ALL") + " (" + juce::String (cantidad) + ")";
    }

    juce::String gestorNuevo (const juce::String& version)
    {
        return texto ("NUEVO GESTOR ", "NEW MANAGER ") + version;
    }

    juce::String comprobado (const juce::String& hora, const juce::String& dominio)
    {
        return texto ("Comprobado a las ", "Checked at ") + hora + separadorEstado() + dominio;
    }

    juce::String descargando (const juce::String& etiqueta)
    {
        return texto ("Descargando ", "Downloading ") + etiqueta + elipsis();
    }

    juce::String reintento (const juce::String& estado, int numero, int de)
    {
        // Zero or less means the first try, so the status passes through unchanged and callers
        // need not test for it.
        if (numero <= 0)
            return estado;

        // With "Downloading Eco…", 2 and 3 this gives "Downloading Eco… — retry 2/3". The number
        // is not checked against the total.
        return estado + utf8 (" \xe2\x80\x94 ") + texto ("reintento ", "retry ") + juce::String (numero) + "/" + juce::String (de);
    }

    juce::String instalado (int cantidad)
    {
        // Only the Spanish word changes with the count, and 0 takes the plural. The number itself
        // is not shown.
        return texto (cantidad == 1 ? "Instalado. " : "Instalados. ", "Installed. ")
               + texto ("Si tu DAW estaba abierto, vuelve a escanear los plugins.",
                        "If your DAW was open, rescan your plugins.");
    }

    juce::String formatoRetirado (const juce::String& plugin, const juce::String& version,
                                  const juce::String& formato, const juce::String& versionRetirada)
    {
        // The values fall in the middle of the sentence, so each language builds its own whole
        // one. The first version is the one that lacks the format; versionRetirada is the one that
        // was taken away.
        return texto (plugin + " " + version + utf8 (" no tiene versi\xc3\xb3n ") + formato + "; se ha quitado el " + formato + " " + versionRetirada + ".",
                      plugin + " " + version + " has no " + formato + " version; the " + formato + " " + versionRetirada + " was removed.");
    }

    juce::String cerrarPrograma (const juce::StringArray& programas, const juce::StringArray& plugins)
    {
        const auto y = texto (" y ", " and ");
        // One plugin is named alone, two are joined with "and", and for three the result is "Eco
        // and 2 more". An empty list is harmless here: juce::StringArray gives an empty string for
        // an index out of range, and the name is simply left blank.
        const auto cuales = plugins.size() <= 1   ? plugins[0]
                            : plugins.size() == 2 ? plugins[0] + y + plugins[1]
                                                  : plugins[0] + y + juce::String (plugins.size() - 1) + texto (utf8 (" m\xc3\xa1s"), " more");

        return texto ("Cierra ", "Close ") + programas.joinIntoString (", ")
               + texto (" para actualizar ", " to update ") + cuales;
    }

    juce::String mantenido (const juce::String& plugin, const juce::String& version)
    {
        return texto (plugin + " se mantiene en " + version + ".", plugin + " held at " + version + ".");
    }

    juce::String soltado (const juce::String& plugin)
    {
        return texto (plugin + " ya no se mantiene.", plugin + " is no longer held.");
    }

    juce::String mantenerImposible (const juce::String& donde)
    {
        return texto ("No se pudo guardar la lista de plugins mantenidos en " + donde,
                      "Could not save the list of held plugins in " + donde);
    }

    juce::String mantenidosIlegibles()
    {
        return texto (utf8 ("La lista de plugins mantenidos no se pudo leer; no se mantiene ninguno."),
                      "The list of held plugins could not be read; none is held.");
    }

    juce::String insigniaMantenido (const juce::String& version) { return texto ("MANTENIDO EN ", "HELD AT ") + version; }
    juce::String menuVolver (const juce::String& version) { return texto ("Volver a ", "Back to ") + version; }
    juce::String menuMantener (const juce::String& version) { return texto ("Mantener en ", "Hold at ") + version; }
    juce::String menuSoltar() { return texto ("Dejar de mantener", "Release hold"); }

    juce::String cerrojoImposible (const juce::String& donde)
    {
        return texto (utf8 ("No se puede crear el cerrojo de instalaci\xc3\xb3n ") + donde,
                      "Cannot create the install lock " + donde);
    }

    juce::String vuelto (const juce::String& plugin, const juce::String& version)
    {
        return texto (plugin + " vuelve a " + version + ".", "Back to " + plugin + " " + version + ".");
    }

    juce::String guardadoAlterado (const juce::String& plugin, const juce::String& version)
    {
        return texto ("La copia guardada de " + plugin + " " + version + utf8 (" ha cambiado en el disco: no se ha usado y se ha quitado. No se ha cambiado nada."),
                      "The kept copy of " + plugin + " " + version + " has changed on disk: it was not used and was removed. Nothing was changed.");
    }

    juce::String sinAnterior (const juce::String& plugin)
    {
        return texto (plugin + utf8 (" no tiene una versi\xc3\xb3n anterior a la que volver."),
                      plugin + " has no earlier version to go back to.");
    }

    juce::String vueltaFallida (const juce::String& plugin, const juce::String& version, const juce::String& causa)
    {
        // The cause is appended as it arrives, so it stays in the language it was made in even
        // when the rest of the sentence is made again after a switch.
        return texto ("No se pudo volver a " + plugin + " " + version + ": ", "Could not go back to " + plugin + " " + version + ": ") + causa;
    }

    juce::String botonInstalar (const juce::String& version) { return texto ("INSTALAR ", "INSTALL ") + version; }
    juce::String botonActualizar (const juce::String& version) { return texto ("ACTUALIZAR A ", "UPDATE TO ") + version; }

    // The spaces around these signs are part of the text, two on each side here and one in
    // separadorNotas, so callers join them without adding any.
    juce::String flecha() { return utf8 ("  \xe2\x86\x92  "); }
    juce::String separadorNotas() { return utf8 (" \xc2\xb7 "); }
    juce::String separadorEstado() { return utf8 ("  \xc2\xb7  "); }
    juce::String elipsis() { return utf8 ("\xe2\x80\xa6"); }

    juce::String paso (const sesion::Paso& p)
    {
        // Both downloads pass their retry counters on, and reintento leaves the text alone on a
        // first try. A check has no counter to show.
        switch (p.tipo)
        {
            case sesion::Paso::Tipo::comprobando: return comprobando();
            case sesion::Paso::Tipo::descargando: return reintento (descargando (p.nombre), p.reintento, p.reintentos);
            case sesion::Paso::Tipo::descargandoGestor: return reintento (descargandoGestor(), p.reintento, p.reintentos);
        }

        return {};
    }

    juce::String desenlace (const sesion::Desenlace& d)
    {
        using Tipo = sesion::Desenlace::Tipo;

        // The type decides which fields are read, so whoever fills an outcome must set the ones
        // its case uses. The name of a held or released plugin comes from plugins[0], while the
        // cases about going back take it from nombre.
        switch (d.tipo)
        {
            case Tipo::comprobado:
            {
                const auto hecho = comprobado (d.hora.formatted ("%H:%M"), configuracion::dominio);
                // An unreadable list of holds does not replace the result of the check; its
                // sentence is added after the time and the domain.
                return d.mantenidosIlegibles ? hecho + textos::separadorEstado() + mantenidosIlegibles() : hecho;
            }
            case Tipo::mantenido: return mantenido (d.plugins[0], d.version);
            case Tipo::soltado: return soltado (d.plugins[0]);
            case Tipo::mantenerImposible: return mantenerImposible (d.lugar);
            case Tipo::catalogoRechazado:
            {
                // Copies the fields catalogoRechazado reads, so a refused catalogue is worded in
                // one place. If a reason there starts to use another field, it must be carried
                // over here too, or it will keep its default value.
                gestor::Comprobado c;
                c.rechazo = d.rechazo;
                c.caduca = d.caduca;
                c.estadoHttp = d.estadoHttp;
                c.lugar = d.lugar;
                return catalogoRechazado (c);
            }
            case Tipo::instalado:
            {
                // Each removed format gets its own sentence, placed before the one about the
                // installation. With none removed, the result is that last sentence alone.
                juce::StringArray partes;
                for (const auto& f : d.retirados)
                    partes.add (formatoRetirado (f.plugin, f.version, f.formato, f.versionRetirada));
                partes.add (instalado (d.cantidad));
                return partes.joinIntoString (" ");
            }
            case Tipo::retenidos: return cerrarPrograma (d.programas, d.plugins);
            case Tipo::entradaRechazada:
            // Shown exactly as the lower layers wrote it, so a change of language does not alter
            // it.
            case Tipo::fallo: return d.detalle;
            case Tipo::otraInstalacion: return otraInstalacion();
            case Tipo::cerrojoImposible: return cerrojoImposible (d.lugar);
            case Tipo::gestorCambiado: return gestorCambiado();
            case Tipo::ocupado: return ocupado();
            case Tipo::vuelto: return vuelto (d.nombre, d.version);
            case Tipo::guardadoAlterado: return guardadoAlterado (d.nombre, d.version);
            case Tipo::sinAnterior: return sinAnterior (d.nombre);
            case Tipo::vueltaFallida: return vueltaFallida (d.nombre, d.version, d.detalle);
            // These two have no words and give an empty string. The window handles both before it
            // asks for a text, so they do not reach the status line as a new message.
            case Tipo::releido:
            case Tipo::hecho: break;
        }

        return {};
    }

    juce::String sinPantalla()
    {
        return texto ("no se puede abrir ninguna pantalla (revisa DISPLAY).", "no display can be reached (check DISPLAY).");
    }

    juce::String sinCaptura (const juce::String& motivo)
    {
        // Starts in lower case because the window prints it after the program's name and a colon.
        // The reason it receives there is the status line already shown, in the current language.
        return texto (utf8 ("sin captura, la primera comprobaci\xc3\xb3n fall\xc3\xb3: "), "no capture, the first check failed: ") + motivo;
    }
}
