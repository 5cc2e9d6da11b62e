/*
 * The harness builds the lifecycle with its store, cursors, runtime, history and a real client
 * socket around one shared chat state. A test calls start() for the first connection and runFor()
 * to pass reconnect time. Timers follow the fake scheduler while the socket works in real time, so
 * an advance of the clock is followed by a real wait. Token refreshes succeed at once, history
 * reloads fail at once, and both leave a record for the test to check.
 */
#pragma once
// The connection lifecycle over a scripted gateway, wired as the controller wires it, on a clock the
// test moves: the reconnect loop's ticks and the stalled-turn watch run only when it advances.
#include "fake_scheduler.h"
#include "feature/chat/runtime/chat_connection_lifecycle_coordinator.h"
#include "history_without_rest.h"
#include "state_holder.h"
#include "wait.h"

#include <gtest/gtest.h>
#include <memory>

namespace osvara::chat::test {

using namespace Qt::StringLiterals;

struct Reconnecting {
    explicit Reconnecting(const QString &address)
    {
        // state refers to port.state, so this assignment is what the store and the lifecycle see
        // through port.
        state = ChatState::initial(false, false);
        history = chat::test::historyWithoutRest(
            ChatConnectionCoordinator::Parts{port, store, collections, cursors.latestCursors()});
        ChatConnectionLifecycleCoordinator::Services gateway;
        gateway.socket = &socket;
        gateway.token = [this] { return std::optional<QString>(token); };
        gateway.refreshToken = [this] {
            // Each refresh gives a new value, fresh-1 and then fresh-2, so the token of a connect
            // shows which refresh it came after.
            token = u"fresh-%1"_s.arg(++refreshes);
            return core::Future<std::optional<QString>>::ready(token);
        };
        gateway.deviceId = [] { return std::optional<QString>(u"device-1"_s); };
        gateway.address = address;
        lifecycle = std::make_unique<ChatConnectionLifecycleCoordinator>(
            gateway,
            ChatConnectionLifecycleCoordinator::Parts{
                .state = port,
                .history = *history,
                .cursors = cursors,
                .store = store,
                .runtime = runtime,
                .events = events,
                .scheduler = scheduler,
                .loadConversations = [this] { return loadList(); },
                .reloadHistory =
                    [this](const QString &c) {
                        reloads.append(c);
                        return core::Future<OlderHistoryLoadResult>::ready(OlderHistoryLoadResult::failed());
                    },
                .conversationIdentified =
                    [this](const QString &local, const QString &server) {
                        identified.append(local + u'>' + server);
                    },
            });
    }
    ~Reconnecting()
    {
        // Unbound first, so the state change caused by this disconnect does not reach the
        // lifecycle as a lost connection.
        lifecycle->unbind();
        socket.disconnect();
    }

    // The first attempt, then one reconnect tick after another for the given time.
    void runFor(int ms)
    {
        // The time is rounded up to whole intervals: at 2000 ms per interval, runFor(5000) ticks
        // at elapsed 0, 2000 and 4000, which moves the clock by 6000 ms. A failed assertion leaves
        // this function but not the calling test.
        for (int elapsed = 0; elapsed < ms;
             elapsed += ChatConnectionLifecycleCoordinator::reconnectIntervalMs) {
            scheduler.advance(ChatConnectionLifecycleCoordinator::reconnectIntervalMs);
            ASSERT_TRUE(osvara::test::waitFor([&] { return !lifecycle->isConnectAttemptRunning(); }, 10000));
        }
    }
    void start()
    {
        // Bound before connecting, so the lifecycle hears the state changes of the first attempt.
        lifecycle->bind();
        osvara::test::await(lifecycle->connectIfPossible(), 10000);
    }

    QString token = u"first"_s;
    int refreshes = 0;
    QStringList reloads;    // the forced history reloads, by conversation
    QStringList identified; // "local>server" for every local id seen to be a server conversation
    // Looked up at the time of the call, so a test may replace it after construction.
    std::function<core::Future<core::Done>()> loadList = [] { return core::Future<core::Done>::ready({}); };
    osvara::test::FakeScheduler scheduler;
    osvara::test::StateHolder port;
    ChatState &state = port.state;
    ChatSessionCollections collections;
    ChatSessionStateStore store{collections, port, scheduler};
    ChatRuntimeStateCoordinator runtime{store, scheduler};
    ChatTimelineEventHandler events{scheduler, runtime};
    session::ClientSocketService socket{std::chrono::milliseconds(5000)};
    ChatCursorAckManager cursors{[this] { return state.isConnected(); }, gatewayRequestThrough(&socket),
                                 scheduler, core::KeyValueAccess::app()};
    // Declared last because these two hold references to the members above and must be destroyed
    // before them.
    std::unique_ptr<ChatConnectionCoordinator> history;
    std::unique_ptr<ChatConnectionLifecycleCoordinator> lifecycle;
};

} // namespace osvara::chat::test
