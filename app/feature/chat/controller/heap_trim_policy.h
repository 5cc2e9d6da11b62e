#pragma once
// HeapTrimPolicy: when the chat hands the allocator's free pages back to the system. A streamed
// answer frees a revision's text, parse nodes and views every chunk; glibc keeps such memory in its
// arena, so without a trim the process stays at the most a stream ever held. A trim walks the whole
// heap and hands pages back one range at a time (tens to hundreds of milliseconds), so it waits
// until the work has rested for a while (a turn's end included); the chat runs it on a pool thread
// (releaseFreePagesAside).
#include "feature/chat/controller/chat_scheduler.h"

#include <functional>

namespace osvara::chat {

class HeapTrimPolicy {
public:
    static constexpr int defaultRestMs = 2000;

    HeapTrimPolicy(ChatScheduler &scheduler, std::function<void()> trim, int restMs = defaultRestMs);
    ~HeapTrimPolicy();
    HeapTrimPolicy(const HeapTrimPolicy &) = delete;
    HeapTrimPolicy &operator=(const HeapTrimPolicy &) = delete;

    // Work that frees memory: a streamed revision applied, a turn ended. The trim follows once no
    // work came for restMs.
    void noteActivity();

    // Hands the allocator's free pages back to the system (glibc's malloc_trim; nothing elsewhere).
    static void releaseFreePages();
    // The same on a pool thread: the UI thread waits only if it allocates from the arena being
    // trimmed. done, when given, runs on that thread with the trim's duration in milliseconds.
    static void releaseFreePagesAside(std::function<void(double)> done = {});

private:
    void arm(qint64 delayMs);
    void fire();

    ChatScheduler &_scheduler;
    std::function<void()> _trim;
    int _restMs;
    bool _pending = false; // work came since the last trim
    qint64 _lastMs = 0;    // the latest work
    ChatScheduler::TimerId _timer = 0;
};

} // namespace osvara::chat
