#pragma once
// ShellChatSnapshot: what the shell follows of the chat: the open conversation and whether the chat
// is busy (loading, working, thinking, typing, the open conversation processing, or an approval
// waiting). The shell holds milestones back while it is busy.
#include <QString>
#include <optional>

namespace osvara::chat {
class ChatState;
}

namespace osvara::home {

struct ShellChatSnapshot {
    std::optional<QString> conversationId;
    bool busy = false;

    static ShellChatSnapshot of(const chat::ChatState &state);

    bool operator==(const ShellChatSnapshot &) const = default;
};

} // namespace osvara::home
