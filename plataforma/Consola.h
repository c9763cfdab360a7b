#pragma once

namespace plataforma
{
    // A program started from a console writes its standard output and error
    // there. Windows: the program is a GUI program, which gets no console of
    // its own; a stream that no caller redirected is joined to the console of
    // the process that started it, if it has one. Linux: the streams are
    // already the caller's; nothing to do.
    void unirseAConsolaDelPadre();
}
