#pragma once

#include <functional>

// Work split by index over several threads.
namespace red
{
    // Runs the items 0 to n - 1 on up to `hilos` threads, the caller's among
    // them (thread 0), each taking the next item not yet taken, in order, and
    // returns once every thread is done. trabajador (h) is called once on each
    // thread h before it takes an item, and gives what handles one item there
    // (holding whatever that thread needs of its own); an item that returns
    // false stops every thread from taking more.
    void repartir (int n, int hilos, const std::function<std::function<bool (int)> (int hilo)>& trabajador);
}
