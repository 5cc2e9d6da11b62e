#pragma once
// ScheduledRunNotifications: what the chat page needs of the scheduled tasks' notifications: a
// callback on every terminal run event, and the function that removes it again.
#include <functional>

namespace osvara::chat {

class ScheduledRunNotifications {
public:
    virtual ~ScheduledRunNotifications() = default;
    // Runs the callback on every terminal scheduled-run event; the result removes it.
    virtual std::function<void()> addTerminalListener(std::function<void()> callback) = 0;
};

} // namespace osvara::chat
