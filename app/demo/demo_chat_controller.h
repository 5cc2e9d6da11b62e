#pragma once
// DemoChatController: a chat controller for the demos. It shows the states it is given and answers
// nothing: its composer shows the open conversation, sends nothing, uploads nothing and has no
// microphone to dictate with; its history changes nothing; its image preview saves nothing. Older
// pages of the open conversation come from the demo that sets them, or there are none.
#include "core/async/scheduler.h"
#include "feature/chat/controller/chat_controller_base.h"

#include <functional>
#include <memory>

namespace osvara::chat {
class MicrophonePermission;
} // namespace osvara::chat

namespace osvara::demo {

class DemoChatController final : public chat::ChatControllerBase {
public:
    // The scheduler outlives the controller; reducedMotion stills the interactive cards' motion.
    DemoChatController(core::Scheduler &scheduler, bool reducedMotion);
    ~DemoChatController() override;

    void show(chat::ChatUiState state);

    struct OlderHistory {
        std::function<core::Future<chat::OlderHistoryLoadResult>(int limit)> load;
        std::function<bool()> canLoad;
    };
    void setOlderHistory(OlderHistory older) { _older = std::move(older); }
    core::Future<chat::OlderHistoryLoadResult> loadOlderHistory(int limit) override;
    bool canLoadOlderHistory() const override { return _older.canLoad && _older.canLoad(); }

    void viewOpened() override {}
    void newConversation() override {}
    void openConversation(const QString &) override {}
    void requestMoreConversations() override {}
    void saveAttachment(const QString &, const QString &) override {}

private:
    class StillChat;
    class NoUploads;
    class StillHistory;
    class NoMicrophone;
    std::unique_ptr<StillChat> _composerChat;
    std::unique_ptr<NoUploads> _uploads;
    std::unique_ptr<StillHistory> _history;
    std::unique_ptr<NoMicrophone> _microphone;
    std::unique_ptr<chat::MicrophonePermission> _permission;
    OlderHistory _older;
};

} // namespace osvara::demo
