#pragma once
// ChatStatePort: how the chat runtime's collaborators read and publish the controller's one
// ChatState. The controller implements it; tests hold the state in a plain value.
#include "feature/chat/runtime/chat_state.h"

namespace osvara::chat {

class ChatStatePort {
public:
    virtual ~ChatStatePort() = default;

    // The state as published last.
    virtual ChatState readState() const = 0;
    // Replaces the state after a change of rows, activity or busy conversations; reply windows
    // tracked for conversations that are no longer active end with it. An equal state publishes nothing.
    virtual void publish(const ChatState &next) = 0;
    // Replaces the state after a change of the connection or loading flags alone; tracked reply
    // windows stay as they are. An equal state publishes nothing.
    virtual void publishFlags(const ChatState &next) = 0;
    // Closes the open conversation: no turn in flight, no rows, no activity, no approvals.
    virtual void clearOpenConversation() = 0;
};

} // namespace osvara::chat
