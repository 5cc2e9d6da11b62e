#pragma once
// The controller's state held in a plain value, for tests of the pieces that read and publish it.
#include "feature/chat/runtime/chat_state_port.h"

namespace osvara::test {

// The state in a plain value; every publication replaces it and is counted.
struct StateHolder : chat::ChatStatePort {
    chat::ChatState state = chat::ChatState::initial(true, false);
    int publishes = 0;
    int flagPublishes = 0;
    int openConversationClears = 0;

    chat::ChatState readState() const override { return state; }
    void publish(const chat::ChatState &next) override
    {
        state = next;
        ++publishes;
    }
    void publishFlags(const chat::ChatState &next) override
    {
        state = next;
        ++flagPublishes;
    }
    void clearOpenConversation() override { ++openConversationClears; }
};

} // namespace osvara::test
