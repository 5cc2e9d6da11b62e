/*
 * Runs the message composer: it holds the raw text and the selection, and turns input into sends,
 * stops, dictation and agent choices. Input changes private fields and then calls publish, which
 * derives a new ComposerState and signals only when it differs from the last. Attachments, agents
 * and dictation live in helper objects whose change signals lead back to publish. The raw text can
 * hold characters that stand for agents, and plainTextOf gives the form that is sent. Results of
 * asynchronous work are dropped once the composer is disposed.
 */
#include "feature/chat/controller/composer/chat_composer_controller.h"

#include "feature/chat/controller/composer/composer_rules.h"
#include "feature/chat/controller/composer_mini_app/mention_rules.h"
#include "feature/chat/controller/dictation/dictation_text.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"

#include <QDir>
#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace rules = composer_rules;

namespace {

// The switch has no default, so a compiler can warn when a phase is added; the last return covers
// a value outside the enum.
ComposerDictation::Value dictationShown(DictationPhase phase)
{
    switch (phase) {
    case DictationPhase::idle:
        return ComposerDictation::Idle;
    case DictationPhase::requestingPermission:
        return ComposerDictation::RequestingPermission;
    case DictationPhase::recording:
        return ComposerDictation::Recording;
    case DictationPhase::transcribing:
        return ComposerDictation::Transcribing;
    case DictationPhase::error:
        return ComposerDictation::Error;
    }
    return ComposerDictation::Idle;
}

// Whole seconds, limited to 0 to 180, as minutes and seconds: 65900 ms is cut to 65 seconds and
// gives 01:05, and a longer recording stays at 03:00.
QString elapsedText(std::chrono::milliseconds elapsed)
{
    const qint64 seconds = std::clamp<qint64>(elapsed.count() / 1000, 0, 180);
    return u"%1:%2"_s.arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace

// The initialisers read _services and not the moved-from parameter, so _services has to be
// declared before _files and _agents.
ChatComposerController::ChatComposerController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _attachments(this),
      _files(attachmentServices(_services)), _agents(*this, agentServices(_services))
{
    DictationController::Services d;
    d.recorder = _services.recorder;
    d.permission = _services.permission;
    d.transcribe = _services.transcribe;
    d.scheduler = _services.scheduler;
    d.temporaryDirectory = [this] { return temporaryDirectory(); };
    _dictation = std::make_unique<DictationController>(d);
    connect(_dictation.get(), &DictationController::stateChanged, this, &ChatComposerController::publish);
    // The three-minute limit's transcript goes in at the caret, as after a manual stop.
    connect(_dictation.get(), &DictationController::limitTranscribed, this,
            &ChatComposerController::insertTranscript);
    connect(&_files, &ComposerAttachments::changed, this, &ChatComposerController::publish);
    connect(&_agents, &ComposerAgents::changed, this, &ChatComposerController::publish);

    // These filters serve until the uploader's constraints arrive, and stay if those name no
    // extensions.
    _state.fileFilters = rules::fileDialogFilters(rules::allowedExtensions());
    _state.mediaFilters = rules::mediaDialogFilters();
    _state.imageFilters = rules::imageDialogFilters();
    QPointer<ChatComposerController> self(this);
    _services.uploader->constraints().onFinished(this, [self](const ChatUploadConstraintsDto &c) {
        if (self && !self->_disposed && !c.allowedExtensions.isEmpty()) {
            // The filters are kept only in _state. publish starts from _state and would find no
            // difference, so the signal is sent here directly.
            ComposerState next = self->_state;
            next.fileFilters = rules::fileDialogFilters(c.allowedExtensions);
            self->_state = next;
            emit self->stateChanged();
        }
    });

    if (_services.workspace) {
        connect(_services.workspace, &WorkspaceSlots::workComposerFocusRequestChanged, this,
                [this] { afterFrame([this] { emit focusRequested(true); }); });
        connect(_services.workspace, &WorkspaceSlots::desktopFirstWorkDraftChanged, this,
                &ChatComposerController::applyFirstWorkDraft);
        // A draft set before this composer existed sends no change signal, so it is looked for
        // once here.
        applyFirstWorkDraft();
        _agents.bindDrafts();
    }
    if (_services.education)
        connect(_services.education, &core::ProductEducation::changed, this,
                &ChatComposerController::publish);
    if (_services.replyContext) {
        // The last context is held in shared storage because the handler outlives the constructor.
        // Focus is asked for only when a different context arrives; one that is cleared or
        // repeated just publishes, and one already present at the start does not count as new.
        auto previous =
            std::make_shared<std::optional<ScheduledReplyContext>>(_services.replyContext->context());
        connect(_services.replyContext, &ScheduledReplyContextProvider::changed, this, [this, previous] {
            const auto current = _services.replyContext->context();
            if (current && current != *previous)
                afterFrame([this] { emit focusRequested(true); });
            *previous = current;
            publish();
        });
    }
    publish();
}

ChatComposerController::~ChatComposerController()
{
    dispose();
}

// Called from the constructor's initialisers, so it reads its argument and touches no members.
ComposerAttachments::Services ChatComposerController::attachmentServices(const Services &services)
{
    ComposerAttachments::Services a;
    a.uploader = services.uploader;
    a.clipboard = services.clipboard;
    a.showError = services.showError;
    a.reportUploadFailure = services.reportUploadFailure;
    a.allowPreview = services.allowPreview;
    a.temporaryDirectory = services.temporaryDirectory;
    a.copyFile = services.copyFile;
    return a;
}

ComposerAgents::Services ChatComposerController::agentServices(const Services &services)
{
    ComposerAgents::Services a;
    a.mentions = services.mentions;
    a.workspace = services.workspace;
    a.scheduler = services.scheduler;
    a.education = services.education;
    a.showError = services.showError;
    a.showHint = services.showHint;
    a.openAgentDetail = services.openAgentDetail;
    return a;
}

// A second call does nothing, so an explicit dispose can be followed by the one in the destructor.
// The flag is set after the helpers are disposed, so a signal they emit meanwhile still reaches
// publish.
void ChatComposerController::dispose()
{
    if (_disposed)
        return;
    if (_typingTimer)
        _services.scheduler->cancel(_typingTimer);
    _typingTimer = 0;
    _files.dispose();
    _dictation->dispose();
    _agents.dispose();
    _disposed = true;
}

void ChatComposerController::showError(const QString &message) const
{
    if (_services.showError)
        _services.showError(message);
}

QString ChatComposerController::temporaryDirectory() const
{
    return _services.temporaryDirectory ? _services.temporaryDirectory() : QDir::tempPath();
}

// The zero delay runs the function from the event loop once the current call has returned, so a
// focus request follows the change that caused it. It is dropped if the composer is gone or
// disposed by then, which is why callers may capture this.
void ChatComposerController::afterFrame(std::function<void()> run)
{
    QPointer<ChatComposerController> self(this);
    _services.scheduler->start(0, [self, run = std::move(run)] {
        if (self && !self->_disposed)
            run();
    });
}

// Derives the shown state afresh, so it can follow any change, even one that turns out to make no
// difference. Starting from a copy of _state keeps the fields that are set elsewhere: the file
// filters and the popover's placement.
void ChatComposerController::publish()
{
    if (_disposed)
        return;
    ComposerState next = _state;
    const QList<SelectedMiniApp> &selected = _agents.selected();
    next.text = _agents.tokens().plainTextOf(_text);
    // The hint names the first agent even when several are selected.
    next.hintText = selected.isEmpty() ? u"Ask anything, or type @ for an agent"_s
                                       : u"Ask "_s + selected.first().name + u"..."_s;
    rules::ActionInputs in;
    // Spaces alone are no content, while an attachment without text is.
    in.hasContent = !next.text.trimmed().isEmpty() || !_files.pending().isEmpty();
    in.uploading = isUploadingAttachments();
    in.unready = hasUnreadyAttachments();
    in.processing = _services.chat->isAgentProcessing();
    in.sending = _sending;
    in.stopping = _stopping;
    const ComposerAction::Value action = rules::actionFor(in);
    next.action = action;
    next.actionLabel = rules::actionLabel(action);
    // SendDisabled and Stopping are shown but cannot be used; primaryAction relies on this flag to
    // ignore a tap on them.
    next.actionEnabled =
        action == ComposerAction::Send || action == ComposerAction::Stop || action == ComposerAction::Speak;
    next.actionBusy =
        action == ComposerAction::Stopping || (action == ComposerAction::SendDisabled && in.uploading);
    next.focused = _focused;
    next.typing = _typing;
    next.dragging = _dragging;
    const auto reply = _services.replyContext ? _services.replyContext->context() : std::nullopt;
    next.replying = reply.has_value();
    next.replyTaskName = reply ? reply->taskName : QString();
    const DictationState &d = _dictation->state();
    next.dictationPhase = dictationShown(d.phase);
    // Time and levels belong to a live recording. In other phases they go back to 00:00 and an
    // empty list, so nothing of the last recording lingers.
    const bool live = d.phase == DictationPhase::recording || d.phase == DictationPhase::transcribing;
    next.dictationElapsed = elapsedText(live ? d.elapsed : std::chrono::milliseconds(0));
    next.dictationLevels = live ? d.levels : QList<double>();
    next.dictationMessage = d.phase == DictationPhase::error
                                ? d.message.value_or(u"Voice dictation is unavailable."_s)
                                : QString();
    // When both are possible, opening the settings goes before a retry; an error that allows
    // neither offers no action.
    next.dictationAction = d.phase != DictationPhase::error ? DictationErrorAction::None
                           : d.canOpenSettings              ? DictationErrorAction::Settings
                           : d.canRetry                     ? DictationErrorAction::Retry
                                                            : DictationErrorAction::None;
    next.privacyNoticeOpen = _privacyNoticeOpen;
    next.quickActionsOpen = _quickActionsOpen;
    setLessonTip(next);
    // The attachment rows have their own model, so they are set before the comparison; a change in
    // them alone needs no stateChanged.
    _attachments.setRows(_files.pending());
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void ChatComposerController::chatChanged()
{
    publish();
}

// For changes that do not start in the field; textReplaced tells the field to follow. _text and
// the caret are stored first, so when the field reports the same values back, edit finds nothing
// new and stops. The caret is kept within the text.
void ChatComposerController::replaceText(const QString &text, int caret)
{
    _text = text;
    _selectionStart = _selectionEnd = std::clamp(caret, 0, int(text.size()));
    emit textReplaced(_text, _selectionStart);
    textChanged();
    publish();
}

void ChatComposerController::textChanged()
{
    _agents.textChanged(_text, _selectionStart);
}

// Takes over what the field reports. A moved caret counts as a change even with the same text,
// because the agents are told the caret position along with the text.
void ChatComposerController::edit(const QString &text, int selectionStart, int selectionEnd)
{
    if (_disposed || (text == _text && selectionStart == _selectionStart && selectionEnd == _selectionEnd))
        return;
    _text = text;
    _selectionStart = selectionStart;
    _selectionEnd = selectionEnd;
    textChanged();
    // Any change while focused, a caret move included, starts or extends the typing emphasis.
    if (_focused) {
        _typing = true;
        // Each change restarts the timer, so the emphasis ends typingEmphasisMs after the last
        // one. An id of 0 means that no timer is pending.
        if (_typingTimer)
            _services.scheduler->cancel(_typingTimer);
        QPointer<ChatComposerController> self(this);
        _typingTimer = _services.scheduler->start(rules::typingEmphasisMs, [self] {
            if (!self || self->_disposed)
                return;
            self->_typingTimer = 0;
            self->_typing = false;
            self->publish();
        });
    }
    publish();
}

void ChatComposerController::setFocused(bool focused)
{
    if (_disposed || focused == _focused)
        return;
    _focused = focused;
    if (focused && _services.education)
        _services.education->composerFocused();
    // Leaving the field ends the emphasis at once, without waiting for the timer.
    if (!focused) {
        _typing = false;
        if (_typingTimer)
            _services.scheduler->cancel(_typingTimer);
        _typingTimer = 0;
    }
    publish();
}

// True means the key is used up and the field must not act on it. The order is a precedence:
// paste, Escape for a running lesson, the agent picker, then Enter. Repeats of a held key are left
// to the field, so holding Enter does not send again.
bool ChatComposerController::handleKey(int key, int modifiers, bool autoRepeat)
{
    if (_disposed || autoRepeat)
        return false;
    if (key == Qt::Key_V && (modifiers & Qt::ControlModifier)) {
        paste();
        return true;
    }
    if (key == Qt::Key_Escape && _services.education && _services.education->state().lessonRunning()) {
        _services.education->closeLesson();
        return true;
    }
    // The picker gives no value for a key it does not handle. If it answers false, the key still
    // ends here and goes to the field, without being tried as Enter.
    if (const auto taken = _agents.pickerKey(key))
        return *taken;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter)
        return false;
    if (modifiers & Qt::ShiftModifier)
        return false; // the field puts in a line break
    // Enter is used up even when nothing can be sent, so pressing it during a running answer does
    // not break the line.
    if (!_sending && !_stopping && !_services.chat->isAgentProcessing())
        sendMessage({});
    return true;
}

void ChatComposerController::send()
{
    sendMessage({});
}

// With preserveComposer the text comes from elsewhere, such as dictation: the draft, its
// attachments, agents and reply context stay out of the message and remain in the composer. The
// checks come before any change to the conversation list, so a refused message leaves the draft
// and the list as they were.
void ChatComposerController::sendMessage(const SendOptions &options)
{
    if (_disposed || _sending || _stopping)
        return;
    const bool preserve = options.preserveComposer;
    const QString text = options.textOverride.value_or(_agents.tokens().plainTextOf(_text)).trimmed();
    const QList<SelectedMiniApp> agents = preserve ? QList<SelectedMiniApp>() : _agents.selected();
    const QList<PendingComposerAttachment> attachments =
        preserve ? QList<PendingComposerAttachment>() : _files.pending();
    if (!preserve)
        _agents.closePicker();
    if (text.isEmpty() && attachments.isEmpty())
        return;
    // The length is taken after trimming and in UTF-16 units, so many emoji count as two or more.
    if (text.size() > rules::maxTextLength) {
        showError(u"Message is too long. Keep it under 8000 characters."_s);
        return;
    }
    // Only files that go with this message can hold it up; a dictated message passes while others
    // upload.
    if (!preserve && (isUploadingAttachments() || hasUnreadyAttachments())) {
        showError(u"Please wait for attachments to finish uploading"_s);
        return;
    }
    QString conversationId = _services.chat->conversationId().value_or(QString()).trimmed();
    // Read before an id is made, and kept for the callback: it decides whether a failure removes
    // the list entry and whether a success may rename it.
    const bool created = _services.chat->isNewConversation();
    if (created)
        conversationId = _services.chat->createConversationId();
    // Shows the conversation in the list before the server answers. A message of attachments alone
    // has no text to show there, so it adds nothing.
    if (!conversationId.isEmpty() && !text.isEmpty())
        _services.chat->optimisticUpsertConversation(conversationId, text);
    QStringList paths;
    QList<ChatAttachmentPayloadDto> inbound;
    // An attachment can add a path, an uploaded record or both, so the two lists need not match in
    // length.
    for (const PendingComposerAttachment &a : attachments) {
        if (!a.file.path.isEmpty())
            paths << a.file.path;
        if (a.uploadedAttachment)
            inbound << *a.uploadedAttachment;
    }
    // Copies for a failed send; they have to be taken before the composer is emptied below.
    const QString keptText = _text;
    const QList<PendingComposerAttachment> keptAttachments = _files.pending();
    const QList<SelectedMiniApp> keptAgents = _agents.selected();
    core::JsonObject metadata;
    if (!agents.isEmpty()) {
        core::JsonArray list;
        for (const SelectedMiniApp &agent : agents)
            list.append(agent.toJson());
        metadata.insert(u"selectedMiniapps"_s, list);
    }
    const auto reply = !preserve && _services.replyContext ? _services.replyContext->context() : std::nullopt;
    if (reply) {
        const core::JsonObject scheduled = reply->messageMetadata();
        for (auto it = scheduled.begin(); it != scheduled.end(); ++it)
            metadata.insert(it.key(), it.value());
    }
    // The composer is emptied once, before the send; what is added while it runs stays. The field
    // keeps the keyboard focus, so the next message can be typed at once.
    if (!preserve) {
        setSelectedMiniApps({});
        (void)_files.takeForSend();
        replaceText(QString(), 0);
    }
    // Blocks a second send until the callback resets it, whether the send succeeds or fails.
    _sending = true;
    publish();
    QPointer<ChatComposerController> self(this);
    _services.chat->sendMessage(text, conversationId, metadata, paths, inbound)
        .onFinished(this, [self, preserve, created, conversationId, keptText, keptAttachments, keptAgents,
                           agents, reply](const SendMessageResult &result) {
            if (!self || self->_disposed)
                return;
            self->_sending = false;
            if (!result.ok) {
                if (!preserve) {
                    // The kept text goes before whatever was typed meanwhile.
                    const QString typed = self->_text;
                    // A space goes in only when neither side brings one: "Hello" and "world" give
                    // "Hello world", while "Hello " and "world" are joined as they are. The
                    // emptiness tests come first because back and front need a character.
                    const bool gap = !keptText.isEmpty() && !typed.isEmpty() && !keptText.back().isSpace() &&
                                     !typed.front().isSpace();
                    const QString restored = keptText + (gap ? u" "_s : QString()) + typed;
                    QList<SelectedMiniApp> selection = keptAgents;
                    // Agents picked meanwhile follow the kept ones without repeats: kept A, B and
                    // now B, C give A, B, C.
                    for (const SelectedMiniApp &agent : self->_agents.selected())
                        if (!selection.contains(agent))
                            selection << agent;
                    self->_files.restore(keptAttachments);
                    self->replaceText(restored, int(restored.size()));
                    self->setSelectedMiniApps(selection);
                }
                // The first message never went out, so the conversation made for it leaves the
                // list again.
                if (created)
                    self->_services.chat->removeConversationById(conversationId);
                emit self->focusRequested(true);
                self->publish();
                return;
            }
            // A rating is prepared only when exactly one agent was selected; with none or several
            // the pending pack is set to nothing.
            if (!preserve && self->_services.workspace)
                self->_services.workspace->setPendingAgentRatingPack(
                    agents.size() == 1 ? std::optional<QString>(agents.first().packId) : std::nullopt);
            // Only a successful send uses up the reply context; after a failure it is still there
            // for the next try.
            if (reply && self->_services.replyContext)
                self->_services.replyContext->clear();
            const QString server = result.conversationId.value_or(QString()).trimmed();
            // The server may answer with another id than the one made here; the list entry then
            // moves to it before the list is loaded again.
            if (created && !server.isEmpty() && server != conversationId)
                self->_services.chat->remapConversationListId(conversationId, server);
            self->_services.chat->loadConversations();
            self->publish();
        });
}

// _stopping holds back sends and further stops until the answer comes. It is reset after a failure
// too, so that Stop can be tapped again as the message says.
void ChatComposerController::stop()
{
    if (_disposed || _stopping)
        return;
    _stopping = true;
    publish();
    QPointer<ChatComposerController> self(this);
    _services.chat->stopAgent().onFinished(this, [self](const bool &stopped) {
        if (!self || self->_disposed)
            return;
        if (!stopped)
            self->showError(u"Could not stop the response. Tap Stop to retry."_s);
        self->_stopping = false;
        self->publish();
        emit self->focusRequested(true);
    });
}

void ChatComposerController::dismissReply()
{
    if (_services.replyContext)
        _services.replyContext->clear();
}

void ChatComposerController::setSelectedMiniApps(const QList<SelectedMiniApp> &agents)
{
    _agents.setSelected(agents);
    publish();
}

// Looks now but takes the draft only on the next turn of the event loop. Both checks are repeated
// there, because the draft may be gone or the user may have begun typing by then.
void ChatComposerController::applyFirstWorkDraft()
{
    const auto draft = _services.workspace->desktopFirstWorkDraft();
    if (!draft || draft->trimmed().isEmpty())
        return;
    afterFrame([this] {
        const auto text = _services.workspace->takeDesktopFirstWorkDraft();
        if (!text || text->trimmed().isEmpty() || !_text.trimmed().isEmpty())
            return; // a draft that finds the field in use is dropped
        replaceText(*text, int(text->size()));
        emit focusRequested(true);
    });
}

void ChatComposerController::paste()
{
    // Attachments from the clipboard go first; text is pasted only when _files.paste reports that
    // it took nothing.
    if (_disposed || _files.paste())
        return;
    const QString text = _services.clipboard->text();
    if (text.isEmpty())
        return;
    // A selection may run backwards or reach past the text, so its ends are ordered and clamped.
    // With "abcd", a selection from 3 to 1 and "X" on the clipboard, from is 1 and to is 3, which
    // gives "aXd" with the caret at 2.
    const int from = std::clamp(std::min(_selectionStart, _selectionEnd), 0, int(_text.size()));
    const int to = std::clamp(std::max(_selectionStart, _selectionEnd), 0, int(_text.size()));
    replaceText(_text.left(from) + text + _text.mid(to), from + int(text.size()));
}

void ChatComposerController::setDragging(bool dragging)
{
    if (_dragging == dragging)
        return;
    _dragging = dragging;
    publish();
}

void ChatComposerController::drop(const QList<QUrl> &items)
{
    if (_disposed)
        return;
    _dragging = false;
    _files.drop(items);
}

void ChatComposerController::attachFiles(const QList<QUrl> &files)
{
    _files.attachFiles(files);
}

void ChatComposerController::attachPaths(const QStringList &paths)
{
    _files.attachPaths(paths);
}

void ChatComposerController::removeAttachment(const QString &path)
{
    tap();
    _files.remove(path);
}

void ChatComposerController::retryAttachment(const QString &path)
{
    tap();
    _files.retry(path);
}

// Acts on the published state, so a tap does what the button was showing.
void ChatComposerController::primaryAction()
{
    tap();
    if (!_state.actionEnabled)
        return;
    switch (_state.action) {
    case ComposerAction::Stop:
        stop();
        break;
    case ComposerAction::Send:
        send();
        break;
    case ComposerAction::Speak:
        startDictation();
        break;
    case ComposerAction::SendDisabled:
    case ComposerAction::Stopping:
        break;
    }
}

void ChatComposerController::tap()
{
    if (_services.haptics)
        _services.haptics->light();
}

QList<double> ChatComposerController::visibleLevels(const QList<double> &levels, int count) const
{
    return visibleDictationLevels(levels, count);
}

// The privacy notice stands before the first recording. Without a privacyNoticeSeen callback it
// counts as unseen and opens at each start; once seen, the start goes on as if it had just been
// accepted.
void ChatComposerController::startDictation()
{
    if (_disposed)
        return;
    tap();
    if (!(_services.privacyNoticeSeen && _services.privacyNoticeSeen())) {
        _privacyNoticeOpen = true;
        publish();
        return;
    }
    answerPrivacyNotice(true);
}

void ChatComposerController::answerPrivacyNotice(bool proceed)
{
    if (_disposed)
        return;
    // Tells whether the notice was really open. startDictation also comes here without showing it,
    // and then it is not marked as seen again.
    const bool wasOpen = std::exchange(_privacyNoticeOpen, false);
    if (!proceed) {
        publish();
        return;
    }
    if (wasOpen && _services.markPrivacyNoticeSeen)
        _services.markPrivacyNoticeSeen();
    // The place for the transcript is fixed before the field gives up the focus. A negative
    // selection means that no caret is known, and the transcript then goes to the end.
    _dictationOffset = (_selectionStart < 0 || _selectionEnd < 0) ? int(_text.size()) : _selectionStart;
    emit focusRequested(false);
    publish();
    _dictation->start();
}

// The transcript goes into the field, where it can be edited before sending, unlike in
// sendDictation.
void ChatComposerController::finishDictation()
{
    tap();
    QPointer<ChatComposerController> self(this);
    _dictation->stopAndTranscribe().onFinished(this, [self](const std::optional<QString> &transcript) {
        if (self && !self->_disposed && transcript)
            self->insertTranscript(*transcript);
    });
}

void ChatComposerController::sendDictation()
{
    tap();
    if (_sending || _services.chat->isAgentProcessing())
        return; // the recording goes on
    QPointer<ChatComposerController> self(this);
    _dictation->stopAndTranscribe().onFinished(this, [self](const std::optional<QString> &transcript) {
        // preserveComposer keeps a half-written draft in the field while the transcript goes out
        // as a message of its own.
        if (self && !self->_disposed && transcript)
            self->sendMessage({.preserveComposer = true, .textOverride = *transcript});
    });
}

void ChatComposerController::retryDictation()
{
    tap();
    QPointer<ChatComposerController> self(this);
    _dictation->retryTranscription().onFinished(this, [self](const std::optional<QString> &transcript) {
        if (self && !self->_disposed && transcript)
            self->insertTranscript(*transcript);
    });
}

void ChatComposerController::cancelDictation()
{
    tap();
    _dictation->cancel();
}

void ChatComposerController::openMicrophoneSettings()
{
    tap();
    if (_services.openMicrophoneSettings)
        _services.openMicrophoneSettings();
}

// Inserts at the offset kept from the start of the recording, into the text as it is now. The
// limit's signal leads here directly, without the callbacks' checks, so _disposed is tested again.
void ChatComposerController::insertTranscript(const QString &transcript)
{
    if (_disposed)
        return;
    const DictationInsertion inserted = insertDictationTranscript(_text, _dictationOffset, transcript);
    replaceText(inserted.text, inserted.caret);
    emit focusRequested(true);
}

} // namespace osvara::chat

namespace osvara::chat {

namespace mention = mention_rules;

void ChatComposerController::selectAgent(const QString &packId)
{
    if (!_disposed)
        _agents.select(packId);
}

void ChatComposerController::enableAgent(const QString &packId)
{
    if (!_disposed)
        _agents.enable(packId);
}

void ChatComposerController::viewAgent(const QString &packId)
{
    if (!_disposed)
        _agents.view(packId);
}

void ChatComposerController::browseAgents()
{
    if (_disposed)
        return;
    // The picker and the quick actions are closed and published before the catalogue opens, so
    // neither is left open behind it.
    _agents.closePicker();
    endQuickActions();
    _agents.chosen();
    publish();
    if (_services.browseAgents)
        _services.browseAgents();
}

// The quick actions close even when the agent cannot be added, so that path publishes as well;
// only a successful addition moves the focus to the field.
void ChatComposerController::appendAgent(const QString &packId)
{
    endQuickActions();
    if (_disposed || !_agents.append(packId)) {
        publish();
        return;
    }
    publish();
    emit focusRequested(true);
}

void ChatComposerController::openQuickActions(double windowWidth, double windowHeight, double anchorX,
                                              double anchorY, bool anchored)
{
    if (_disposed || _quickActionsOpen)
        return;
    _quickActionsOpen = true;
    // Placed before the lessons hear of it: a lesson that starts publishes at once, and the popover
    // must not open without its size.
    const auto place = mention::quickActionPlacement(
        QSizeF(windowWidth, windowHeight),
        anchored ? std::optional<QPointF>(QPointF(anchorX, anchorY)) : std::nullopt);
    ComposerState next = _state;
    next.quickActionsLeft = place.left;
    next.quickActionsBottom = place.bottom;
    next.quickActionsWidth = place.width;
    next.quickActionsMaxHeight = place.maxHeight;
    _state = next;
    if (_services.education) {
        // The lesson gets its chance to start before the opening is reported, so a lesson that
        // starts here also hears that the quick actions are open.
        _services.education->maybeStartContextualLesson(core::EducationLesson::scheduledTasks,
                                                        u"quick_actions"_s);
        _services.education->quickActionsOpened();
    }
    _agents.preloadCatalog();
    publish();
}

void ChatComposerController::closeQuickActions()
{
    if (!_quickActionsOpen)
        return;
    endQuickActions();
    publish();
}

// Leaves publishing to the caller, which may have more to change first. The guard makes sure that
// one opening is reported as closed once.
void ChatComposerController::endQuickActions()
{
    if (!_quickActionsOpen)
        return;
    _quickActionsOpen = false;
    if (_services.education)
        _services.education->quickActionsClosed();
}

void ChatComposerController::closeLesson()
{
    if (_services.education)
        _services.education->closeLesson();
}

// The tip is cleared first, because next begins as a copy of the last state and would keep an old
// one. After that at most one target is set.
void ChatComposerController::setLessonTip(ComposerState &next) const
{
    next.lessonTip = LessonTipTarget::None;
    next.lessonTipTitle.clear();
    next.lessonTipMessage.clear();
    next.lessonTipMention = false;
    if (!_services.education)
        return;
    const core::ProductEducationState e = _services.education->state();
    // The open sheet's "Schedule" row carries the lesson whatever the chat is doing.
    if (e.activeLesson == core::EducationLesson::scheduledTasks && e.quickActionsOpened &&
        _quickActionsOpen) {
        next.lessonTip = LessonTipTarget::Schedule;
        next.lessonTipTitle = u"Open scheduled tasks"_s;
        next.lessonTipMessage = u"Review work that runs later or repeats."_s;
        return;
    }
    // The remaining tips wait while the assistant works or the chat holds them back.
    if (!e.lessonRunning() || _services.chat->isAgentProcessing() || _services.chat->holdsLessonTips())
        return;
    const bool pickerOpen = _agents.isPickerOpen();
    // This lesson has two steps: it points at the field until the picker has been opened, then at
    // the picker while it is open. Once the picker has been opened and closed again, it shows no
    // tip.
    if (e.activeLesson == core::EducationLesson::atMiniApps && !e.pickerOpened) {
        next.lessonTip = LessonTipTarget::Field;
        next.lessonTipTitle = u"Type @ to choose an Agent"_s;
        next.lessonTipMessage = u"The picker opens without sending anything."_s;
        next.lessonTipMention = true;
    } else if (e.activeLesson == core::EducationLesson::atMiniApps && pickerOpen) {
        next.lessonTip = LessonTipTarget::Picker;
        next.lessonTipTitle = u"Choose a Agent"_s;
        next.lessonTipMessage = u"Add one here, or open its setup when needed."_s;
        next.lessonTipMention = true;
    } else if (e.activeLesson == core::EducationLesson::scheduledTasks && !e.quickActionsOpened) {
        next.lessonTip = LessonTipTarget::AddButton;
        next.lessonTipTitle = u"Scheduled tasks"_s;
        next.lessonTipMessage = u"Tap + to find work that runs later."_s;
    }
}

void ChatComposerController::openScheduledTasks()
{
    // Closing comes first, so the lessons hear that the popover closed before they hear that the
    // tasks opened.
    closeQuickActions();
    if (_services.education)
        _services.education->scheduledTasksOpened();
    if (_services.openScheduledTasks)
        _services.openScheduledTasks();
}

// codePoint is the character that stands for an agent in the raw text; one that stands for no
// agent gives an empty name.
QString ChatComposerController::mentionName(int codePoint) const
{
    const auto app = _agents.tokens().miniAppFor(char32_t(codePoint));
    return app ? app->name : QString();
}

QString ChatComposerController::mentionLogo(int codePoint) const
{
    const auto app = _agents.tokens().miniAppFor(char32_t(codePoint));
    return app ? app->logoUrl : QString();
}

QString ChatComposerController::plainTextOf(const QString &raw) const
{
    return _agents.tokens().plainTextOf(raw);
}

} // namespace osvara::chat
