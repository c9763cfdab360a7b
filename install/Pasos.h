#pragma once

// Named points between the file operations that change what is installed.
// A test helper sets a hook to end its process at one of them and prove that
// the next run repairs whatever was left; the program itself never sets one,
// so nothing from outside (no variable, no option) can steer it.
namespace pasos
{
    using Gancho = void (*) (const char* nombre);

    void ponerGancho (Gancho gancho) noexcept;

    // Calls the hook, if one is set.
    void paso (const char* nombre) noexcept;
}
