/*
 * Holds the chat state and builds the coordinators that work on it, so views, composer and history
 * share one entry point. Parts hand back new states through publishState; replaceState then works
 * out the failure to show, drops equal states and emits stateChanged before the UI state is
 * rebuilt. Sends, uploads and stops go to the message coordinator, and their replies update
 * runtime, cursors, store and tracker. The constructor builds parts in the order they depend on
 * each other and connects last. Replies that arrive after dispose still resolve their futures but
 * leave the chat state alone.
 */
#include "feature/chat/controller/chat_controller.h"

#include "core/logging/qent_logger.h"
#include "core/network/check_for_server_error.h"
#include "core/platform/app_lifecycle.h"
#include "core/toast/qent_toast.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/controller/composer/microphone_settings.h"
#include "feature/chat/controller/composer/qt_composer_clipboard.h"
#include "feature/chat/controller/dictation/qt_audio_recorder.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/model/chat_model_keys.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace osvara::chat {

using session::SocketConnectionState;

namespace {

// A missing value and a blank one both become an empty string, so callers need one isEmpty() test:
// nullopt gives "", " c1 " gives "c1".
QString trimmedOf(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

} // namespace

ChatController::ChatController(Services services, QObject *parent)
    : ChatControllerBase(parent), _services(std::move(services)),
      _log(core::QentLogger::load(u"ChatController"_s)), _previews(*_services.previews)
{
    // Starts from the socket as it is now, since it may have connected before this controller
    // existed.
    const auto socketState = _services.socket->connectionState();
    _state = ChatState::initial(socketState == SocketConnectionState::connected,
                                socketState == SocketConnectionState::reconnecting);
    _tracker = std::make_unique<NotificationResponseTracker>(_scheduler);
    // The page gets a raw pointer; the tracker stays owned here.
    page()->setResponseTracker(_tracker.get());
    // The stored cursors and list are the user's own: another account on this computer never reads them.
    const QString owner = _services.userId ? _services.userId().trimmed() : QString();
    const core::KeyValueAccess userStorage = _services.storage.ownedBy(owner);
    // Built before the connection coordinator, which takes latestCursors() from it. The lambda
    // reads the connection flag when it is called, not when it is built.
    _cursors = std::make_unique<ChatCursorAckManager>([this] { return _state.isConnected(); },
                                                      gatewayRequestThrough(_services.socket), _scheduler,
                                                      userStorage);
    // The manager has no list of its own to keep in step: it reads the one in _state and writes
    // through publishState, so its edits reach the views like other state changes.
    _conversationManager =
        std::make_unique<ChatConversationManager>([this] { return _state.conversations().toList(); },
                                                  [this](const QList<Conversation> &list) {
                                                      ChatState::Changes c;
                                                      c.conversations = list;
                                                      publishState(_state.copyWith(c));
                                                  });
    // These three must be built in this order, because the runtime takes the store by reference
    // and the event handler takes the runtime.
    _store = std::make_unique<ChatSessionStateStore>(_collections, _port, _scheduler);
    _runtime = std::make_unique<ChatRuntimeStateCoordinator>(*_store, _scheduler);
    _events = std::make_unique<ChatTimelineEventHandler>(_scheduler, *_runtime);

    const auto errorOccured = [](const std::optional<core::ServerResponse> &r) {
        return core::CheckForServerError::errorOccured(r);
    };
    _messageCoordinator = std::make_unique<ChatMessageCoordinator>(
        ChatMessageCoordinator::Rest::over(_services.messages, _services.uploads), errorOccured, *_runtime);
    _connectionCoordinator.reset(ChatConnectionCoordinator::create(
        core::QentLogger::load(u"ChatConnectionCoordinator"_s), _services.messages, errorOccured,
        ChatConnectionCoordinator::Parts{_port, *_store, _collections, _cursors->latestCursors()}));
    _conversationCoordinator = std::make_unique<ChatConversationCoordinator>(
        ChatConversationCoordinator::Rest::over(_services.messages), errorOccured,
        ChatConversationCoordinator::Parts{
            _port, *_conversationManager, *_cursors, _collections, userStorage, {}, _services.userId});

    // The lifecycle coordinator is built last of the coordinators, as its parts refer to the
    // history, cursor, store, runtime and event objects made above. Its reloadHistory forces a
    // fresh load of the newest 30 rows rather than adding older ones.
    ChatConnectionLifecycleCoordinator::Services gateway;
    gateway.socket = _services.socket;
    gateway.token = _services.token;
    gateway.refreshToken = _services.refreshToken;
    gateway.deviceId = _services.deviceId;
    gateway.address = _services.address;
    _lifecycle = std::make_unique<ChatConnectionLifecycleCoordinator>(
        gateway,
        ChatConnectionLifecycleCoordinator::Parts{
            .state = _port,
            .history = *_connectionCoordinator,
            .cursors = *_cursors,
            .store = *_store,
            .runtime = *_runtime,
            .events = *_events,
            .scheduler = _scheduler,
            .loadConversations = [this] { return _conversationCoordinator->loadConversationsForCatchUp(); },
            .reloadHistory =
                [this](const QString &c) { return loadMessages(c, 30, false, std::nullopt, true); },
            .conversationIdentified = _services.conversationIdentified,
        });

    // The composer has to exist before the first UI state, which reports its uploads and pending
    // files.
    makeParts();
    publishUiState();

    // Binding and asking for the stored cursors come before the connection attempt, so both are
    // under way by the time a connection can come up.
    _lifecycle->bind();
    _cursors->loadPersistedCursors();
    _lifecycle->connectIfPossible();
}

ChatController::~ChatController()
{
    // Must run before releaseParts, because dispose still calls composer().
    dispose();
    releaseParts(); // they run on this controller's bridge, clock and platform pieces
}

// Conversations with a turn under way: those listed as processing, plus the open one if it is
// busy, thinking or typing. With "a" processing and "b" open and typing the result is {a, b}; with
// "b" idle it is {a}.
QSet<QString> ChatController::activeConversations(const ChatState &state)
{
    const auto busy = state.processingConversationIds();
    QSet<QString> active(busy.begin(), busy.end());
    const QString open = trimmedOf(state.conversationId());
    if (!open.isEmpty() && (state.isAgentProcessing() || state.isThinking() || state.isTyping()))
        active.insert(open);
    return active;
}

// The way in for states made by the parts. Unlike replaceState it does nothing after dispose, and
// it first lets the tracker drop conversations that are no longer active in the new state.
void ChatController::publishState(const ChatState &state)
{
    if (_disposed)
        return;
    _tracker->retainActive(activeConversations(state));
    replaceState(state);
}

// Settles the state before it is stored. The failure is worked out again from the messages, so a
// value carried in the given state does not survive if the rows say otherwise; rows whose keys are
// in _recoveredLowCreditKeys are left out. The copy is made only when the failure really differs.
void ChatController::replaceState(const ChatState &given)
{
    ChatState state = given;
    if (const auto failure = ChatActionableFailure::latestOf(state.getMessages(), _recoveredLowCreditKeys);
        failure != state.actionableFailure()) {
        ChatState::Changes c;
        c.actionableFailure = failure;
        state = state.copyWith(c);
    }
    if (state == _state)
        return; // an equal state publishes nothing
    // Stored before the signal, because slots such as the composer's chatChanged may read the
    // state back from this controller.
    _state = state;
    logAnswerProgress();
    emit stateChanged();
    publishUiState();
}

// Runs on chat state changes and also on the composer's own, so adding a file updates the views
// although the chat state is the same.
void ChatController::publishUiState()
{
    if (_disposed)
        return;
    // Null until makeParts has built the composer; until then the UI state shows no upload and no
    // pending files.
    ChatComposerController *c = composer();
    QStringList pending;
    if (c)
        for (const PendingComposerAttachment &a : c->pending())
            pending << a.file.path;
    setUiState(ChatUiState::of(_state, c && c->isUploadingAttachments(), pending));
}

namespace {
// Returns the caller's part if there is one, without taking ownership. Otherwise it makes the
// default and keeps it in parts, so the returned pointer is good only as long as that vector holds
// it. The pointer is converted to T before the type is erased, and shared_ptr<void> still destroys
// the object as its real type.
template <typename T, typename Made> T *partOr(T *given, std::vector<std::shared_ptr<void>> &parts, Made make)
{
    if (given)
        return given;
    auto made = make();
    T *raw = made.get();
    parts.push_back(std::move(made));
    return raw;
}
} // namespace

// Fills in the services of the composer and history, builds both, then wires up their signals.
// Platform pieces left null by the caller get the desktop defaults through partOr, and several
// callbacks fall back to toasts or built-in functions. Callbacks copied without a fallback, such
// as openAgentDetail, stay unset if the caller gave none.
void ChatController::makeParts()
{
    const Services::Composer &p = _services.composer;
    ChatComposerController::Services c;
    // Made first, since one bridge serves as both chat and uploader and must outlive the composer
    // that points at it.
    _composerBridge = std::make_unique<ChatComposerBridge>(*this, _services.uploads);
    c.chat = _composerBridge.get();
    c.uploader = _composerBridge.get();
    c.workspace = partOr(p.workspace, _composerParts, [] { return std::make_shared<WorkspaceSlots>(); });
    c.replyContext = partOr(p.replyContext, _composerParts,
                            [] { return std::make_shared<ScheduledReplyContextProvider>(); });
    c.clipboard = partOr(p.clipboard, _composerParts, [] { return std::make_shared<QtComposerClipboard>(); });
    c.haptics =
        partOr(p.haptics, _composerParts, [] { return std::make_shared<core::QentHapticsFeedback>(); });
    c.recorder = partOr(p.recorder, _composerParts, [] { return std::make_shared<QtAudioRecorder>(); });
    c.permission =
        partOr(p.permission, _composerParts, [] { return std::make_shared<GrantedMicrophonePermission>(); });
    c.scheduler = &_scheduler;
    // Copied to a local so that the lambda holds the service pointer itself and not this
    // controller.
    MessageNetworkService *messages = _services.messages;
    c.transcribe = [messages](const QString &id, const QString &path) {
        return messages->transcribeAudio(id, path);
    };
    c.showError = p.showError ? p.showError : [](const QString &m) { core::QentToast::showError(m); };
    c.reportUploadFailure = p.reportUploadFailure;
    c.privacyNoticeSeen = p.privacyNoticeSeen ? p.privacyNoticeSeen : &dictationPrivacyNoticeSeen;
    c.markPrivacyNoticeSeen =
        p.markPrivacyNoticeSeen ? p.markPrivacyNoticeSeen : &markDictationPrivacyNoticeSeen;
    c.openMicrophoneSettings =
        p.openMicrophoneSettings ? p.openMicrophoneSettings : &openDesktopMicrophoneSettings;
    c.temporaryDirectory = p.temporaryDirectory;
    c.mentions = p.mentions;
    c.modelStrength = p.modelStrength;
    // The two callbacks take their arguments in opposite order: the composer gives title then
    // message, the toast wants message then title.
    c.showHint = p.showHint ? p.showHint : [](const QString &title, const QString &m) {
        core::QentToast::showHint(m, title);
    };
    c.openAgentDetail = p.openAgentDetail;
    c.browseAgents = p.browseAgents;
    c.openScheduledTasks = p.openScheduledTasks;
    c.education = p.education;
    // A file attached here may be previewed from disk.
    c.allowPreview = [this](const QString &path) { _previews.allowLocalFile(path); };

    ConversationHistoryController::Services h;
    h.port = &_historyPort;
    h.showSuccess = _services.history.showSuccess;
    h.showError = _services.history.showError;
    h.journeyEnabled = _services.history.journeyEnabled;
    h.chooseJourneyGoal = _services.history.chooseJourneyGoal;
    h.education = _services.composer.education;
    h.scheduler = &_scheduler;
    h.reducedMotion = _services.reducedMotion;
    // Interactive answers go out and upload through the same ports as the composer's.
    buildParts({.composer = std::move(c),
                .history = std::move(h),
                .interactiveReducedMotion = _services.reducedMotion,
                .imagePreview = MessageImagePreview::over(_previews, _services.openImagePreview)});

    ChatComposerController *part = composer();
    // Chat changes go to the composer, and composer changes come back as a new UI state only.
    // publishUiState does not emit the chat's stateChanged, so the two connections do not feed
    // each other.
    connect(this, &ChatController::stateChanged, part, &ChatComposerController::chatChanged);
    connect(part, &ChatComposerController::stateChanged, this, &ChatController::publishUiState);
    // AppLifecycle is a shared instance, so the composer is given as the context object: Qt drops
    // the connection when the composer is destroyed, and the captured pointer is not used after
    // that.
    connect(&core::AppLifecycle::instance(), &core::AppLifecycle::stateChanged, part,
            [part](Qt::ApplicationState s) { part->dictation().applicationStateChanged(s); });
}

// Called on each stored state change, yet it writes a line only when the answer's mark differs
// from the last one logged.
void ChatController::logAnswerProgress()
{
    // The open conversation's answer as it grows: the streamed activity row while it streams, the
    // newest assistant row after the user's last one once promoted. Sizes only, never the text.
    const ChatMessage *answer = nullptr;
    // Kept in a local, like rows below, because answer points into it until the end of the method.
    const auto activity = _state.activityMessages();
    // There is no break, so the last matching row wins.
    for (const ChatMessage &m : activity)
        if (m.rowKind.value_or(QString()).trimmed() == keys::rowKindActivityAssistantStreaming &&
            !m.content.text.isEmpty())
            answer = &m;
    const auto rows = _state.getMessages();
    if (!answer) {
        // Walks back from the newest row and stops at the user's last message, so an answer to an
        // earlier question is not taken for the current one. Rows [user, a1, notify] give a1; rows
        // [a1, user] give none.
        for (qsizetype i = rows.size() - 1; i >= 0 && rows.at(i).sender != MessageSender::user; --i) {
            const ChatMessage &row = rows.at(i);
            // Notifications and tool rows can follow the answer, so they are stepped over.
            const bool notice =
                (row.type && *row.type == MessageType::notify) ||
                row.rowKind.value_or(QString()).trimmed().startsWith(keys::rowKindTranscriptToolPrefix);
            if (!notice && !row.content.text.isEmpty()) {
                answer = &rows.at(i);
                break;
            }
        }
    }
    if (!answer)
        return;
    const ChatMessage &m = *answer;
    const bool streaming =
        m.isStreaming || m.rowKind.value_or(QString()).trimmed().startsWith(keys::rowKindActivityPrefix);
    const QString revision = m.streamRevision ? QString::number(*m.streamRevision) : u"-"_s;
    // Message m1 at revision 3 with 120 characters gives "m1|3|120|s" while streaming and
    // "m1|3|120" once settled. The suffix makes the end of the stream count as a change even if
    // the text did not grow.
    const QString mark = m.id + u'|' + revision + u'|' + QString::number(m.content.text.size()) +
                         (streaming ? u"|s"_s : u""_s);
    if (mark == _loggedAnswer)
        return;
    _loggedAnswer = mark;
    _log.info(
        u"answer %1 in %2: revision %3, %4 characters%5"_s.arg(m.id, trimmedOf(m.conversationId), revision)
            .arg(m.content.text.size())
            .arg(streaming ? u", streaming"_s : u", settled"_s));
}

// Wraps the coordinator's load with the follow-up that belongs to this controller, and resolves
// the result even after dispose so that a waiting caller is not left hanging.
core::Future<OlderHistoryLoadResult> ChatController::loadMessages(const QString &conversationId, int limit,
                                                                  bool appendOlder,
                                                                  const std::optional<QString> &cursor,
                                                                  bool forceRefresh)
{
    core::Promise<OlderHistoryLoadResult> done;
    const QString c = conversationId.trimmed();
    _connectionCoordinator->loadMessages(conversationId, appendOlder, cursor, forceRefresh, limit)
        .onFinished(this, [this, c, appendOlder, done](const OlderHistoryLoadResult &result) {
            if (!_disposed) {
                // Both kinds of load report the cursor. Only a load of the newest rows reconciles
                // the running turn, as older pages say nothing about whether it has ended.
                _cursors->afterConversationCursorAdvanced(c);
                if (!appendOlder)
                    _runtime->reconcileConversationRuntimeState(c);
            }
            done.resolve(result);
        });
    return done.future();
}

// Gives one of three outcomes: ignored with no open chat or a load already running, exhausted when
// there is nothing older, otherwise a real load from the stored cursor.
core::Future<OlderHistoryLoadResult> ChatController::loadMoreMessages(int limit)
{
    const QString c = trimmedOf(_state.conversationId());
    if (c.isEmpty() || _collections.historyLoadingConversations.contains(c))
        return core::Future<OlderHistoryLoadResult>::ready(OlderHistoryLoadResult::ignored());
    if (_collections.historyExhaustedConversations.contains(c))
        return core::Future<OlderHistoryLoadResult>::ready(OlderHistoryLoadResult::exhausted());
    const QString cursor = trimmedOf(_collections.olderHistoryCursors.value(c));
    if (!cursor.isEmpty())
        return loadMessages(c, limit, true, cursor, true);
    // Without a cursor there is no older page to ask for. Marking the conversation makes the next
    // call stop at the check above and canLoadMoreMessages answer false.
    _collections.historyExhaustedConversations.insert(c);
    return core::Future<OlderHistoryLoadResult>::ready(OlderHistoryLoadResult::exhausted());
}

// Applies the same tests as loadMoreMessages but changes nothing, so views can ask freely. A given
// id wins over the open one even if blank, and a blank id gives false.
bool ChatController::canLoadMoreMessages(const std::optional<QString> &conversationId) const
{
    const QString c = trimmedOf(conversationId ? conversationId : _state.conversationId());
    if (c.isEmpty() || _collections.historyLoadingConversations.contains(c) ||
        _collections.historyExhaustedConversations.contains(c))
        return false;
    return !trimmedOf(_collections.olderHistoryCursors.value(c)).isEmpty();
}

// The argument has no effect here; the coordinator is asked with false either way.
core::Future<core::Done> ChatController::loadConversations(bool)
{
    return _conversationCoordinator->loadConversations(false);
}

core::Future<core::Done> ChatController::reloadConversations()
{
    return _conversationCoordinator->reloadConversations();
}

core::Future<core::Done> ChatController::loadMoreConversations()
{
    return _conversationCoordinator->loadMoreConversations();
}

// Empties the open chat and leaves the conversation list and the per-conversation collections
// alone. Fields not set in Changes keep their value, so clearValue is needed to say "make this
// empty" rather than "leave this as it is".
void ChatController::clearMessages()
{
    _lifecycle->setInflightConversationId(std::nullopt);
    ChatState::Changes c;
    c.messages = QList<ChatMessage>();
    c.activityMessages = QList<ChatMessage>();
    c.pendingApprovals = QList<PendingApproval>();
    c.conversationId = clearValue<QString>();
    c.typingMessage = clearValue<QString>();
    c.activityLabel = clearValue<QString>();
    c.activityIcon = clearValue<ActivityIcon>();
    c.isTyping = false;
    c.isLoadingMessages = false;
    c.isAgentProcessing = false;
    c.isThinking = false;
    replaceState(_state.copyWith(c));
}

// Opening a different conversation ends the watch on the one in flight: with "a" in flight,
// opening "b" clears it, while opening "a" again keeps it.
void ChatController::addConversation(const QString &conversationId)
{
    const QString id = conversationId.trimmed();
    if (!id.isEmpty() && !inflight().isEmpty() && id != inflight())
        _lifecycle->setInflightConversationId(std::nullopt);
    if (!id.isEmpty() && id != trimmedOf(_state.conversationId()))
        _log.info(u"open conversation %1"_s.arg(id));
    _store->addConversation(conversationId);
}

// Makes a local id such as "chat-1a2b3c4d", from the first eight hex digits of a random UUID,
// opens it and gives it a list entry with an empty preview. The id stands until a send's reply
// names another one.
QString ChatController::createConversationId()
{
    QString id = u"chat-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    addConversation(id);
    optimisticUpsertConversation(id, QString());
    return id;
}

QString ChatController::createConversationInFolder(const QString &folderId)
{
    const QString folder = folderId.trimmed();
    if (folder.isEmpty())
        return createConversationId();
    QString id = u"chat-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    // Noted before the chat is opened, because sendMessage looks the folder up here for its
    // request and remapConversationId carries it over to the server's id.
    _conversationManager->pendingConversationFolders().insert(id, folder);
    addConversation(id);
    optimisticUpsertConversation(id, QString(), folder);
    return id;
}

void ChatController::optimisticUpsertConversation(const QString &conversationId, const QString &preview,
                                                  const std::optional<QString> &folderId)
{
    _conversationManager->optimisticUpsertConversation(conversationId, folderId, preview);
}

void ChatController::removeConversationById(const QString &conversationId)
{
    _conversationManager->removeConversationById(conversationId);
}

void ChatController::remapConversationListId(const QString &oldId, const QString &newId)
{
    _conversationManager->remapConversationListId(oldId, newId);
}

// Moves what is kept under a local id to the server's id. Runtime, cursors and pending folder move
// first, since the store needs to know from the runtime whether the server's turn stands. With a
// blank or unchanged old id those steps are skipped and only the store is told.
void ChatController::remapConversationId(const std::optional<QString> &oldId, const QString &newId)
{
    const QString o = trimmedOf(oldId);
    const QString n = newId.trimmed();
    const bool moves = !o.isEmpty() && o != n;
    bool serverTurnStands = false;
    if (moves) {
        serverTurnStands = _runtime->remapConversation(o, n);
        _cursors->remapCursor(o, n);
        _conversationManager->carryPendingConversationFolder(o, n);
    }
    _store->remapConversationId(oldId, newId, serverTurnStands);
    // the merged rows may already hold the answer that ends the turn
    if (moves)
        _runtime->reconcileConversationRuntimeState(n);
}

// Sends one message and settles the conversation by the reply. The trimmed id taken at the start
// serves as the key throughout, because the open conversation may have changed by the time the
// reply comes.
core::Future<SendMessageResult>
ChatController::sendMessage(const QString &text, const std::optional<QString> &conversationId,
                            const core::JsonObject &metadata, const QStringList &attachmentPaths,
                            const QList<ChatAttachmentPayloadDto> &inboundAttachments)
{
    const QString key = trimmedOf(conversationId);
    _log.info(
        u"send to %1: %2 characters, %3 attachments"_s.arg(key.isEmpty() ? u"a new conversation"_s : key)
            .arg(text.trimmed().size())
            .arg(attachmentPaths.size() + inboundAttachments.size()));
    _runtime->resumeConversation(key);
    // Numbers the sends so that a reply can tell whether it is still the latest for its
    // conversation. If sends 5 and 6 go to the same chat, the reply to 5 finds 6 stored and does
    // not register with the tracker.
    const int sequence = ++_sendSequence;
    _latestSendByConversation.insert(key, sequence);
    // The response tracked for an earlier message no longer counts once a new one goes out.
    _tracker->remove(key);
    std::optional<QString> folder;
    // A send without an id has no folder to look up and nothing to mark as in flight yet.
    if (!key.isEmpty()) {
        if (_conversationManager->pendingConversationFolders().contains(key))
            folder = _conversationManager->pendingConversationFolders().value(key);
        // Marked before the request goes out; the reply compares against it to see whether this
        // conversation is still the one in flight.
        _lifecycle->setInflightConversationId(key);
    }
    const QString userId = _services.userId ? _services.userId() : QString();
    core::Promise<SendMessageResult> done;
    QPointer<ChatController> self(this);
    _messageCoordinator
        ->sendMessage(attachmentPaths, text, conversationId, folder, inboundAttachments, metadata, userId)
        .onFinished(this, [self, key, sequence, conversationId, done](const SendMessageResult &result) {
            // After dispose the caller still gets the result, but no part is touched.
            if (!self || self->_disposed)
                return done.resolve(result);
            const QString server = trimmedOf(result.conversationId);
            if (result.ok && !server.isEmpty() && server != conversationId.value_or(QString())) {
                // Comes before the in-flight and tracker steps below, which look the conversation
                // up under the server's id.
                self->remapConversationId(conversationId, server);
                // a turn that ended before the reply came is no longer in flight
                if (self->inflight() == key)
                    self->_lifecycle->setInflightConversationId(self->_runtime->hasActiveTurn(server)
                                                                    ? std::optional<QString>(server)
                                                                    : std::nullopt);
            } else if (!result.ok && self->inflight() == key) {
                // Only cleared if it is still this send's key, so a failed reply does not wipe the
                // mark of another conversation.
                self->_lifecycle->setInflightConversationId(std::nullopt);
            }
            if (result.ok) {
                // For key "chat-1a2b3c4d" and server id "c9" this is "c9". The sequence is looked
                // up under the original key, where it was stored, while the activity check uses
                // the final id.
                const QString finalId = server.isEmpty() ? key : server;
                if (self->_latestSendByConversation.value(key) == sequence && result.clientMessageId &&
                    !finalId.isEmpty() && activeConversations(self->_state).contains(finalId))
                    self->_tracker->accepted(finalId, *result.clientMessageId);
            }
            if (result.ok)
                self->_log.info(u"send accepted in %1"_s.arg(
                    trimmedOf(result.conversationId).isEmpty() ? key : trimmedOf(result.conversationId)));
            else
                self->_log.warning(u"send to %1 failed"_s.arg(key));
            // Resolved last, so the caller's own follow-up finds the ids already moved.
            done.resolve(result);
        });
    return done.future();
}

core::Future<core::Expected<ChatMessageCoordinator::UploadedAttachments, UploadFailure>>
ChatController::uploadAttachmentPaths(const QStringList &paths,
                                      const ChatUploadService::CancelTokens &cancelTokens,
                                      ChatUploadService::Progress progress,
                                      ChatUploadService::StateReport onAttachmentUploadState,
                                      const QHash<QString, QString> &resumeMultipartUploadIds)
{
    return _messageCoordinator->uploadAttachmentPaths(paths, cancelTokens, std::move(progress),
                                                      std::move(onAttachmentUploadState),
                                                      resumeMultipartUploadIds);
}

// Asks for the open conversation's turn to be stopped. While one stop is pending, a second for the
// same conversation answers false at once and sends nothing.
core::Future<bool> ChatController::stopAgent()
{
    const QString c = trimmedOf(_state.conversationId());
    if (c.isEmpty() || _stoppingConversations.contains(c))
        return core::Future<bool>::ready(false);
    _stoppingConversations.insert(c);
    // Opens the stopping phase in the runtime before the request; the reply closes it with
    // finishStopping, whether or not the stop worked.
    _runtime->beginStopping(c);
    core::Promise<bool> done;
    QPointer<ChatController> self(this);
    _messageCoordinator->stopAgent(c).onFinished(this, [self, c, done](const bool &stopped) {
        // Taken out on success and failure alike, otherwise a failed stop would block later
        // attempts.
        self->_stoppingConversations.remove(c);
        if (!self->_disposed) {
            self->_runtime->finishStopping(c, stopped);
            // Needs both the positive reply and the runtime's own view after finishStopping; if
            // the runtime does not count the turn as stopped, buffers and in-flight mark are kept.
            if (stopped && self->_runtime->isStopped(c)) {
                self->_events->clearConversationBuffers(c);
                // a stopped turn is over: its history is not watched for news any more
                if (self->inflight() == c)
                    self->_lifecycle->setInflightConversationId(std::nullopt);
            }
        }
        done.resolve(stopped);
    });
    return done.future();
}

core::Future<bool> ChatController::resolveApproval(const QString &approvalId, const QString &decision)
{
    // Taken now and not in the reply, since the user may have opened another chat by then and the
    // approval belongs to this one.
    const std::optional<QString> c = _state.conversationId();
    core::Promise<bool> done;
    QPointer<ChatController> self(this);
    _messageCoordinator->resolveApproval(approvalId, c, decision)
        .onFinished(this, [self, approvalId, c, done](const bool &ok) {
            // A refused request leaves the approval in place, so it can be answered again.
            if (!ok || self->_disposed)
                return done.resolve(ok);
            // The request went out with the trimmed id; the banner is found by the same one.
            self->_store->removePendingApproval(approvalId.trimmed(), c);
            // A notification still shown for this approval is dealt with now.
            if (!self->_services.clearDeliveredEvent)
                return done.resolve(true);
            self->_services.clearDeliveredEvent(u"action:"_s + approvalId.trimmed())
                .onFinished(self, [done](const core::Done &) { done.resolve(true); });
        });
    return done.future();
}

// Takes the approval out of the local store only; no decision is sent.
void ChatController::dismissPendingApproval(const QString &approvalId, const QString &conversationId)
{
    _store->removePendingApproval(approvalId, conversationId);
}

core::Future<core::Expected<bool, core::QentAppException>>
ChatController::deleteSingleMessage(const ChatMessage &message)
{
    using Result = core::Expected<bool, core::QentAppException>;
    core::Promise<Result> done;
    const QString id = message.id.trimmed();
    QPointer<ChatController> self(this);
    _messageCoordinator->deleteMessage(id).onFinished(this, [self, id, done](const Result &r) {
        // The row goes only when the call succeeded and its value is true. An error or a false
        // leaves the message and is passed on to the caller as it came.
        if (r && r.value() && !self->_disposed)
            self->_store->deleteMessage(id);
        done.resolve(r);
    });
    return done.future();
}

// Shuts the parts down once; later calls, including the one from the destructor, return at the
// flag.
void ChatController::dispose()
{
    if (_disposed)
        return;
    // Set before the parts are stopped, so a state that one of them publishes on the way down is
    // dropped by publishState.
    _disposed = true;
    _conversationCoordinator->dispose();
    _tracker->dispose();
    _cursors->dispose();
    // Waiting acknowledgements are flushed before the lifecycle is unbound.
    _cursors->flushPendingAcks();
    _lifecycle->unbind();
    _events->dispose();
    _runtime->dispose();
    composer()->dispose();
    setUiState(ChatUiState{}); // the views show an inactive, empty chat
}

// Retires low-credit failures that a higher balance has overcome. A row that failed with 5 credits
// is marked at a balance of 20 but not at 5; a row with no recorded amount counts as 0. A blank id
// covers every stored conversation, a given one only itself.
void ChatController::resolveRecoveredLowCreditFailures(qint64 balanceCredits,
                                                       const std::optional<QString> &conversationId)
{
    const QString only = conversationId.value_or(QString()).trimmed();
    // The order of the tests matters: errorDetails is read only for rows that isLowCreditFailure
    // has accepted.
    auto mark = [&](const SharedRows &rows) {
        for (const ChatMessage &row : rows)
            if (ChatActionableFailure::isLowCreditFailure(row) &&
                row.errorDetails->availableCreditsAtFailure.value_or(0) < balanceCredits)
                _recoveredLowCreditKeys.insert(ChatActionableFailure::keyOf(row));
    };
    for (auto it = _collections.messagesByConversation.cbegin();
         it != _collections.messagesByConversation.cend(); ++it)
        if (only.isEmpty() || it.key().trimmed() == only)
            mark(it.value());
    // The open chat's rows are read from the state as well as from the collections. Marking a row
    // twice does no harm, as the keys form a set.
    if (only.isEmpty() || only == trimmedOf(_state.conversationId()))
        mark(_state.getMessages());
    // Handing in the current state is enough: replaceState works the failure out again with the
    // new keys and publishes only if it changed.
    replaceState(_state);
}

// View events can still arrive after dispose, so this and the handlers below for new, open and
// more check the flag first.
void ChatController::viewOpened()
{
    if (!_disposed)
        loadConversations();
}

void ChatController::newConversation()
{
    if (!_disposed)
        clearMessages();
}

void ChatController::openConversation(const QString &conversationId)
{
    const QString id = conversationId.trimmed();
    if (_disposed || id.isEmpty())
        return;
    // Opens the conversation before its history is requested, so the rows arrive for a chat that
    // is already current.
    addConversation(id);
    loadMessages(id);
}

void ChatController::requestMoreConversations()
{
    if (!_disposed)
        loadMoreConversations();
}

void ChatController::saveAttachment(const QString &locator, const QString &fileName)
{
    // A blank name becomes nullopt, leaving no name to save under; any other name is passed on as
    // typed, without trimming.
    _previews.save(locator, fileName.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(fileName));
}

} // namespace osvara::chat
