#pragma once
// ChatControllerBase: what the chat views see of the chat. It holds the published ChatUiState and
// the list models fed from it, and offers the page's actions. It builds the composer, the history
// and the interactive requests over the ports a derived controller gives it. The application's
// ChatController and the tests' fake derive from it; pages take one as a required property.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/exception/qent_app_exception.h"
#include "feature/chat/controller/attachment/message_image_preview.h"
#include "feature/chat/controller/chat_approval_list_model.h"
#include "feature/chat/controller/chat_conversation_list_model.h"
#include "feature/chat/controller/chat_render_item_model.h"
#include "feature/chat/controller/chat_ui_state.h"
#include "feature/chat/controller/composer/chat_composer_controller.h"
#include "feature/chat/controller/history/conversation_history_controller.h"
#include "feature/chat/controller/interactive_input/interactive_input_controller.h"
#include "feature/chat/controller/interactive_input/interactive_input_services.h"
#include "feature/chat/controller/page/chat_page_controller.h"
#include "feature/chat/runtime/older_history_load_result.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::chat {

class ChatControllerBase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the user scope")
    Q_PROPERTY(osvara::chat::ChatUiState state READ viewState NOTIFY viewStateChanged FINAL)
    Q_PROPERTY(osvara::chat::ChatConversationListModel *conversations READ conversationList CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ChatApprovalListModel *approvals READ approvalList CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ChatComposerController *composer READ composer CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ChatRenderItemModel *items READ items CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ChatPageController *page READ page CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ConversationHistoryController *history READ history CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::InteractiveInputController *interactive READ interactive CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::MessageImagePreview *imagePreview READ imagePreview CONSTANT FINAL)
public:
    explicit ChatControllerBase(QObject *parent = nullptr);
    ~ChatControllerBase() override;

    const ChatUiState &uiState() const { return _uiState; }
    // The state QML reads: its flags and texts; the lists reach the page through the models.
    const ChatUiState &viewState() const { return _viewState; }
    ChatConversationListModel *conversationList() { return &_conversations; }
    ChatApprovalListModel *approvalList() { return &_approvals; }
    // The composer of the open chat.
    ChatComposerController *composer() const { return _composer.get(); }
    // The timeline as render items, and the page's own behaviour over this chat.
    ChatRenderItemModel *items() { return &_items; }
    ChatPageController *page() { return &_page; }
    // The history of the user's work.
    ConversationHistoryController *history() const { return _history.get(); }
    // The interactive requests of the open conversation, fed the transcript on every change.
    InteractiveInputController *interactive() const { return _interactive.get(); }
    // The full-screen preview of the chat's images, over the actions the derived controller gave.
    MessageImagePreview *imagePreview() const { return _imagePreview.get(); }

    // What the page runs: the conversation list, the open conversation's first page (forced
    // refresh), its older pages and whether there are more, and the recovery of low-credit
    // failures once the balance is known. The defaults do nothing.
    virtual core::Future<core::Done> loadConversationList();
    virtual core::Future<OlderHistoryLoadResult> loadHistory(const QString &conversationId);
    virtual core::Future<OlderHistoryLoadResult> loadOlderHistory(int limit);
    virtual bool canLoadOlderHistory() const { return false; }
    virtual void resolveRecoveredLowCreditFailures(qint64 balanceCredits);
    // An approval's decision ("allow-once", "allow-always", "deny"); true once it went through.
    virtual core::Future<bool> resolveApproval(const QString &approvalId, const QString &decision);
    // An expired approval leaves the state.
    virtual void dismissPendingApproval(const QString &approvalId, const QString &conversationId);
    // Deletes one of the user's messages: true when the server deleted it, false when it refused
    // or the id is blank, an error when the request failed on the way.
    virtual core::Future<core::Expected<bool, core::QentAppException>>
    deleteSingleMessage(const ChatMessage &message);

    // The page appeared: the conversation list loads (the stored one at once, the server's after).
    Q_INVOKABLE virtual void viewOpened() = 0;
    Q_INVOKABLE virtual void newConversation() = 0;
    Q_INVOKABLE virtual void openConversation(const QString &conversationId) = 0;
    // The next page of the conversation list; nothing while a load runs or after the last page.
    Q_INVOKABLE virtual void requestMoreConversations() = 0;
    Q_INVOKABLE virtual void saveAttachment(const QString &locator, const QString &fileName) = 0;

signals:
    void uiStateChanged();
    // The flags or texts changed: a streamed revision that changes only the lists re-evaluates no
    // binding of the page.
    void viewStateChanged();

protected:
    // What the parts run on; everything a pointer names outlives the parts.
    struct Ports {
        ChatComposerController::Services composer;
        // The history's port and platform; without its own way to close the sidebar it clears
        // the composer's workspace flag.
        ConversationHistoryController::Services history;
        // The interactive cards answer and upload through the composer's chat and uploader, with
        // its clock, haptics and error toasts; this stills their motion.
        bool interactiveReducedMotion = false;
        // How the image preview opens, saves and shares.
        MessageImagePreview::Actions imagePreview;
    };

    // Builds the composer, the history, the interactive requests and the image preview. A derived controller
    // calls it once in its constructor, and releaseParts() in its destructor before its ports go.
    void buildParts(Ports ports);
    void releaseParts();
    // Equal to the current state: nothing. Else the models follow the lists that changed (lists
    // shared with the current state are skipped), the state is replaced, and uiStateChanged is
    // emitted once.
    void setUiState(ChatUiState next);

private:
    ChatUiState _uiState;
    ChatUiState _viewState;
    ChatConversationListModel _conversations;
    ChatApprovalListModel _approvals;
    std::unique_ptr<ChatComposerController> _composer;
    std::unique_ptr<ConversationHistoryController> _history;
    std::unique_ptr<InteractiveInputController> _interactive;
    std::unique_ptr<MessageImagePreview> _imagePreview;
    ChatRenderItemModel _items;
    ChatPageController _page{*this, _items};
};

} // namespace osvara::chat
