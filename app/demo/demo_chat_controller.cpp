/*
 * Wires the base controller's composer and history to inert ports, so the chat page runs on states
 * that a demo pushes in. The constructor creates the ports, passes raw pointers to them through
 * Ports and has the base class build its parts; the destructor undoes this in reverse. In between,
 * show() updates what the composer's chat port answers, hands the state to the base class and then
 * notifies the composer. Requests for older messages take a separate path, through the callback
 * set with setOlderHistory().
 */
#include "demo/demo_chat_controller.h"

#include "feature/chat/controller/composer/chat_composer_controller.h"
#include "feature/chat/controller/composer/composer_ports.h"
#include "feature/chat/controller/dictation/audio_recorder.h"
#include "feature/chat/controller/history/conversation_history_port.h"
#include "feature/chat/view/image_gallery_opener.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace osvara::demo {

// The composer shows the open conversation and sends nothing.
class DemoChatController::StillChat final : public chat::ComposerChat {
public:
    // Empty means a new conversation: conversationId() then gives nullopt and isNewConversation()
    // true, so the two answers can't disagree. show() writes this field and the next one.
    QString open;
    bool processing = false;
    std::optional<QString> conversationId() const override
    {
        return open.isEmpty() ? std::nullopt : std::optional<QString>(open);
    }
    bool isAgentProcessing() const override { return processing; }
    bool isNewConversation() const override { return open.isEmpty(); }
    QString createConversationId() override { return u"chat-demo"_s; }
    void optimisticUpsertConversation(const QString &, const QString &) override {}
    core::Future<chat::SendMessageResult> sendMessage(const QString &, const QString &,
                                                      const core::JsonObject &, const QStringList &,
                                                      const QList<chat::ChatAttachmentPayloadDto> &) override
    {
        return core::Future<chat::SendMessageResult>::ready(chat::SendMessageResult{});
    }
    void removeConversationById(const QString &) override {}
    void remapConversationListId(const QString &, const QString &) override {}
    void loadConversations() override {}
    core::Future<bool> stopAgent() override { return core::Future<bool>::ready(false); }
};

class DemoChatController::NoUploads final : public chat::ComposerUploader {
public:
    core::Future<Result> upload(const QString &, std::shared_ptr<core::CancelToken>,
                                chat::ChatUploadService::Progress, chat::ChatUploadService::StateReport,
                                const std::optional<QString> &) override
    {
        return core::Future<Result>();
    }
    core::Future<chat::ChatUploadConstraintsDto> constraints() override
    {
        return core::Future<chat::ChatUploadConstraintsDto>::ready(chat::ChatUploadConstraintsDto{});
    }
};

// The history opens, renames and moves nothing.
class DemoChatController::StillHistory final : public chat::ConversationHistoryPort {
public:
    core::Future<core::Done> refreshConversations() override { return core::Future<core::Done>::ready({}); }
    void loadMoreConversations() override {}
    void openConversation(const QString &) override {}
    void startNewWork() override {}
    QString createConversationInFolder(const QString &) override { return {}; }
    core::Future<bool> renameConversation(const QString &, const QString &) override { return refused(); }
    core::Future<bool> moveConversationToFolder(const QString &, const std::optional<QString> &) override
    {
        return refused();
    }
    core::Future<bool> deleteConversation(const QString &) override { return refused(); }
    core::Future<bool> createConversationFolder(const QString &) override { return refused(); }
    core::Future<bool> renameConversationFolder(const QString &, const QString &) override
    {
        return refused();
    }
    core::Future<bool> deleteConversationFolder(const QString &) override { return refused(); }

private:
    // Shared answer for renaming, moving and deleting, and for creating a folder: a future already
    // completed with false, so the caller gets its refusal without waiting.
    static core::Future<bool> refused() { return core::Future<bool>::ready(false); }
};

// Dictation finds no encoder and records nothing.
class DemoChatController::NoMicrophone final : public chat::AudioRecorder {
public:
    bool isEncoderSupported() const override { return false; }
    core::Expected<core::Done, QString> start(const QString &) override
    {
        // Fails even though isEncoderSupported() already says no, so a caller that skips that
        // check gets an error and not a recording.
        return core::unexpected(u"The demo has no microphone."_s);
    }
    core::Future<StopResult> stop() override
    {
        return core::Future<StopResult>::ready(StopResult(std::optional<QString>()));
    }
    void cancel() override {}
};

// The ports are built in the initializer list, so the pointers taken from them in the body are
// already valid.
DemoChatController::DemoChatController(core::Scheduler &scheduler, bool reducedMotion)
    : _composerChat(std::make_unique<StillChat>()), _uploads(std::make_unique<NoUploads>()),
      _history(std::make_unique<StillHistory>()), _microphone(std::make_unique<NoMicrophone>()),
      _permission(std::make_unique<chat::GrantedMicrophonePermission>())
{
    // Carries borrowed pointers: this object keeps ownership through its unique_ptr members, and
    // the scheduler belongs to the caller.
    Ports p;
    chat::ChatComposerController::Services &s = p.composer;
    s.chat = _composerChat.get();
    s.uploader = _uploads.get();
    s.scheduler = &scheduler;
    s.recorder = _microphone.get();
    s.permission = _permission.get();
    s.privacyNoticeSeen = [] { return true; };
    s.showError = [](const QString &message) { std::fprintf(stderr, "%s\n", qPrintable(message)); };
    p.history.port = _history.get();
    // The demo's folders open and close in memory, never in the app's storage.
    p.history.storage = {[](const QString &) { return std::optional<QString>(); },
                         [](const QString &, const QString &) {}};
    p.history.scheduler = &scheduler;
    p.history.reducedMotion = reducedMotion;
    p.interactiveReducedMotion = reducedMotion;
    // Its images open the gallery, which saves and shares nothing.
    p.imagePreview.open = chat::openImageGallery;
    // Comes last because p is moved from here; a port or callback set on it afterwards would not
    // reach the parts.
    buildParts(std::move(p));
}

DemoChatController::~DemoChatController()
{
    // The port members are destroyed after this body but before the base class, so parts left to
    // the base destructor would outlive the ports they point to.
    releaseParts();
}

core::Future<chat::OlderHistoryLoadResult> DemoChatController::loadOlderHistory(int limit)
{
    // Without a callback the base class answers. canLoadOlderHistory() tests its own callback, so
    // the two need to be set together.
    if (!_older.load)
        return ChatControllerBase::loadOlderHistory(limit);
    return _older.load(limit);
}

void DemoChatController::show(chat::ChatUiState state)
{
    // Copied first, since the move below may leave state empty, and the composer must find the new
    // values in its port once it is notified. An open conversation with busy true makes the port
    // answer its id, processing, and not new.
    _composerChat->open = state.conversationId;
    _composerChat->processing = state.busy;
    setUiState(std::move(state));
    // As the app's controller does on every change of its state.
    composer()->chatChanged();
}

} // namespace osvara::demo
