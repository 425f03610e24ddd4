#pragma once

#include <ctime>

namespace evo {

// CPU time of this thread in seconds: the figure that a busy machine disturbs least.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace evo
