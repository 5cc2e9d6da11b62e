// A fresh process for the allocator's settings, which hold for the whole process from its start:
//   osvara_allocator_probe
// It applies the program's allocator settings as the program's start does, then has more threads
// than there are arenas allocate, all alive at once, and prints the arenas malloc_info lists.
#include "host/allocator_defaults.h"

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

namespace {

int arenaCount()
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    malloc_info(0, out);
    std::fclose(out);
    const std::string info(text, size);
    std::free(text);
    int count = 0;
    for (size_t at = info.find("<heap nr="); at != std::string::npos; at = info.find("<heap nr=", at + 1))
        ++count;
    return count;
}

} // namespace

int main()
{
    if (!osvara::host::AllocatorDefaults::apply())
        return 2;
    const int threads = arenaCount() + 4;
    std::barrier allocated(threads);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&allocated] {
            void *block = std::malloc(4096);
            allocated.arrive_and_wait();
            std::free(block);
        });
    }
    for (std::thread &thread : running)
        thread.join();
    std::printf("%d\n", arenaCount());
    return 0;
}
