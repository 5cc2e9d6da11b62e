#pragma once
// ChatComposerController: the composer's rules. It holds the field's text and caret as the view
// reports them, the send and stop sequence, the keys, the typing emphasis, the reply banner, the
// drafts and focus requests of the workspace slots, the quick actions and lessons, and the
// composer's dictation; its attachments and its agents are two parts it owns
// (ComposerAttachments, ComposerAgents). The view binds to its ComposerState and calls its
// actions. Built by the chat controller base over its ports; UI thread only.
#include "core/async/scheduler.h"
#include "core/education/product_education.h"
#include "core/platform/qent_haptics_feedback.h"
#include "feature/chat/controller/composer/composer_agents.h"
#include "feature/chat/controller/composer/composer_attachment_model.h"
#include "feature/chat/controller/composer/composer_attachments.h"
#include "feature/chat/controller/composer/composer_ports.h"
#include "feature/chat/controller/composer/composer_state.h"
#include "feature/chat/controller/composer_mini_app/composer_mini_app_controller.h"
#include "feature/chat/controller/composer_mini_app/mention_chip_source.h"
#include "feature/chat/controller/dictation/dictation_controller.h"
#include "feature/chat/controller/model_strength/model_strength_controller.h"
#include "feature/chat/model/selected_mini_app.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::chat {

class ScheduledReplyContextProvider;
class WorkspaceSlots;

class ChatComposerController : public QObject, public MentionChipSource, private ComposerField {
    Q_OBJECT
    Q_INTERFACES(osvara::chat::MentionChipSource)
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
    Q_PROPERTY(osvara::chat::ComposerState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::chat::ComposerAttachmentModel *attachments READ attachments CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ComposerMiniAppController *mentions READ mentions CONSTANT FINAL)
    Q_PROPERTY(osvara::chat::ModelStrengthController *modelStrength READ modelStrength CONSTANT FINAL)
public:
    // Everything but the chat and the uploader is the platform's; all pointers outlive the composer.
    struct Services {
        ComposerChat *chat = nullptr;
        ComposerUploader *uploader = nullptr;
        ComposerClipboard *clipboard = nullptr;
        WorkspaceSlots *workspace = nullptr;
        ScheduledReplyContextProvider *replyContext = nullptr;
        core::Scheduler *scheduler = nullptr;
        core::QentHapticsFeedback *haptics = nullptr;
        AudioRecorder *recorder = nullptr;
        MicrophonePermission *permission = nullptr;
        DictationController::Transcribe transcribe;
        std::function<void(const QString &message)> showError;
        // A retryable upload failure for the error reporter; absent without one.
        std::function<void(const ChatUploadException &failure)> reportUploadFailure;
        // The "dictation_privacy_notice_seen" preference.
        std::function<bool()> privacyNoticeSeen;
        std::function<void()> markPrivacyNoticeSeen;
        // Where microphone access is set: the desktop's sound settings, or a hint that names them.
        std::function<void()> openMicrophoneSettings;
        // Told of every file attached, so that the timeline may preview it from disk.
        std::function<void(const QString &path)> allowPreview;
        // The system's temporary folder unless a test gives its own.
        std::function<QString()> temporaryDirectory;
        // Copies a dropped file; runs on a worker thread, so it must reach nothing of the
        // composer. QFile::copy unless a test gives its own.
        std::function<bool(const QString &from, const QString &to)> copyFile;
        // The application's agent mentions; null: the field takes no agents.
        ComposerMiniAppController *mentions = nullptr;
        // The application's model strength, shown in the chat page's header; null: none.
        ModelStrengthController *modelStrength = nullptr;
        // A notice toast with its title.
        std::function<void(const QString &title, const QString &message)> showHint;
        // Opens an agent's detail page ("/service-detail"): the page's closing, none when it did not open.
        std::function<std::optional<core::Future<core::Done>>(const QString &packId)> openAgentDetail;
        // Switches the shell to the agent store.
        std::function<void()> browseAgents;
        // Opens the scheduled tasks ("/scheduled-tasks").
        std::function<void()> openScheduledTasks;
        // The application's lessons, told of the composer's steps; null: none.
        core::ProductEducation *education = nullptr;
    };

    explicit ChatComposerController(Services services, QObject *parent = nullptr);
    ~ChatComposerController() override;

    const ComposerState &state() const { return _state; }
    ComposerAttachmentModel *attachments() { return &_attachments; }
    ComposerMiniAppController *mentions() const { return _agents.mentions(); }
    ModelStrengthController *modelStrength() const { return _services.modelStrength; }
    const MiniAppTextEditingController &tokens() const { return _agents.tokens(); }
    // The field's text with its agent tokens.
    const QString &rawText() const override { return _text; }
    const QList<PendingComposerAttachment> &pending() const { return _files.pending(); }
    bool isUploadingAttachments() const { return _files.isUploading(); }
    bool hasUnreadyAttachments() const { return _files.hasUnready(); }
    DictationController &dictation() { return *_dictation; }
    // The two parts: the pending attachments with their uploads, and the agent glue.
    ComposerAttachments &attachmentWork() { return _files; }
    ComposerAgents &agents() { return _agents; }

    // The field changed: its text and selection (a caret is an empty selection).
    Q_INVOKABLE void edit(const QString &text, int selectionStart, int selectionEnd);
    Q_INVOKABLE void setFocused(bool focused);
    // A key press of the focused field; true when the composer took it.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat);
    Q_INVOKABLE void send();
    Q_INVOKABLE void stop();
    // The action button's press: a light tick, then what its enabled face names (stop, send, dictate).
    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void setDragging(bool dragging);
    // Files dropped on the composer: checked, copied to a private folder and attached.
    Q_INVOKABLE void drop(const QList<QUrl> &items);
    // Files chosen in a file dialog.
    Q_INVOKABLE void attachFiles(const QList<QUrl> &files);
    Q_INVOKABLE void removeAttachment(const QString &path);
    Q_INVOKABLE void retryAttachment(const QString &path);
    Q_INVOKABLE void dismissReply();
    Q_INVOKABLE void startDictation();
    Q_INVOKABLE void answerPrivacyNotice(bool proceed);
    Q_INVOKABLE void finishDictation();
    Q_INVOKABLE void sendDictation();
    Q_INVOKABLE void retryDictation();
    Q_INVOKABLE void cancelDictation();
    Q_INVOKABLE void openMicrophoneSettings();
    // A press of any of the composer's buttons: a light tick, enabled or not.
    Q_INVOKABLE void tap();
    // The picker's actions on an agent of the catalog, and the picker's "Browse all Agents".
    Q_INVOKABLE void selectAgent(const QString &packId);
    Q_INVOKABLE void enableAgent(const QString &packId);
    Q_INVOKABLE void viewAgent(const QString &packId);
    Q_INVOKABLE void browseAgents();
    // An agent chosen in the quick actions: its token at the end unless the text holds it.
    Q_INVOKABLE void appendAgent(const QString &packId);
    // The add button: the popover placed over a window from the button's top-left corner.
    Q_INVOKABLE void openQuickActions(double windowWidth, double windowHeight, double anchorX, double anchorY,
                                      bool anchored);
    Q_INVOKABLE void closeQuickActions();
    Q_INVOKABLE void openScheduledTasks();
    // The lesson tip's dismiss button: the lesson closes.
    Q_INVOKABLE void closeLesson();
    // The agent a token character stands for (its name and logo; empty for no token).
    Q_INVOKABLE QString mentionName(int codePoint) const override;
    Q_INVOKABLE QString mentionLogo(int codePoint) const override;
    // A slice of the field's text as it is sent: every token as "@" and the agent id.
    Q_INVOKABLE QString plainTextOf(const QString &raw) const override;
    // The waveform's bars: exactly `count` of the levels, padded with zeros in front.
    Q_INVOKABLE QList<double> visibleLevels(const QList<double> &levels, int count) const;

    // Local paths to attach, checked against the composer's limits; the uploads start at once.
    void attachPaths(const QStringList &paths);
    // The agents chosen for the next message, in selection order.
    void setSelectedMiniApps(const QList<SelectedMiniApp> &agents);
    const QList<SelectedMiniApp> &selectedMiniApps() const { return _agents.selected(); }
    // The chat's state changed (the action button follows the assistant's work).
    void chatChanged();
    // Cancels the uploads and the dictation; nothing is published afterwards.
    void dispose();

signals:
    void stateChanged();
    // The composer replaced the field's text; the view shows it with the caret there.
    void textReplaced(const QString &text, int caret);
    // The field should take (true) or give up (false) the keyboard focus.
    void focusRequested(bool focus);

private:
    struct SendOptions {
        bool preserveComposer = false;
        std::optional<QString> textOverride;
    };
    static ComposerAttachments::Services attachmentServices(const Services &services);
    static ComposerAgents::Services agentServices(const Services &services);
    void sendMessage(const SendOptions &options);
    void publish();
    void replaceText(const QString &text, int caret) override;
    void requestFocus() override { emit focusRequested(true); }
    void insertTranscript(const QString &transcript);
    void applyFirstWorkDraft();
    // The text or caret changed: the selection follows the tokens, the picker the caret.
    void textChanged();
    void afterFrame(std::function<void()> run);
    // The popover went away by any way: the lessons hear of it once.
    void endQuickActions();
    void setLessonTip(ComposerState &next) const;
    void showError(const QString &message) const;
    QString temporaryDirectory() const;

    Services _services;
    ComposerState _state;
    ComposerAttachmentModel _attachments;
    ComposerAttachments _files;
    ComposerAgents _agents;
    std::unique_ptr<DictationController> _dictation;
    QString _text;
    int _selectionStart = 0;
    int _selectionEnd = 0;
    bool _focused = false;
    bool _typing = false;
    core::Scheduler::TimerId _typingTimer = 0;
    bool _sending = false;
    bool _stopping = false;
    bool _dragging = false;
    bool _privacyNoticeOpen = false;
    int _dictationOffset = 0;
    bool _quickActionsOpen = false;
    bool _disposed = false;
};

} // namespace osvara::chat
