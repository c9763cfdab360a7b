// A new manager's package and its signature: what must not be installed
// changes nothing.
#include "GestorNuevo.h"
#include "Paquetes.h"

using namespace prueba;

TEST_F (GestorNuevo, LoQueNoSeDebeInstalarNoCambiaNada)
{
    // A second pair of keys. Its signature over the right program is well formed, but claves.hex
    // must refuse it.
    Claves otras;
    auto alterado = nuevo;
    // One extra byte is enough: a signature made over this copy comes from the right key but does
    // not cover the program in the package.
    alterado.append ("\n", 1);

    struct Caso
    {
        const char* nombre;
        // Each case replaces the server's reply just before its own run, so the order of the table
        // does not matter.
        std::function<void()> preparar;
        juce::String clave;
        juce::String esperado;
    };

    const auto direccion = base + "Gestor.zip";
    // The packed program is the same good one whichever arguments are given; only the signature
    // beside it changes, so nothing else can explain a refusal.
    const auto zipFirmadoPor = [&] (const Claves& c, const juce::MemoryBlock& firmadoSobre)
    {
        return zip ({ { "1.2/Vorquelindra", nuevo }, { "1.2/Vorquelindra.sig", c.firmar (firmadoSobre) } });
    };

    // The cases with no key and with a malformed key serve a correctly signed package, so the key
    // alone causes the refusal. Dropping two hex digits leaves the key one byte short. A missing
    // signature, a wrong one and an unusable key share one message.
    const std::vector<Caso> casos {
        { "unsigned", [&] { servir (zip ({ { "1.2/Vorquelindra", nuevo } })); }, claves.hex, mensajes::firmaNoValida (programa) },
        { "signed with another key", [&] { servir (zipFirmadoPor (otras, nuevo)); }, claves.hex, mensajes::firmaNoValida (programa) },
        { "signature of other bytes", [&] { servir (zipFirmadoPor (claves, alterado)); }, claves.hex, mensajes::firmaNoValida (programa) },
        { "no key to check against", [&] { servir (zip (firmado (nuevo))); }, {}, mensajes::firmaNoValida (programa) },
        { "malformed key", [&] { servir (zip (firmado (nuevo))); }, claves.hex.dropLastCharacters (2), mensajes::firmaNoValida (programa) },
        { "without the program file", [&] { servir (zip ({ { "1.2/Otro", nuevo }, { "1.2/Vorquelindra.sig", claves.firmar (nuevo) } })); },
          claves.hex, "Gestor.zip no trae Vorquelindra" },
        { "not a zip", [&] { servir (bytes ("<html>no</html>")); }, claves.hex, mensajes::zipDanado (actualizacion.getChildFile ("Gestor.zip")) },
        { "404", [&] { servidor.poner ("/descargas/Gestor.zip", Respuesta::texto ("no", 404)); }, claves.hex, "HTTP 404: " + direccion },
    };

    for (const auto& caso : casos)
    {
        SCOPED_TRACE (caso.nombre);
        caso.preparar();

        const auto r = actualizarGestor (base, "Gestor.zip", actualizacion, programa, caso.clave);

        EXPECT_TRUE (r.failed());
        EXPECT_EQ (r.getErrorMessage(), caso.esperado);
        // Checked after every case, so the trace names the one that changed something.
        sinCambios();
    }

    // The table compares against the function that builds the message, which would also accept a
    // wrong text; this pins its opening words. The two escaped bytes are the UTF-8 form of the
    // accented letter.
    EXPECT_TRUE (mensajes::firmaNoValida (programa).startsWith (utf8 ("Firma no v\xc3\xa1" "lida en el gestor nuevo: ")));
    EXPECT_TRUE (juce::String ("Gestor.zip no trae Vorquelindra").contains (" no trae "));
}

TEST_F (GestorNuevo, UnNombreDePaqueteQueNoEsUnArchivoSeRechazaAntesDeTocarNada)
{
    // The package on offer is good, so only the name can be the reason for a refusal.
    servir (zip (firmado (nuevo)));
    // A leftover from an earlier run shows whether the update folder was emptied before the name
    // was judged.
    prueba::escribir (actualizacion.getChildFile ("anterior.zip"), "de la vez anterior");

    for (const juce::String nombre : { "../Gestor.zip", "descargas/Gestor.zip", "", "..", "~Gestor.zip" })
    {
        SCOPED_TRACE (nombre);
        const auto r = actualizar (nombre);

        EXPECT_EQ (r.getErrorMessage(), mensajes::nombreNoValido (nombre));
        EXPECT_TRUE (actualizacion.getChildFile ("anterior.zip").existsAsFile()) << "the update folder was emptied";
        sinCambios();
    }

    // Counted over all the names: none of them led to a download of the real package.
    EXPECT_EQ (servidor.peticiones ("/descargas/Gestor.zip"), 0);
}
