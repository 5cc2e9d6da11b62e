#pragma once
// The chat runtime's pieces wired as the controller wires them, with a fake clock, and a player
// of event scripts: each step delivers one realtime event (routed as the connection does) or
// acts as the user, then checks the published state.
#include "feature/chat/model/message_record_reader.h"
#include "feature/chat/runtime/chat_runtime_state_coordinator.h"
#include "feature/chat/runtime/chat_timeline_event_handler.h"
#include "session_harness.h"

#include <QString>

namespace osvara::chat::test {

struct RuntimeHarness : SessionHarness {
    ChatRuntimeStateCoordinator runtime{store, clock};
    ChatTimelineEventHandler handler{clock, runtime};

    // Routes one realtime event by its name.
    void deliver(const QString &event, const osvara::core::JsonValue &data);
    // Plays a script file of tests/fixtures; failures are reported through gtest.
    void play(const QString &fixture);
    void step(const osvara::core::JsonObject &step, int index);
    void expect(const osvara::core::JsonObject &expected, const QString &where);
};

osvara::core::JsonValue readFixture(const QString &name);

} // namespace osvara::chat::test
