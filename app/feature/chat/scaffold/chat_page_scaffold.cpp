/*
 * Connects the chat page with the chat controller. State flows one way: each stateChanged rebuilds
 * the conversation, message and approval lists, syncs them into keyed models, and emits changed()
 * when one of the plain values differs. User actions go the other way, as calls on the controller,
 * and do nothing without one. The controller is attached once a provider is set and the component
 * is complete, and let go when the provider releases it. Sending runs in two stages, an optional
 * upload and then the request, with _uploading closing the gate between them.
 */
#include "feature/chat/scaffold/chat_page_scaffold.h"

#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/model/attachment_locator.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

QString trimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// The first candidate with visible text wins: the name, then the first message, then the last one.
QString conversationTitle(const Conversation &c)
{
    for (const auto &candidate : {c.conversationName, c.firstMessage, c.lastMessage}) {
        const QString t = trimmedOf(candidate);
        if (!t.isEmpty())
            return t;
    }
    return u"New conversation"_s;
}

// The order of the tests is the priority. A lost connection hides everything else, and an upload
// hides what the agent is doing.
QString statusLineOf(const ChatState &s, bool uploading)
{
    if (!s.isConnected())
        return s.isReconnecting() ? u"Connecting…"_s : u"Offline, trying again"_s;
    if (uploading)
        return u"Uploading attachments…"_s;
    // The label counts only while the agent is processing or typing, so a label left in the state
    // is not shown for an idle chat.
    if (const QString label = trimmedOf(s.activityLabel());
        !label.isEmpty() && (s.isAgentProcessing() || s.isTyping()))
        return label;
    if (s.isTyping())
        return trimmedOf(s.typingMessage()).isEmpty() ? u"Osvara is thinking..."_s
                                                      : trimmedOf(s.typingMessage());
    if (s.isThinking())
        return u"Osvara is thinking..."_s;
    if (s.isAgentProcessing())
        return u"Osvara is working..."_s;
    if (s.isLoadingMessages())
        return u"Loading the conversation…"_s;
    return {};
}

QString displayName(const QString &locator, const std::optional<QString> &name)
{
    const QString n = trimmedOf(name);
    if (!n.isEmpty())
        return n;
    // The part after the last slash serves as the name: "files/report.pdf" gives "report.pdf",
    // while a locator ending in a slash has no such part and shows as "attachment".
    const QString tail = QFileInfo(locator).fileName();
    return tail.isEmpty() ? u"attachment"_s : tail;
}

} // namespace

// These role names are the keys of the maps filled in onStateChanged, so a role must be renamed in
// both places.
ChatPageScaffold::ChatPageScaffold(QObject *parent)
    : QObject(parent), _conversations({"conversationId", "title", "isOpen", "isBusy"}),
      _rows({"rowId", "isUser", "isNotice", "text", "isStreaming", "failed", "attachments"}),
      _approvals({"approvalId", "summary", "expired"})
{}

ChatPageScaffold::~ChatPageScaffold()
{
    detach();
}

// Attaching waits for this call, so a provider set earlier does not yet cause the controller to be
// built.
void ChatPageScaffold::componentComplete()
{
    _completed = true;
    attach();
}

void ChatPageScaffold::setProvider(ChatControllerProvider *provider)
{
    if (provider == _provider)
        return;
    // The old controller and the old provider's signal are let go before the pointer changes, so
    // neither can act on the page afterwards.
    detach();
    disconnect(_providerConnection);
    // The handler below asks current() and not controller(), which would build a new controller in
    // the middle of a release.
    _provider = provider;
    if (_provider)
        _providerConnection = connect(_provider, &ChatControllerProvider::controllerChanged, this, [this] {
            // The controller was released (logout): let go of it; the next page builds a new one.
            if (_controller != _provider->current())
                detach();
        });
    emit providerChanged();
    if (_completed)
        attach();
}

void ChatPageScaffold::attach()
{
    // Calling this again is harmless: it returns at once when a controller is already attached or
    // a condition is still missing.
    if (_controller || !_provider || !_completed)
        return;
    // If this call builds the controller, controllerChanged fires before the assignment. detach()
    // then finds _controller still null and returns early. The state connection is made
    // afterwards, because detach() would cut it.
    _controller = _provider->controller();
    if (!_controller)
        return;
    _stateConnection =
        connect(_controller, &ChatController::stateChanged, this, &ChatPageScaffold::onStateChanged);
    // The signal reports later changes only, so the present state is read once by hand.
    onStateChanged();
    // The sidebar's first load: the stored list shows at once, the server's follows.
    _controller->loadConversations();
}

void ChatPageScaffold::detach()
{
    disconnect(_stateConnection);
    if (!_controller)
        return;
    // Cleared before the models and changed(), so whoever reacts to those already finds the page
    // without a controller.
    _controller = nullptr;
    _conversations.sync({});
    _rows.sync({});
    _approvals.sync({});
    _conversationId.clear();
    _statusLine.clear();
    _isConnected = _isBusy = _isLoadingConversations = false;
    emit changed();
}

// Rebuilds the full lists from the state each time and leaves it to sync to bring the models in
// line. It is also called directly when _uploading changes, since that flag feeds the status line.
void ChatPageScaffold::onStateChanged()
{
    if (!_controller)
        return;
    const ChatState &s = _controller->state();
    const QString open = trimmedOf(s.conversationId());
    const auto busyIds = s.processingConversationIds();
    const QSet<QString> busy(busyIds.begin(), busyIds.end());

    QList<KeyedListModel::Row> conversations;
    QSet<QString> seen;
    for (const Conversation &c : s.conversations()) {
        const QString id = trimmedOf(c.id);
        // The id is the key of the row in the model, so blank ids are skipped and the first of
        // several equal ones stays.
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        conversations.append({id,
                              {{u"conversationId"_s, id},
                               {u"title"_s, conversationTitle(c)},
                               {u"isOpen"_s, id == open},
                               {u"isBusy"_s, busy.contains(id)}}});
    }
    _conversations.sync(conversations);

    QList<KeyedListModel::Row> rows;
    // From here the set holds message keys. It serves both loops below, so a streamed answer
    // already listed as a message is not added twice.
    seen.clear();
    for (const ChatMessage &m : s.getMessages()) {
        QString key = m.id.trimmed();
        // The client id stands in for a row that has no id; a row with neither is left out.
        if (key.isEmpty())
            key = trimmedOf(m.clientMessageId);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        QVariantList attachments;
        for (const ChatAttachmentPayloadDto &a : m.content.attachmentItems) {
            // A row read back from history names its file by the stored attachment only.
            QString locator = trimmedOf(a.url).isEmpty() ? trimmedOf(a.path) : trimmedOf(a.url);
            if (locator.isEmpty())
                locator = attachmentLocator(a);
            if (!locator.isEmpty())
                attachments.append(
                    QVariantMap{{u"locator"_s, locator}, {u"name"_s, displayName(locator, a.fileName)}});
        }
        // The plain locators are used only when the message has no attachment items, so a file
        // named in both lists appears once.
        for (const QString &locator : m.content.attachments) {
            if (!locator.trimmed().isEmpty() && m.content.attachmentItems.isEmpty())
                attachments.append(
                    QVariantMap{{u"locator"_s, locator}, {u"name"_s, displayName(locator, {})}});
        }
        // Type and status are optional: a row without them is neither a notice nor failed. A
        // notify row sent by the user is shown as a user row, not as a notice.
        rows.append(
            {key,
             {{u"rowId"_s, key},
              {u"isUser"_s, m.sender == MessageSender::user},
              {u"isNotice"_s, m.sender != MessageSender::user && m.type && *m.type == MessageType::notify},
              {u"text"_s, m.content.text},
              {u"isStreaming"_s, m.isStreaming},
              {u"failed"_s, m.status && *m.status == MessageStatus::failed},
              {u"attachments"_s, attachments}}});
    }
    // The answer being streamed lives among the activity rows until it is promoted.
    for (const ChatMessage &m : s.activityMessages()) {
        const QString key = m.id.trimmed();
        // Only the activity kind of a streamed answer is let through, and only once it has text,
        // so no empty bubble appears before the first words.
        if (m.rowKind.value_or(QString()).trimmed() != u"activity.assistant.streaming"_s || key.isEmpty() ||
            m.content.text.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        rows.append({key,
                     {{u"rowId"_s, key},
                      {u"isUser"_s, false},
                      {u"isNotice"_s, false},
                      {u"text"_s, m.content.text},
                      {u"isStreaming"_s, true},
                      {u"failed"_s, false},
                      {u"attachments"_s, QVariantList()}}});
    }
    _rows.sync(rows);

    QList<KeyedListModel::Row> approvals;
    for (const PendingApproval &a : s.pendingApprovals())
        approvals.append(
            {a.id, {{u"approvalId"_s, a.id}, {u"summary"_s, a.summary}, {u"expired"_s, a.expired}}});
    _approvals.sync(approvals);

    const QString status = statusLineOf(s, _uploading);
    const bool isBusy = s.isAgentProcessing() || s.isTyping() || s.isThinking();
    // changed() covers the plain values only; the lists went through their models above. Without
    // this test each state change, such as a growing answer, would make every bound value be read
    // again.
    if (open == _conversationId && status == _statusLine && s.isConnected() == _isConnected &&
        isBusy == _isBusy && s.isLoadingConversations() == _isLoadingConversations)
        return;
    _conversationId = open;
    _statusLine = status;
    _isConnected = s.isConnected();
    _isBusy = isBusy;
    _isLoadingConversations = s.isLoadingConversations();
    emit changed();
}

QStringList ChatPageScaffold::attachmentNames() const
{
    // The names are in the order of _attachmentPaths, so an index in one list fits the other.
    QStringList names;
    for (const QString &path : _attachmentPaths)
        names << QFileInfo(path).fileName();
    return names;
}

void ChatPageScaffold::newConversation()
{
    if (_controller)
        _controller->clearMessages();
}

void ChatPageScaffold::openConversation(const QString &conversationId)
{
    const QString id = conversationId.trimmed();
    if (!_controller || id.isEmpty())
        return;
    _controller->addConversation(id);
    _controller->loadMessages(id);
}

// True means the message was taken on, not that it was delivered; a later failure is reported
// through sendFailed with the text. It returns false with no controller, during an upload, or when
// there is neither text nor a file.
bool ChatPageScaffold::send(const QString &text)
{
    if (!_controller || _uploading || (text.trimmed().isEmpty() && _attachmentPaths.isEmpty()))
        return false;
    // As the composer does: a new chat gets a local id and a list entry before the request.
    const bool createdHere = _controller->isNewConversation();
    // createdHere travels along to the result handlers: on failure they remove the list entry only
    // if it was made for this message, so an existing conversation stays.
    const QString id =
        createdHere ? _controller->createConversationId() : trimmedOf(_controller->state().conversationId());
    _controller->optimisticUpsertConversation(id, text.trimmed());
    // The copy carries the files through the upload and the request, while the member is emptied
    // so that the composer shows none.
    const QStringList paths = _attachmentPaths;
    _attachmentPaths.clear();
    if (paths.isEmpty()) {
        emit changed();
        sendNow(text, id, createdHere, {}, {});
        return true;
    }
    // Set before the upload starts, so a second send() is refused until the result arrives, and
    // before onStateChanged(), so the status line shows the upload.
    _uploading = true;
    onStateChanged();
    // Needed besides onStateChanged(), which compares neither the attachment list nor the upload
    // flag and may stay silent.
    emit changed();
    QPointer<ChatPageScaffold> self(this);
    _controller->uploadAttachmentPaths(paths, {}, [](const QString &, double) {})
        .onFinished(this,
                    [self, text, id, createdHere, paths](
                        const core::Expected<ChatMessageCoordinator::UploadedAttachments, UploadFailure> &r) {
                        // Cleared on both outcomes and before onStateChanged(); otherwise the
                        // status line would go on showing the upload and send() would keep
                        // refusing.
                        self->_uploading = false;
                        if (!r) {
                            if (createdHere && self->_controller)
                                self->_controller->removeConversationById(id);
                            self->_attachmentPaths = paths;
                            self->onStateChanged();
                            emit self->changed();
                            emit self->sendFailed(text);
                            return;
                        }
                        // Walking the paths keeps the order in which the files were picked,
                        // whatever order the result has; a path without an entry in the result is
                        // passed over.
                        QList<ChatAttachmentPayloadDto> uploaded;
                        for (const QString &p : paths)
                            if (r.value().contains(p))
                                uploaded << r.value().value(p);
                        self->onStateChanged();
                        emit self->changed();
                        self->sendNow(text, id, createdHere, paths, uploaded);
                    });
    return true;
}

void ChatPageScaffold::sendNow(const QString &text, const QString &conversationId, bool createdHere,
                               const QStringList &paths, const QList<ChatAttachmentPayloadDto> &uploaded)
{
    // An upload may have run before this call, and the controller can have been released in the
    // meantime.
    if (!_controller)
        return;
    QPointer<ChatPageScaffold> self(this);
    _controller->sendMessage(text, conversationId, {}, paths, uploaded)
        .onFinished(this, [self, text, conversationId, createdHere](const SendMessageResult &result) {
            // The controller is looked up again through the page, because it may have been
            // detached while the request was under way.
            if (!self->_controller)
                return;
            if (!result.ok) {
                if (createdHere)
                    self->_controller->removeConversationById(conversationId);
                emit self->sendFailed(text);
                return;
            }
            const QString server = trimmedOf(result.conversationId);
            // The server may answer under an id of its own. The list entry is moved to that id
            // before the reload, so the local entry and the server's one go by the same id.
            if (!server.isEmpty() && server != conversationId)
                self->_controller->remapConversationListId(conversationId, server);
            self->_controller->loadConversations();
        });
}

void ChatPageScaffold::stop()
{
    if (_controller)
        _controller->stopAgent();
}

void ChatPageScaffold::allowOnce(const QString &approvalId)
{
    if (_controller)
        _controller->resolveApproval(approvalId, u"allow-once"_s);
}

void ChatPageScaffold::deny(const QString &approvalId)
{
    if (_controller)
        _controller->resolveApproval(approvalId, u"deny"_s);
}

void ChatPageScaffold::addAttachments(const QList<QUrl> &files)
{
    bool added = false;
    for (const QUrl &url : files) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // A path already listed is skipped, and so is anything that is not an existing file, such
        // as a folder.
        if (_attachmentPaths.contains(path) || !QFileInfo(path).isFile())
            continue;
        // A file the user picked here may be previewed from disk.
        AttachmentPreviewCoordinator::instance().allowLocalFile(path);
        _attachmentPaths << path;
        added = true;
    }
    // One signal covers the whole batch, and none is sent when every url was skipped.
    if (added)
        emit changed();
}

void ChatPageScaffold::removeAttachment(const QString &path)
{
    // removeAll returns the number removed, so an unknown path causes no signal.
    if (_attachmentPaths.removeAll(path) > 0)
        emit changed();
}

void ChatPageScaffold::saveAttachment(const QString &locator, const QString &fileName)
{
    // A blank name is passed as no name at all; any other goes on unchanged, including blanks
    // around it.
    AttachmentPreviewCoordinator::instance().save(
        locator, fileName.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(fileName));
}

} // namespace osvara::chat
