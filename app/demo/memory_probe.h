#pragma once
// The process's memory at one moment, read from /proc/self/status and the allocator: what the
// chat-stream demo prints at the end of each phase.
#include <QString>

namespace osvara::demo {

struct MemorySample {
    double residentMb = 0;     // VmRSS
    double peakResidentMb = 0; // VmHWM, the peak so far
    double heapMb = 0;         // bytes handed out by malloc and not yet freed
    double heapHeldMb = 0;     // what malloc holds from the system, free parts included
    double heapTopFreeMb = 0;  // the free end of the main arena, which malloc gives back unasked
    double anonymousMb = 0;    // resident pages backed by no file (the heap, thread stacks)

    static MemorySample now();
    // "resident 152.3 MB (peak 160.1 MB, 98.2 MB anonymous), heap 71.2 MB in use of 80.4 MB held
    // (0.1 MB free at its top)"
    QString describe() const;
};

} // namespace osvara::demo
