#pragma once
// ChatScheduler: the clock and the one-shot timers of the chat runtime. The runtime's stores and
// coordinators take one so that tests can drive time; QtChatScheduler is the real one.
#include "feature/chat/model/chat_date_time.h"

#include <QtGlobal>
#include <functional>

namespace osvara::chat {

class ChatScheduler {
public:
    using TimerId = quint64;

    virtual ~ChatScheduler() = default;

    // The current time: milliseconds and microseconds since the epoch, and as a local date-time.
    virtual qint64 nowMilliseconds() const = 0;
    virtual qint64 nowMicroseconds() const = 0;
    ChatDateTime now() const { return ChatDateTime{nowMicroseconds(), false}; }

    // Runs fire once after the delay on the event loop; the id is never 0 and never reused.
    virtual TimerId start(int delayMs, std::function<void()> fire) = 0;
    // Cancels a timer that has not fired; unknown ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

} // namespace osvara::chat
