#pragma once
// A stand-in for the controller's publishing step: holds the state and counts publications.
#include "fake_scheduler.h"
#include "feature/chat/runtime/chat_session_state_store.h"
#include "state_holder.h"

namespace osvara::chat::test {

struct SessionHarness : osvara::test::StateHolder {
    osvara::test::FakeScheduler clock;
    ChatSessionCollections collections;
    ChatSessionStateStore store{collections, *this, clock};

    void open(const QString &conversationId) { store.addConversation(conversationId); }
};

} // namespace osvara::chat::test
