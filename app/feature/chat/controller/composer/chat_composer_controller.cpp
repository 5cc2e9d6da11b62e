#include "feature/chat/controller/composer/chat_composer_controller.h"

#include "feature/chat/controller/composer/composer_rules.h"
#include "feature/chat/controller/composer_mini_app/mention_rules.h"
#include "feature/chat/controller/dictation/dictation_text.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace rules = composer_rules;

namespace {

QString elapsedText(std::chrono::milliseconds elapsed)
{
    const qint64 seconds = std::clamp<qint64>(elapsed.count() / 1000, 0, 180);
    return u"%1:%2"_s.arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

// The copies the composer keeps of what the user pasted or dropped are the user's alone.
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A new private folder under the temporary folder whose name begins with the prefix.
std::optional<QString> newPrivateFolder(const QString &root, const QString &prefix)
{
    QTemporaryDir dir(root + u'/' + prefix + u"XXXXXX"_s);
    if (!dir.isValid())
        return std::nullopt;
    dir.setAutoRemove(false);
    return dir.path();
}

} // namespace

ChatComposerController::ChatComposerController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _attachments(this),
      _allowedExtensions(rules::allowedExtensions())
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

    _state.fileFilters = rules::fileDialogFilters(_allowedExtensions);
    _state.mediaFilters = rules::mediaDialogFilters();
    _state.imageFilters = rules::imageDialogFilters();
    QPointer<ChatComposerController> self(this);
    _services.uploader->constraints().onFinished(this, [self](const ChatUploadConstraintsDto &c) {
        if (self && !self->_disposed && !c.allowedExtensions.isEmpty()) {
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
        applyFirstWorkDraft();
        if (_services.mentions) {
            connect(_services.workspace, &WorkspaceSlots::pendingMiniAppComposerDraftChanged, this,
                    &ChatComposerController::applyPendingMiniAppDraft);
            applyPendingMiniAppDraft();
        }
    }
    if (_services.mentions) {
        connect(_services.mentions, &ComposerMiniAppController::stateChanged, this,
                &ChatComposerController::mentionsChanged);
        _selected = _services.mentions->state().selectedMiniApps;
    }
    if (_services.education)
        connect(_services.education, &core::ProductEducation::changed, this,
                &ChatComposerController::publish);
    if (_services.replyContext) {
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

void ChatComposerController::dispose()
{
    if (_disposed)
        return;
    if (_typingTimer)
        _services.scheduler->cancel(_typingTimer);
    _typingTimer = 0;
    for (const auto &token : std::as_const(_cancelTokens))
        token->cancel(u"Composer disposed"_s);
    _cancelTokens.clear();
    _dictation->dispose();
    for (const QString &folder : std::as_const(_copyFolders))
        QDir(folder).removeRecursively();
    _copyFolders.clear();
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

void ChatComposerController::afterFrame(std::function<void()> run)
{
    QPointer<ChatComposerController> self(this);
    _services.scheduler->start(0, [self, run = std::move(run)] {
        if (self && !self->_disposed)
            run();
    });
}

bool ChatComposerController::isUploadingAttachments() const
{
    return std::any_of(_pending.begin(), _pending.end(), [](const auto &a) { return a.isUploading; });
}

bool ChatComposerController::hasUnreadyAttachments() const
{
    return std::any_of(_pending.begin(), _pending.end(), [](const auto &a) { return !a.uploadedAttachment; });
}

void ChatComposerController::publish()
{
    if (_disposed)
        return;
    ComposerState next = _state;
    next.text = _tokens.plainTextOf(_text);
    next.hintText = _selected.isEmpty() ? u"Ask anything, or type @ for an agent"_s
                                        : u"Ask "_s + _selected.first().name + u"..."_s;
    rules::ActionInputs in;
    in.hasContent = !next.text.trimmed().isEmpty() || !_pending.isEmpty();
    in.uploading = isUploadingAttachments();
    in.unready = hasUnreadyAttachments();
    in.processing = _services.chat->isAgentProcessing();
    in.sending = _sending;
    in.stopping = _stopping;
    const ComposerAction::Value action = rules::actionFor(in);
    next.action = action;
    next.actionLabel = rules::actionLabel(action);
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
    next.dictationPhase = dictationPhaseName(d.phase);
    const bool live = d.phase == DictationPhase::recording || d.phase == DictationPhase::transcribing;
    next.dictationElapsed = elapsedText(live ? d.elapsed : std::chrono::milliseconds(0));
    next.dictationLevels = live ? d.levels : QList<double>();
    next.dictationMessage = d.phase == DictationPhase::error
                                ? d.message.value_or(u"Voice dictation is unavailable."_s)
                                : QString();
    next.dictationAction = d.phase != DictationPhase::error ? DictationErrorAction::None
                           : d.canOpenSettings              ? DictationErrorAction::Settings
                           : d.canRetry                     ? DictationErrorAction::Retry
                                                            : DictationErrorAction::None;
    next.privacyNoticeOpen = _privacyNoticeOpen;
    next.quickActionsOpen = _quickActionsOpen;
    setLessonTip(next);
    _attachments.setRows(_pending);
    if (next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

void ChatComposerController::chatChanged()
{
    publish();
}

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
    _tokens.setText(_text);
    auto *mentions = _services.mentions;
    if (!mentions || _disposed)
        return;
    const QList<SelectedMiniApp> inText = _tokens.inlineMiniAppsIn(_text);
    const auto idsOf = [](const QList<SelectedMiniApp> &apps) {
        QStringList ids;
        for (const SelectedMiniApp &a : apps)
            ids << a.packId;
        return ids.join(QChar(0x1F));
    };
    if (idsOf(inText) != idsOf(mentions->state().selectedMiniApps))
        mentions->setSelected(inText);
    mentions->updateComposer(_text, _selectionStart);
    if (_services.education && mentions->state().isPickerOpen)
        _services.education->miniAppPickerOpened();
}

void ChatComposerController::mentionsChanged()
{
    if (_disposed)
        return;
    // The picker's lesson tip follows the picker too.
    _selected = _services.mentions->state().selectedMiniApps;
    publish();
}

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
    if (!focused) {
        _typing = false;
        if (_typingTimer)
            _services.scheduler->cancel(_typingTimer);
        _typingTimer = 0;
    }
    publish();
}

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
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (auto *mentions = _services.mentions; mentions && mentions->state().isPickerOpen) {
        if (key == Qt::Key_Escape) {
            mentions->closePicker();
            return true;
        }
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            mentions->moveActive(key == Qt::Key_Down ? 1 : -1);
            return true;
        }
        if (!enter)
            return false;
        const auto pack = mentions->activePack();
        if (!mentions->state().catalogFresh || !pack)
            return true;
        if (mentions->canAdd(*pack))
            selectAgent(pack->id());
        else if (mentions->canEnableInline(*pack))
            enableAgent(pack->id());
        else
            viewAgent(pack->id());
        return true;
    }
    if (!enter)
        return false;
    if (modifiers & Qt::ShiftModifier)
        return false; // the field puts in a line break
    if (!_sending && !_stopping && !_services.chat->isAgentProcessing())
        sendMessage({});
    return true;
}

void ChatComposerController::send()
{
    sendMessage({});
}

void ChatComposerController::sendMessage(const SendOptions &options)
{
    if (_disposed || _sending || _stopping)
        return;
    const bool preserve = options.preserveComposer;
    const QString text = options.textOverride.value_or(_tokens.plainTextOf(_text)).trimmed();
    const QList<SelectedMiniApp> agents = preserve ? QList<SelectedMiniApp>() : _selected;
    const QList<PendingComposerAttachment> attachments =
        preserve ? QList<PendingComposerAttachment>() : _pending;
    if (!preserve && _services.mentions)
        _services.mentions->closePicker();
    if (text.isEmpty() && attachments.isEmpty())
        return;
    if (text.size() > rules::maxTextLength) {
        showError(u"Message is too long. Keep it under 8000 characters."_s);
        return;
    }
    if (!preserve && (isUploadingAttachments() || hasUnreadyAttachments())) {
        showError(u"Please wait for attachments to finish uploading"_s);
        return;
    }
    QString conversationId = _services.chat->conversationId().value_or(QString()).trimmed();
    const bool created = _services.chat->isNewConversation();
    if (created)
        conversationId = _services.chat->createConversationId();
    if (!conversationId.isEmpty() && !text.isEmpty())
        _services.chat->optimisticUpsertConversation(conversationId, text);
    QStringList paths;
    QList<ChatAttachmentPayloadDto> inbound;
    for (const PendingComposerAttachment &a : attachments) {
        if (!a.file.path.isEmpty())
            paths << a.file.path;
        if (a.uploadedAttachment)
            inbound << *a.uploadedAttachment;
    }
    const QString keptText = _text;
    const QList<PendingComposerAttachment> keptAttachments = _pending;
    const QList<SelectedMiniApp> keptAgents = _selected;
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
        // Sent copies stay until dispose: the message's upload and its preview still read them.
        for (const PendingComposerAttachment &a : std::as_const(_pending))
            if (_copyFolders.contains(a.file.path))
                _sentCopies.insert(a.file.path);
        _pending.clear();
        replaceText(QString(), 0);
    }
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
                    const bool gap = !keptText.isEmpty() && !typed.isEmpty() && !keptText.back().isSpace() &&
                                     !typed.front().isSpace();
                    const QString restored = keptText + (gap ? u" "_s : QString()) + typed;
                    QList<SelectedMiniApp> selection = keptAgents;
                    for (const SelectedMiniApp &agent : std::as_const(self->_selected))
                        if (!selection.contains(agent))
                            selection << agent;
                    QList<PendingComposerAttachment> pending = self->_pending;
                    for (const PendingComposerAttachment &a : keptAttachments)
                        if (std::none_of(pending.begin(), pending.end(),
                                         [&](const auto &p) { return p.file.path == a.file.path; }))
                            pending << a;
                    self->_pending = pending;
                    self->replaceText(restored, int(restored.size()));
                    self->setSelectedMiniApps(selection);
                }
                if (created)
                    self->_services.chat->removeConversationById(conversationId);
                emit self->focusRequested(true);
                self->publish();
                return;
            }
            if (!preserve && self->_services.workspace)
                self->_services.workspace->setPendingAgentRatingPack(
                    agents.size() == 1 ? std::optional<QString>(agents.first().packId) : std::nullopt);
            if (reply && self->_services.replyContext)
                self->_services.replyContext->clear();
            const QString server = result.conversationId.value_or(QString()).trimmed();
            if (created && !server.isEmpty() && server != conversationId)
                self->_services.chat->remapConversationListId(conversationId, server);
            self->_services.chat->loadConversations();
            self->publish();
        });
}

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
    _selected = agents;
    if (_services.mentions)
        _services.mentions->setSelected(agents);
    publish();
}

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
    if (_disposed)
        return;
    QStringList files;
    for (const QString &path : _services.clipboard->filePaths())
        if (QFileInfo(path).isFile())
            files << path;
    if (!files.isEmpty()) {
        attachPaths(files);
        return;
    }
    const QByteArray png = _services.clipboard->imagePng();
    if (!png.isEmpty()) {
        const auto folder = newPrivateFolder(temporaryDirectory(), u"osvara-paste-"_s);
        QFile out(folder.value_or(QString()) + u"/image.png"_s);
        if (!folder || !out.open(QIODevice::WriteOnly) || !out.setPermissions(ownerOnlyFile) ||
            out.write(png) != png.size() || !out.flush()) {
            showError(u"Couldn\u2019t paste this item. Try the file picker."_s);
            return;
        }
        out.close();
        _copyFolders.insert(out.fileName(), *folder);
        attachPaths({out.fileName()});
        discardUnusedCopies();
        return;
    }
    const QString text = _services.clipboard->text();
    if (text.isEmpty())
        return;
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
    const int room = rules::maxAttachments - int(_pending.size());
    QStringList accepted;
    QList<PickedFile> staged;
    QStringList sources;
    for (const QUrl &url : items) {
        if (accepted.size() >= room) {
            showError(u"You can attach up to 4 files."_s);
            break;
        }
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        const QFileInfo info(path);
        if (info.isDir()) {
            showError(u"Folders cannot be attached. Choose individual files."_s);
            continue;
        }
        const QString name = rules::dropNameOf(path);
        if (!_allowedExtensions.contains(rules::extensionOf(name))) {
            showError(u"Unsupported file type: "_s + name);
            continue;
        }
        const QString noAccess = u"Couldn\u2019t access "_s + name + u". Try the file picker."_s;
        if (!url.isLocalFile() || !info.isFile() || !info.isReadable()) {
            showError(noAccess);
            continue;
        }
        if (info.size() > rules::maxFileBytes) {
            showError(name + u" is too large."_s);
            continue;
        }
        const auto folder = newPrivateFolder(temporaryDirectory(), u"osvara-drop-"_s);
        if (!folder) {
            showError(noAccess);
            continue;
        }
        const QString copy = *folder + u'/' + name;
        _copyFolders.insert(copy, *folder);
        accepted << copy;
        staged << PickedFile{copy, name, info.size()};
        sources << path;
    }
    if (staged.isEmpty()) {
        publish();
        discardUnusedCopies();
        return;
    }
    // The chips show at once, in the drop's order, as staged; the copies (up to four files of
    // 250 MB) run on a worker so the window keeps answering.
    QList<PendingComposerAttachment> next = _pending;
    for (const PickedFile &file : std::as_const(staged)) {
        PendingComposerAttachment a;
        a.file = file;
        a.isUploading = true;
        a.uploadProgress = 0;
        a.uploadStage = AttachmentUploadStage::preparing;
        next << a;
    }
    updatePending(next);
    std::function<bool(const QString &, const QString &)> copier = _services.copyFile;
    if (!copier)
        copier = [](const QString &from, const QString &to) {
            return QFile::copy(from, to) && QFile::setPermissions(to, ownerOnlyFile);
        };
    for (qsizetype i = 0; i < staged.size(); ++i) {
        const PickedFile file = staged.at(i);
        const QString from = sources.at(i);
        auto *watcher = new QFutureWatcher<bool>(this);
        connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, file] {
            watcher->deleteLater();
            dropCopied(file, watcher->future().result());
        });
        watcher->setFuture(QtConcurrent::run([copier, from, to = file.path] { return copier(from, to); }));
    }
}

void ChatComposerController::dropCopied(const PickedFile &file, bool copied)
{
    if (_disposed) {
        QDir(QFileInfo(file.path).absolutePath()).removeRecursively();
        return;
    }
    const bool staged = std::any_of(_pending.begin(), _pending.end(),
                                    [&](const auto &a) { return a.file.path == file.path; });
    if (!staged) { // removed while it copied
        discardUnusedCopies();
        return;
    }
    if (!copied) {
        QList<PendingComposerAttachment> next;
        for (const PendingComposerAttachment &a : std::as_const(_pending))
            if (a.file.path != file.path)
                next << a;
        updatePending(next);
        showError(u"Couldn\u2019t access "_s + file.name + u". Try the file picker."_s);
        discardUnusedCopies();
        return;
    }
    if (_services.allowPreview)
        _services.allowPreview(file.path);
    uploadPickedAttachment(file, std::nullopt);
}

void ChatComposerController::discardUnusedCopies()
{
    for (auto it = _copyFolders.begin(); it != _copyFolders.end();) {
        const QString &copy = it.key();
        if (std::any_of(_pending.begin(), _pending.end(),
                        [&](const auto &a) { return a.file.path == copy; }) ||
            _sentCopies.contains(copy)) {
            ++it;
            continue;
        }
        QDir(it.value()).removeRecursively();
        it = _copyFolders.erase(it);
    }
}

void ChatComposerController::attachFiles(const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &url : files)
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (!paths.isEmpty())
        attachPaths(paths);
}

void ChatComposerController::attachPaths(const QStringList &paths)
{
    if (_disposed || paths.isEmpty())
        return;
    const qsizetype already = _pending.size();
    QList<PickedFile> accepted;
    QStringList errors;
    for (const QString &path : paths) {
        const QString name = rules::nameOf(path);
        if (accepted.size() >= rules::maxAttachments - already) {
            errors << u"You can attach up to 4 files"_s;
            break;
        }
        if (!_allowedExtensions.contains(rules::extensionOf(path))) {
            errors << u"Unsupported file type: "_s + name;
            continue;
        }
        if (std::any_of(_pending.begin(), _pending.end(),
                        [&](const auto &a) { return a.file.path == path; }) ||
            std::any_of(accepted.begin(), accepted.end(), [&](const auto &f) { return f.path == path; })) {
            errors << name + u" is already attached"_s;
            continue;
        }
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            errors << name + u" could not be read"_s;
            continue;
        }
        if (info.size() > rules::maxFileBytes) {
            errors << name + u" is too large. Max "_s + QString::number(250) + u" MB"_s;
            continue;
        }
        accepted << PickedFile{path, name, info.size()};
    }
    if (accepted.isEmpty()) {
        showError(errors.isEmpty() ? u"No supported files were selected"_s : errors.first());
        publish();
        return;
    }
    if (!errors.isEmpty())
        showError(errors.first());
    QList<PendingComposerAttachment> next = _pending;
    for (const PickedFile &file : accepted) {
        PendingComposerAttachment a;
        a.file = file;
        a.isUploading = true;
        a.uploadProgress = 0;
        a.uploadStage = AttachmentUploadStage::preparing;
        next << a;
    }
    updatePending(next);
    for (const PickedFile &file : accepted) {
        if (_services.allowPreview)
            _services.allowPreview(file.path);
        uploadPickedAttachment(file, std::nullopt);
    }
}

void ChatComposerController::updatePending(const QList<PendingComposerAttachment> &next)
{
    _pending = next;
    publish();
}

void ChatComposerController::updateAttachment(
    const QString &path,
    const std::function<PendingComposerAttachment(const PendingComposerAttachment &)> &change)
{
    for (qsizetype i = 0; i < _pending.size(); ++i) {
        if (_pending.at(i).file.path == path) {
            QList<PendingComposerAttachment> next = _pending;
            next[i] = change(next.at(i));
            updatePending(next);
            return;
        }
    }
}

void ChatComposerController::uploadPickedAttachment(const PickedFile &file,
                                                    const std::optional<QString> &resumeId)
{
    const QString path = file.path;
    if (path.trimmed().isEmpty())
        return;
    auto token = std::make_shared<core::CancelToken>();
    _cancelTokens.insert(path, token);
    QPointer<ChatComposerController> self(this);
    auto progress = [self](const QString &p, double fraction) {
        if (!self || self->_disposed)
            return;
        self->updateAttachment(p, [fraction](const PendingComposerAttachment &a) {
            return a.copyWith(true, std::nullopt, false, {.uploadProgress = fraction});
        });
    };
    auto stage = [self](const QString &p, ChatUploadPhase phase, std::optional<double> fraction,
                        std::optional<QString> uploadId) {
        if (!self || self->_disposed)
            return;
        const AttachmentUploadStage mapped =
            phase == ChatUploadPhase::preparing    ? AttachmentUploadStage::preparing
            : phase == ChatUploadPhase::finalizing ? AttachmentUploadStage::finalizing
                                                   : AttachmentUploadStage::uploading;
        self->updateAttachment(p, [&](const PendingComposerAttachment &a) {
            return a.copyWith(
                true, std::nullopt, false,
                {.uploadProgress = fraction, .uploadStage = mapped, .multipartUploadId = uploadId});
        });
    };
    const std::optional<QString> resume =
        resumeId && !resumeId->isEmpty() ? resumeId : std::optional<QString>();
    _services.uploader->upload(path, token, progress, stage, resume)
        .onFinished(this, [self, path, token](const ComposerUploader::Result &result) {
            if (!self)
                return;
            if (self->_cancelTokens.value(path) == token)
                self->_cancelTokens.remove(path);
            if (self->_disposed)
                return;
            if (result) {
                const auto &uploaded = result.value();
                for (auto it = uploaded.begin(); it != uploaded.end(); ++it) {
                    const ChatAttachmentPayloadDto payload = it.value();
                    self->updateAttachment(it.key(), [&](const PendingComposerAttachment &a) {
                        return a.copyWith(false, std::nullopt, false,
                                          {.uploadProgress = 1.0,
                                           .uploadStage = AttachmentUploadStage::ready,
                                           .uploadedAttachment = payload});
                    });
                }
                // A result that names no payload for the path still ends its upload.
                self->updateAttachment(path, [](const PendingComposerAttachment &a) {
                    return a.isUploading ? a.copyWith(false, std::nullopt, false,
                                                      {.uploadProgress = 1.0,
                                                       .uploadStage = AttachmentUploadStage::ready})
                                         : a;
                });
                return;
            }
            const bool cancelled = token->isCancelled();
            const bool stillThere = std::any_of(self->_pending.begin(), self->_pending.end(),
                                                [&](const auto &a) { return a.file.path == path; });
            if (cancelled && !stillThere)
                return; // removed: nothing to say
            const ChatUploadException *failure = result.error().upload();
            const QString text = failure ? failure->message : u"Attachment upload failed"_s;
            const bool retryable = failure && failure->retryable;
            if (!cancelled && failure && retryable && self->_services.reportUploadFailure)
                self->_services.reportUploadFailure(*failure);
            const std::optional<QString> uploadId = failure ? failure->multipartUploadId : std::nullopt;
            self->updateAttachment(path, [&](const PendingComposerAttachment &a) {
                return a.copyWith(
                    false, text, retryable,
                    {.uploadStage = AttachmentUploadStage::failed, .multipartUploadId = uploadId});
            });
            if (!cancelled)
                self->showError(text);
        });
}

void ChatComposerController::removeAttachment(const QString &path)
{
    tap();
    if (const auto token = _cancelTokens.take(path))
        token->cancel(u"Attachment removed"_s);
    QList<PendingComposerAttachment> next;
    for (const PendingComposerAttachment &a : std::as_const(_pending))
        if (a.file.path != path)
            next << a;
    updatePending(next);
    discardUnusedCopies();
}

void ChatComposerController::retryAttachment(const QString &path)
{
    tap();
    if (path.trimmed().isEmpty())
        return;
    for (const PendingComposerAttachment &a : std::as_const(_pending)) {
        if (a.file.path != path)
            continue;
        if (a.isUploading)
            return;
        const PickedFile file = a.file;
        const std::optional<QString> resume = a.multipartUploadId;
        updateAttachment(path, [](const PendingComposerAttachment &p) {
            return p.copyWith(true, std::nullopt, false,
                              {.uploadProgress = 0.0, .uploadStage = AttachmentUploadStage::preparing});
        });
        uploadPickedAttachment(file, resume);
        return;
    }
}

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
    const bool wasOpen = std::exchange(_privacyNoticeOpen, false);
    if (!proceed) {
        publish();
        return;
    }
    if (wasOpen && _services.markPrivacyNoticeSeen)
        _services.markPrivacyNoticeSeen();
    _dictationOffset = (_selectionStart < 0 || _selectionEnd < 0) ? int(_text.size()) : _selectionStart;
    emit focusRequested(false);
    publish();
    _dictation->start();
}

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

void ChatComposerController::insertToken(const store::ServicePack &pack, int start, int end,
                                         const QString &readText)
{
    const QString token = _tokens.tokenFor(mention::selectedMiniAppOf(pack));
    if (token.isEmpty())
        return;
    const mention::TextEdit edit =
        mention::replaceMentionRangeIfUnchanged(_text, start, end, readText, token);
    replaceText(edit.text, edit.caret);
}

void ChatComposerController::selectAgent(const QString &packId)
{
    auto *mentions = _services.mentions;
    const auto pack = mentions ? mentions->packById(packId) : std::nullopt;
    if (_disposed || !pack)
        return;
    const int start = mentions->state().mentionStart;
    const int end = mentions->state().mentionEnd;
    const bool addable = mentions->canAdd(*pack);
    mentions->selectPack(*pack);
    if (!addable)
        return;
    if (const auto replaced = mention::replaceMentionRange(
            _text, start, end, _tokens.tokenFor(mention::selectedMiniAppOf(*pack))))
        replaceText(replaced->text, replaced->caret);
    agentChosen();
    emit focusRequested(true);
}

void ChatComposerController::enableAgent(const QString &packId)
{
    auto *mentions = _services.mentions;
    const auto pack = mentions ? mentions->packById(packId) : std::nullopt;
    if (_disposed || !pack)
        return;
    // The range and the text as they are now; the user may type on while the store answers.
    const int start = mentions->state().mentionStart;
    const int end = mentions->state().mentionEnd;
    const QString read = _text;
    const store::ServicePack chosen = *pack;
    QPointer<ChatComposerController> self(this);
    mentions->enableAndSelect(chosen).onFinished(
        this, [self, chosen, start, end, read](const MiniAppEnableResult &result) {
            if (!self || self->_disposed)
                return;
            switch (result) {
            case MiniAppEnableResult::failed:
                self->showError(u"Could not enable "_s + chosen.name() + u". Open setup to continue."_s);
                return;
            case MiniAppEnableResult::pending:
                if (self->_services.showHint)
                    self->_services.showHint(u"Enabling Agent"_s,
                                             chosen.name() +
                                                 u" is being enabled. You can add it when it is ready."_s);
                emit self->focusRequested(true);
                return;
            case MiniAppEnableResult::selected:
                self->insertToken(self->_services.mentions->packById(chosen.id()).value_or(chosen), start,
                                  end, read);
                self->agentChosen();
                emit self->focusRequested(true);
                return;
            }
        });
}

void ChatComposerController::viewAgent(const QString &packId)
{
    if (_disposed)
        return;
    if (_services.mentions)
        _services.mentions->closePicker();
    agentChosen();
    const auto closed = _services.openAgentDetail ? _services.openAgentDetail(packId) : std::nullopt;
    if (!closed)
        return;
    // Back from the agent's page, the user types on where they were.
    QPointer<ChatComposerController> self(this);
    closed->onFinished(this, [self](const core::Done &) {
        if (self && !self->_disposed)
            emit self->focusRequested(true);
    });
}

void ChatComposerController::browseAgents()
{
    if (_disposed)
        return;
    if (_services.mentions)
        _services.mentions->closePicker();
    endQuickActions();
    agentChosen();
    publish();
    if (_services.browseAgents)
        _services.browseAgents();
}

void ChatComposerController::appendAgent(const QString &packId)
{
    auto *mentions = _services.mentions;
    const auto pack = mentions ? mentions->packById(packId) : std::nullopt;
    endQuickActions();
    if (_disposed || !pack) {
        publish();
        return;
    }
    const SelectedMiniApp app = mention::selectedMiniAppOf(*pack);
    const bool present = _tokens.holdsTokenOf(app.packId);
    mentions->closePicker();
    if (!present) {
        const QString text = appendMiniAppMentionToken(_text, _tokens.tokenFor(app));
        replaceText(text, int(text.size()));
    }
    agentChosen();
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
        _services.education->maybeStartContextualLesson(core::EducationLesson::scheduledTasks,
                                                        u"quick_actions"_s);
        _services.education->quickActionsOpened();
    }
    if (_services.mentions)
        (void)_services.mentions->preloadCatalog();
    publish();
}

void ChatComposerController::closeQuickActions()
{
    if (!_quickActionsOpen)
        return;
    endQuickActions();
    publish();
}

void ChatComposerController::endQuickActions()
{
    if (!_quickActionsOpen)
        return;
    _quickActionsOpen = false;
    if (_services.education)
        _services.education->quickActionsClosed();
}

void ChatComposerController::agentChosen()
{
    if (_services.education)
        _services.education->miniAppSelected();
}

void ChatComposerController::closeLesson()
{
    if (_services.education)
        _services.education->closeLesson();
}

void ChatComposerController::setLessonTip(ComposerState &next) const
{
    next.lessonTip.clear();
    next.lessonTipTitle.clear();
    next.lessonTipMessage.clear();
    next.lessonTipMention = false;
    if (!_services.education)
        return;
    const core::ProductEducationState e = _services.education->state();
    // The open sheet's "Schedule" row carries the lesson whatever the chat is doing.
    if (e.activeLesson == core::EducationLesson::scheduledTasks && e.quickActionsOpened &&
        _quickActionsOpen) {
        next.lessonTip = u"schedule"_s;
        next.lessonTipTitle = u"Open scheduled tasks"_s;
        next.lessonTipMessage = u"Review work that runs later or repeats."_s;
        return;
    }
    if (!e.lessonRunning() || _services.chat->isAgentProcessing() || _services.chat->holdsLessonTips())
        return;
    const bool pickerOpen = _services.mentions && _services.mentions->state().isPickerOpen;
    if (e.activeLesson == core::EducationLesson::atMiniApps && !e.pickerOpened) {
        next.lessonTip = u"field"_s;
        next.lessonTipTitle = u"Type @ to choose an Agent"_s;
        next.lessonTipMessage = u"The picker opens without sending anything."_s;
        next.lessonTipMention = true;
    } else if (e.activeLesson == core::EducationLesson::atMiniApps && pickerOpen) {
        next.lessonTip = u"picker"_s;
        next.lessonTipTitle = u"Choose a Agent"_s;
        next.lessonTipMessage = u"Add one here, or open its setup when needed."_s;
        next.lessonTipMention = true;
    } else if (e.activeLesson == core::EducationLesson::scheduledTasks && !e.quickActionsOpened) {
        next.lessonTip = u"addButton"_s;
        next.lessonTipTitle = u"Scheduled tasks"_s;
        next.lessonTipMessage = u"Tap + to find work that runs later."_s;
    }
}

void ChatComposerController::openScheduledTasks()
{
    closeQuickActions();
    if (_services.education)
        _services.education->scheduledTasksOpened();
    if (_services.openScheduledTasks)
        _services.openScheduledTasks();
}

QString ChatComposerController::mentionName(int codePoint) const
{
    const auto app = _tokens.miniAppFor(char32_t(codePoint));
    return app ? app->name : QString();
}

QString ChatComposerController::mentionLogo(int codePoint) const
{
    const auto app = _tokens.miniAppFor(char32_t(codePoint));
    return app ? app->logoUrl : QString();
}

QString ChatComposerController::plainTextOf(const QString &raw) const
{
    return _tokens.plainTextOf(raw);
}

void ChatComposerController::applyPendingMiniAppDraft()
{
    if (!_services.workspace || !_services.workspace->pendingMiniAppComposerDraft())
        return;
    afterFrame([this] {
        const auto draft = _services.workspace->takePendingMiniAppComposerDraft();
        if (!draft)
            return;
        const QString text = draft->text.trimmed();
        const bool present = _tokens.holdsTokenOf(draft->miniApp.packId);
        if (!present || !text.isEmpty()) {
            const QString token = _tokens.tokenFor(draft->miniApp);
            const QString next = !text.isEmpty() ? mergeMiniAppComposerDraftText(present, _text, token, text)
                                                 : appendMiniAppMentionToken(_text, token);
            replaceText(next, int(next.size()));
        }
        emit focusRequested(true);
    });
}

} // namespace osvara::chat
