#pragma once
// A stand-in for the controller's publishing step: holds the state and counts publications.
#include "fake_chat_scheduler.h"
#include "feature/chat/controller/chat_session_state_store.h"

namespace osvara::chat::test {

struct SessionHarness {
    FakeChatScheduler clock;
    ChatSessionCollections collections;
    ChatState state = ChatState::initial(true, false);
    int publishes = 0;
    ChatSessionStateStore store{collections, [this] { return state; },
                                [this](const ChatState &next) {
                                    state = next;
                                    ++publishes;
                                },
                                clock};

    void open(const QString &conversationId) { store.addConversation(conversationId); }
};

} // namespace osvara::chat::test
