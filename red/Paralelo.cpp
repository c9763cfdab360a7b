/*
 * Hands out indices from one shared atomic counter, so quicker threads take more items, and joins
 * before the locals they share go away.
 */
#include "red/Paralelo.h"
#include <atomic>
#include <thread>
#include <vector>

namespace red
{
    void repartir (int n, int hilos, const std::function<std::function<bool (int)> (int hilo)>& trabajador)
    {
        std::atomic<int> siguiente { 0 };
        std::atomic<bool> parar { false };

        const auto tomar = [&] (int h) {
            const auto cada = trabajador (h);

            for (int i; ! parar && (i = siguiente++) < n;)
                if (! cada (i))
                    parar = true;
        };

        std::vector<std::thread> otros;

        // With n = 3 and hilos = 8, two threads start beside the caller's.
        for (int h = 1; h < hilos && h < n; ++h)
            otros.emplace_back (tomar, h);

        tomar (0);

        for (auto& t : otros)
            t.join();
    }
}
