#pragma once
// The allocator's settings the program chooses at start, before its threads are made.

namespace osvara::host {

struct AllocatorDefaults {
    // Every thread allocates from the one arena of the main thread: the scene graph's render thread
    // otherwise keeps an arena of its own whose freed blocks the UI thread's work cannot reuse (the
    // answer streaming on GL held about 7 MB more at its peak).
    static constexpr int arenas = 1;

    // Sets the allocator's most arenas to arenas unless MALLOC_ARENA_MAX or GLIBC_TUNABLES names
    // them; false when the allocator refused it.
    static bool apply();
};

} // namespace osvara::host
