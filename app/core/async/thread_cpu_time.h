#pragma once
// The calling thread's CPU time, which the other work of a loaded machine does not inflate.
#include <ctime>

namespace osvara::core {

inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace osvara::core
