#include "install/Paquete.h"
#include "install/ZipAbierto.h"
#include "install/Reemplazo.h"
#include "install/DirectorioZip.h"
#include "install/NombresWindows.h"
#include "install/Tiempos.h"
#include "gestor/NombreArchivo.h"
#include "plataforma/Plataforma.h"
#include "red/Copia.h"
#include "red/Paralelo.h"
#include "red/Fallos.h"
#include "red/Texto.h"

#include <optional>
#include <set>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace instalacion
{
    // Unpacking through libzip: it reads zip64 archives (more than 65,535 entries,
    // sizes past 4 GiB), checks every entry's CRC-32 as the entry is read to its
    // end (ZIP_CHECKCONS is left out: it refuses the zip64 archives that Info-ZIP's
    // zip -fz writes, which unzip reads). Our own rules sit on top, checked for
    // the whole archive before a byte is written: names never leave the target
    // folder and are plain Windows names, every path fits Windows' limit, no two
    // entries share data, link entries and encrypted entries are refused, and
    // what the entries declare fits the volume. Writes are checked, and no entry
    // is written past the size it declares.
    namespace
    {
        // One entry as a JUCE stream, so that the one checked copy loop writes it.
        // A read error (a CRC mismatch at the entry's end, a broken deflate stream,
        // an inconsistent size) ends the stream and is remembered.
        class EntradaZip final : public juce::InputStream
        {
        public:
            EntradaZip (zip_file_t* f, juce::int64 declarado) : archivo (f), tamano (declarado) {}

            juce::int64 getTotalLength() override { return tamano; }
            bool isExhausted() override { return fin; }
            juce::int64 getPosition() override { return posicion; }
            bool setPosition (juce::int64) override { return false; }

            int read (void* destino, int bytes) override
            {
                if (fin || bytes <= 0)
                    return 0;

                const auto n = zip_fread (archivo, destino, (zip_uint64_t) bytes);

                if (n <= 0)
                {
                    fin = true;
                    error = n < 0;
                    return 0;
                }

                posicion += n;
                return (int) n;
            }

            bool error = false;

        private:
            zip_file_t* archivo;
            juce::int64 tamano, posicion = 0;
            bool fin = false;
        };

        // A symbolic link as Unix zip tools store it, or a Windows reparse point.
        bool esEnlace (zip_t* z, zip_uint64_t i)
        {
            zip_uint8_t sistema = 0;
            zip_uint32_t atributos = 0;

            if (zip_file_get_external_attributes (z, i, 0, &sistema, &atributos) != 0)
                return true;

            // The Unix file type sits in the high half; some tools put it there
            // whatever system they name, so it is honoured for every system.
            if (((atributos >> 16) & 0170000u) == 0120000u)
                return true;

            constexpr zip_uint32_t puntoDeReanalisis = 0x400; // FILE_ATTRIBUTE_REPARSE_POINT
            return (sistema == ZIP_OPSYS_DOS || sistema == ZIP_OPSYS_WINDOWS_NTFS || sistema == ZIP_OPSYS_VFAT)
                   && (atributos & puntoDeReanalisis) != 0;
        }

        juce::String nombreDe (const zip_stat_t& st)
        {
            // libzip gives names as UTF-8 (an old code page is converted); they
            // still come from outside and are made valid text here.
            return red::decodificar (st.name, std::strlen (st.name));
        }

        // The entry's path as stored: a Windows name may use either separator.
        juce::String rutaDe (const zip_stat_t& st)
        {
#if JUCE_WINDOWS
            return nombreDe (st);
#else
            return nombreDe (st).replaceCharacter ('\\', '/');
#endif
        }

        bool esCarpetaEntrada (const juce::String& ruta)
        {
            return ruta.endsWithChar ('/') || ruta.endsWithChar ('\\');
        }

        // The folders an entry needs, deepest first, as paths relative to the
        // target folder, until hecho says one was already seen: together over all
        // entries, each folder once, so the walks are linear in the entries and
        // their depth.
        template <typename Hecho>
        void carpetasDe (const juce::String& ruta, Hecho&& hecho)
        {
            const auto padre = [] (const juce::String& r) { return r.substring (0, juce::jmax (0, r.lastIndexOfAnyOf ("/\\"))); };

            for (auto resto = esCarpetaEntrada (ruta) ? ruta.dropLastCharacters (1) : padre (ruta);
                 resto.isNotEmpty() && ! hecho (resto); resto = padre (resto))
            {
            }
        }

        // Whether the entries can be written by several threads at once: no two
        // lead to one file, and no file stands where another entry needs a folder
        // (letter case ignored, as in Windows names). Otherwise the order of the
        // entries decides what is left, and they are written one after another.
        bool sinChoques (const std::vector<juce::String>& rutas)
        {
            std::set<juce::String> archivos, carpetas;
            const auto clave = [] (const juce::String& r) { return r.replaceCharacter ('\\', '/').toLowerCase(); };

            for (const auto& ruta : rutas)
            {
                if (ruta.isNotEmpty() && ! esCarpetaEntrada (ruta) && ! archivos.insert (clave (ruta)).second)
                    return false;

                carpetasDe (ruta, [&] (const juce::String& c) { return ! carpetas.insert (clave (c)).second; });
            }

            for (const auto& a : archivos)
                if (carpetas.count (a) != 0)
                    return false;

            return true;
        }

        // What unpacking takes on disk, about: each file its size in 4 KiB
        // blocks, each folder one block.
        juce::int64 enDisco (const zip_stat_t& st, bool esCarpeta)
        {
            constexpr zip_uint64_t bloque = 4096;
            constexpr zip_uint64_t tope = (zip_uint64_t) 1 << 40;
            return (juce::int64) (esCarpeta ? bloque : (juce::jmin (st.size, tope) + bloque - 1) / bloque * bloque);
        }

        // Free bytes on the volume of a folder that may not exist yet.
        juce::int64 libreEn (juce::File carpeta)
        {
            while (! carpeta.isDirectory() && carpeta != carpeta.getParentDirectory())
                carpeta = carpeta.getParentDirectory();

            return carpeta.getBytesFreeOnVolume();
        }

        // A long entry named in a message: its start.
        juce::String recortada (const juce::String& ruta)
        {
            return ruta.length() <= 120 ? ruta : ruta.substring (0, 120) + juce::String::charToString ((juce::juce_wchar) 0x2026);
        }

        // escrito: the file or folder the entry became, once it did.
        // seguir: asked between pieces of the entry; false ends it as cancelled.
        red::Resultado descomprimirEntrada (zip_t* z, zip_uint64_t i, const zip_stat_t& st, const juce::String& ruta,
                                            const juce::File& carpeta, const juce::File& zip, juce::File& escrito,
                                            const std::function<bool()>& seguir)
        {
            if (ruta.isEmpty())
                return juce::Result::ok();

            const auto destino = carpeta.getChildFile (ruta);

            if (esCarpetaEntrada (ruta))
            {
                escrito = destino;
                return copia::crearCarpeta (destino);
            }

            EntradaAbierta abierta (zip_fopen_index (z, i, 0));

            if (abierta == nullptr)
                return fallos::zipDanado (zip);

            if (destino.exists() && ! destino.deleteFile())
                return fallos::noSeEscribeDestino (destino);

            if (! copia::crearCarpeta (destino.getParentDirectory()))
                return fallos::noSeCreaCarpetaDestino (destino.getParentDirectory());

            const auto declarado = (juce::int64) st.size;
            EntradaZip entrada (abierta.get(), declarado);
            juce::int64 escritos = 0;

            {
                // Unbuffered: copia::volcar learns each write's outcome at once.
                juce::FileOutputStream salida (destino, 0);

                if (salida.failedToOpen())
                    return fallos::noSeEscribeDestino (destino);

                // Reads one byte past the declared size, which makes libzip reach
                // the entry's end and check its CRC there.
                if (auto r = copia::volcar (entrada, salida, destino, declarado, escritos, seguir); r.failed())
                    return r;
            }

            // A bad CRC, a broken stream, more or fewer bytes than declared: the
            // entry is corrupt or lies, and what was written of it goes.
            if (entrada.error || escritos != declarado)
            {
                destino.deleteFile();
                return fallos::zipDanado (zip);
            }

            if (destino.getSize() != declarado)
                return fallos::discoLlenoEn (destino);

            if ((st.valid & ZIP_STAT_MTIME) != 0)
            {
                const juce::Time hora ((juce::int64) st.mtime * 1000);
                destino.setCreationTime (hora);
                destino.setLastModificationTime (hora);
                destino.setLastAccessTime (hora);
            }

            escrito = destino;
            return juce::Result::ok();
        }
    }

    namespace
    {
        // What a package holds, read and checked whole before a byte is written.
        struct Contenido
        {
            std::vector<zip_stat_t> entradas;
            std::vector<juce::String> rutas;
            juce::int64 bytes = 0; // what the entries declare
            juce::int64 ocupa = 0; // about what they take on disk
            red::Resultado fallo = juce::Result::ok();

            int numero() const { return (int) entradas.size(); }
        };

        // Every entry's details, once, and the refusals that need no byte written:
        // a link would be created and a later entry of the same name written
        // wherever it points; an encrypted entry cannot be checked at all; names
        // must stay inside carpeta, be plain Windows names and fit Windows' paths
        // (the length first: every later look at a path is then short); entries
        // must not share data.
        Contenido leerContenido (zip_t* archivo, const juce::File& zip, const juce::File& carpeta, const gestor::CarpetasPlugins& destinos,
                                 const red::Control& control, const std::vector<LugaresPaquete>& lugaresDados)
        {
            Contenido c;
            const auto falla = [&c] (const red::Resultado& r) { c.fallo = r; return c; };
            const auto n = zip_get_num_entries (archivo, 0);

            // Past int's range no archive is a plugin package.
            if (n <= 0 || n > std::numeric_limits<int>::max())
                return falla (fallos::zipDanado (zip));

            constexpr auto necesarios = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_ENCRYPTION_METHOD;
            c.entradas.resize ((size_t) n);
            c.rutas.resize ((size_t) n);
            std::vector<EntradaCentral> centrales ((size_t) n);

            LugaresPaquete lugares;
            lugares.carpeta = carpeta.getFullPathName();
            lugares.vst3 = destinos.vst3 == juce::File() ? juce::String() : destinos.vst3.getFullPathName();
            lugares.aax = destinos.aax == juce::File() ? juce::String() : destinos.aax.getFullPathName();
            lugares.id = plataforma::identificadorUnico();
            const auto todos = lugaresDados.empty() ? std::vector<LugaresPaquete> { lugares } : lugaresDados;

            for (zip_uint64_t i = 0; i < (zip_uint64_t) n; ++i)
            {
                // A directory of many thousand entries takes a while: a closing
                // window is heard between records.
                if (! control.sigue())
                    return falla (fallos::cancelado());

                auto& st = c.entradas[(size_t) i];
                zip_stat_init (&st);
                const char* crudo = nullptr;

                if (zip_stat_index (archivo, i, 0, &st) != 0
                    || (st.valid & necesarios) != necesarios
                    || st.encryption_method != ZIP_EM_NONE
                    || st.size > (zip_uint64_t) std::numeric_limits<juce::int64>::max()
                    || esEnlace (archivo, i)
                    || (crudo = zip_get_name (archivo, i, ZIP_FL_ENC_RAW)) == nullptr)
                    return falla (fallos::zipDanado (zip));

                const auto ruta = rutaDe (st);
                const auto esCarpeta = esCarpetaEntrada (ruta);

                if (ruta.isNotEmpty())
                {
                    for (const auto& l : todos)
                        if (rutaQueNoCabe (esCarpeta ? ruta.dropLastCharacters (1) : ruta, esCarpeta, l).isNotEmpty())
                            return falla (fallos::rutaDemasiadoLarga (recortada (ruta)));

                    // Plain names only ("..", a drive, a leading separator are not):
                    // the entry then stays inside carpeta, without a walk up its path.
                    if (! gestor::esRutaSimple (ruta))
                        return falla (carpeta.getChildFile (ruta).isAChildOf (carpeta)
                                          ? fallos::nombreNoValidoEnZip (ruta)
                                          : fallos::fueraDelDestino (ruta));
                }

                c.rutas[(size_t) i] = ruta;
                centrales[(size_t) i] = { crudo, st.comp_size };
                c.bytes += (juce::int64) juce::jmin (st.size, (zip_uint64_t) 1 << 40);
                c.ocupa = juce::jmin (c.ocupa + enDisco (st, esCarpeta), (juce::int64) 1 << 62);
            }

            // Two entries that would be one file or folder on Windows.
            if (const auto choque = nombresQueChocan (c.rutas))
                return falla (fallos::nombresQueChocan (zip, choque->first, choque->second));

            // Entries that share data would unpack far more than the file holds.
            const std::function<bool()> seguir = [&control] { return control.sigue(); };

            if (! entradasSinSolapes (zip, centrales, seguir))
                return falla (control.sigue() ? fallos::zipDanado (zip) : fallos::cancelado());

            return c;
        }

        // Every entry written into carpeta, taken in order by `hilos` threads, each
        // with its own handle on the archive (the caller's thread with archivo);
        // the failure reported is the one of the lowest entry, as when they are
        // written one after another. seguir is asked between entries and between
        // the pieces of each, on every thread; a failure elsewhere only stops the
        // taking of new entries. escritos gets what each entry became;
        // alEscribir is told of each file as it is complete.
        red::Resultado escribirEntradas (zip_t* archivo, const juce::File& zip, const Contenido& c, const juce::File& carpeta,
                                         int hilos, const red::Control& control, std::vector<juce::File>& escritos,
                                         const std::function<void (const juce::File&)>& alEscribir)
        {
            const auto n = c.numero();
            escritos.assign ((size_t) n, {});
            std::atomic<juce::int64> hechos { 0 };
            std::atomic<bool> cancelado { false };
            std::mutex candado; // the failure below
            int indiceFallo = n;
            red::Resultado fallo;

            const std::function<bool()> sigue = [&] {
                if (! control.sigue())
                    cancelado = true;

                return ! cancelado;
            };

            red::repartir (n, hilos, [&] (int hilo) -> std::function<bool (int)> {
                std::shared_ptr<zip_t> propio;

                if (hilo > 0)
                {
                    int error = 0;
                    propio.reset (zip_open (zip.getFullPathName().toRawUTF8(), ZIP_RDONLY, &error), CierreZip());

                    if (propio == nullptr)
                        return [] (int) { return true; }; // the others take its share
                }

                return [&, propio, hilo] (int i) {
                    if (! sigue())
                        return false;

                    juce::File escrito;
                    auto r = descomprimirEntrada (propio != nullptr ? propio.get() : archivo, (zip_uint64_t) i,
                                                  c.entradas[(size_t) i], c.rutas[(size_t) i], carpeta, zip, escrito, sigue);

                    if (r.failed())
                    {
                        const std::lock_guard<std::mutex> l (candado);

                        if (i < indiceFallo)
                        {
                            indiceFallo = i;
                            fallo = r;
                        }

                        return false;
                    }

                    if (alEscribir && escrito.existsAsFile())
                        alEscribir (escrito);

                    escritos[(size_t) i] = escrito;
                    ++hechos;

                    if (hilo == 0 && control.avance)
                        control.avance (hechos, (juce::int64) n);

                    return true;
                };
            });

            if (cancelado)
                return fallos::cancelado();

            return fallo;
        }

        // Forces to disk what was unpacked: each file once (where entries clash,
        // only now that all are written; otherwise they were added as they were
        // written), then every folder, inner ones first.
        bool sincronizarEscritos (copia::Sincronizador& sincronizador, const Contenido& c, const std::vector<juce::File>& escritos,
                                  const juce::File& carpeta, bool yaAnadidos)
        {
            std::set<juce::String> vistos, carpetas { carpeta.getFullPathName() };

            for (size_t i = 0; i < escritos.size(); ++i)
            {
                const auto& escrito = escritos[i];

                if (escrito == juce::File())
                    continue;

                if (! yaAnadidos && escrito.existsAsFile() && vistos.insert (escrito.getFullPathName()).second)
                    sincronizador.anadir (escrito);

                carpetasDe (c.rutas[i], [&] (const juce::String& r) { return ! carpetas.insert (carpeta.getChildFile (r).getFullPathName()).second; });
            }

            // A folder's path sorts before every path inside it, so backwards
            // the inner folders come first.
            juce::Array<juce::File> ordenadas;

            for (auto r = carpetas.rbegin(); r != carpetas.rend(); ++r)
                ordenadas.add (juce::File (*r));

            return sincronizador.terminar (ordenadas);
        }
    }

    red::Resultado descomprimirPaquete (const juce::File& zip, const juce::File& carpeta, const red::Control& control,
                                        bool sincronizar, const gestor::CarpetasPlugins& destinos,
                                        const std::vector<LugaresPaquete>& lugares)
    {
        // Refused before libzip's own search for the end record, whose cost a
        // crafted comment can make grow with the square of the file's tail.
        if (! zip.existsAsFile() || ! finUnico (zip))
            return fallos::zipDanado (zip);

        int error = 0;
        Zip archivo (zip_open (zip.getFullPathName().toRawUTF8(), ZIP_RDONLY, &error));

        if (archivo == nullptr)
            return fallos::zipDanado (zip);

        const auto contenido = leerContenido (archivo.get(), zip, carpeta, destinos, control, lugares);

        if (contenido.fallo.failed())
            return contenido.fallo;

        carpeta.createDirectory();

        // What the entries declare must fit, with room to spare: a small package
        // can declare gigabytes, and this volume may be the system's.
        if (const auto libre = libreEn (carpeta); contenido.ocupa > libre - margenDescompresion)
            return fallos::discoLlenoEn (carpeta, contenido.ocupa + margenDescompresion - libre);

        // A large package is inflated by several threads. Where entries clash,
        // files are forced to disk only once all are written: on Windows a file
        // held open for that cannot be replaced by a later entry.
        const auto n = contenido.numero();
        const bool grande = contenido.bytes >= (8 << 20) || n >= 256;
        const bool limpio = (grande || sincronizar) && sinChoques (contenido.rutas);
        const auto hilos = grande && limpio ? juce::jlimit (1, 4, juce::SystemStats::getNumCpus()) : 1;

        std::optional<copia::Sincronizador> sincronizador;

        if (sincronizar)
            sincronizador.emplace();

        std::function<void (const juce::File&)> alEscribir;

        if (sincronizador && limpio)
            alEscribir = [&] (const juce::File& f) { sincronizador->anadir (f); };

        std::vector<juce::File> escritos;

        if (auto r = escribirEntradas (archivo.get(), zip, contenido, carpeta, hilos, control, escritos, alEscribir); r.failed())
            return r;

        if (control.avance)
            control.avance ((juce::int64) n, (juce::int64) n);

        const tiempos::Tramo tramo (tiempos::Paso::sincronizacion);

        if (sincronizador && ! sincronizarEscritos (*sincronizador, contenido, escritos, carpeta, limpio))
            return fallos::noSePuedeEscribir (carpeta);

        return juce::Result::ok();
    }

    namespace
    {
        // Whether Windows can make the path (a folder when esCarpeta): the path
        // within the file or folder limit, the folder that holds it within the
        // folder limit.
        bool cabe (const juce::String& completa, bool esCarpeta, int largoCarpeta)
        {
            const auto largo = gestor::longitudWindows (completa);
            return esCarpeta ? largo <= gestor::rutaMaximaCarpeta
                             : largo <= gestor::rutaMaximaArchivo && largoCarpeta <= gestor::rutaMaximaCarpeta;
        }

        // The path of ruta ('/' between names) below base, and whether it fits.
        juce::String noCabeBajo (const juce::String& base, const juce::String& ruta, bool esCarpeta, juce::juce_wchar separador)
        {
            const auto completa = base + separador + ruta.replaceCharacter ('/', separador);
            const auto corte = ruta.lastIndexOfChar ('/');
            const auto carpeta = corte < 0 ? base : base + separador + ruta.substring (0, corte).replaceCharacter ('/', separador);
            return cabe (completa, esCarpeta, gestor::longitudWindows (carpeta)) ? juce::String() : completa;
        }
    }

    juce::String rutaQueNoCabe (const juce::String& rutaDada, bool esCarpeta, const LugaresPaquete& lugares)
    {
        // Windows takes either separator.
        const auto ruta = rutaDada.replaceCharacter ('\\', '/');

        if (auto donde = noCabeBajo (lugares.carpeta, ruta, esCarpeta, lugares.separador); donde.isNotEmpty())
            return donde;

        if (lugares.vst3.isEmpty() && lugares.aax.isEmpty())
            return {};

        // The first bundle on the path goes to its plugin folder whole: what lies
        // below it lies below its staged name first, then below its own.
        for (int desde = 0;;)
        {
            const auto hasta = ruta.indexOfChar (desde, '/');

            // The last name is a folder only in a folder's own entry.
            if (hasta < 0 && ! esCarpeta)
                return {};

            const auto nombre = ruta.substring (desde, hasta < 0 ? ruta.length() : hasta);
            const bool aax = nombre.endsWithIgnoreCase (".aaxplugin");

            if (aax || nombre.endsWithIgnoreCase (".vst3"))
            {
                const auto& plugins = aax ? lugares.aax : lugares.vst3;
                const auto resto = hasta < 0 ? juce::String() : ruta.substring (hasta + 1);

                for (const auto& bundle : { nombrePreparado (nombre, lugares.id), nombre })
                {
                    const auto base = plugins + lugares.separador + bundle;

                    if (auto donde = resto.isEmpty() ? (cabe (base, true, 0) ? juce::String() : base)
                                                     : noCabeBajo (base, resto, esCarpeta, lugares.separador);
                        donde.isNotEmpty())
                        return donde;
                }

                return {};
            }

            if (hasta < 0)
                return {};

            desde = hasta + 1;
        }
    }

    std::optional<juce::StringArray> rutasDelPaquete (const juce::File& zip)
    {
        if (! finUnico (zip))
            return std::nullopt;

        int error = 0;
        Zip archivo (zip_open (zip.getFullPathName().toRawUTF8(), ZIP_RDONLY, &error));

        if (archivo == nullptr)
            return std::nullopt;

        juce::StringArray rutas;
        const auto n = zip_get_num_entries (archivo.get(), 0);

        for (zip_int64_t i = 0; i < n; ++i)
        {
            zip_stat_t st;
            zip_stat_init (&st);

            if (zip_stat_index (archivo.get(), (zip_uint64_t) i, 0, &st) != 0 || (st.valid & ZIP_STAT_NAME) == 0)
                return std::nullopt;

            rutas.add (rutaDe (st));
        }

        return rutas;
    }
}
