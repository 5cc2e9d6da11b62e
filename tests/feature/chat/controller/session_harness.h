#pragma once
// A stand-in for the controller's publishing step: holds the state and counts publications.
#include "fake_chat_scheduler.h"
#include "feature/chat/controller/chat_session_state_store.h"
#include "state_holder.h"

namespace osvara::chat::test {

struct SessionHarness : osvara::test::StateHolder {
    FakeChatScheduler clock;
    ChatSessionCollections collections;
    ChatSessionStateStore store{collections, *this, clock};

    void open(const QString &conversationId) { store.addConversation(conversationId); }
};

} // namespace osvara::chat::test
