#pragma once
// ChatFixtureDemo: the chat page over a fixed state read from JSON, on a fixed clock and with
// reduced motion, for pictures of the chat views. The state file holds "conversationId",
// "turnActive", "loadingMessages", "userName", "balanceCredits", "nowMs", "rows" (chat rows in
// the backend's form) and optionally "openDialog" ("ask": the ask dialog of the pinned request is
// open). Its controller answers nothing.
#include "core/async/scheduler.h"
#include "feature/chat/controller/chat_controller_base.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace osvara::demo {

class DemoChatController;

class ChatFixtureDemo {
public:
    // The state of a fixture file's text; an error text when it does not read.
    static std::optional<QString> read(const QByteArray &json, chat::ChatUiState &state, QString &userName,
                                       qint64 &balanceCredits, qint64 &nowMs, bool *opensAsk = nullptr);
    // Opens the ask dialog of the chat page shown; false when the page has none.
    static bool openAskDialog(QObject *page);

    // A controller showing the state, its clock fixed at nowMs.
    ChatFixtureDemo(chat::ChatUiState state, const QString &userName, qint64 balanceCredits, qint64 nowMs);
    ~ChatFixtureDemo();

    chat::ChatControllerBase *controller();

private:
    class FixedClock;
    class Profile;
    std::unique_ptr<FixedClock> _clock;
    std::shared_ptr<Profile> _profile;
    std::unique_ptr<DemoChatController> _controller;
};

} // namespace osvara::demo
