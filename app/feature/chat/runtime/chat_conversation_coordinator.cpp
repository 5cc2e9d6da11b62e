/*
 * Loads the conversation and folder lists over REST, publishes them to the chat state and keeps
 * the first page in storage, so that a later start has something to show before the server
 * replies. One load runs at a time: a second caller gets the running load's future, and a reload
 * asked for meanwhile is queued behind it. Renames, moves, creations and deletions go through
 * edit(), which changes the local state only after the server has accepted the request. A reply is
 * applied only if the coordinator is not disposed and the user who was signed in when the request
 * began still is.
 */
#include "feature/chat/runtime/chat_conversation_coordinator.h"

#include "core/json/json_text.h"
#include "feature/chat/model/conversations_response.h"
#include "feature/chat/runtime/chat_runtime_keys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// Entries that are not objects or that Conversation cannot parse are skipped, so one bad row does
// not cost the rest of the list. A value that is not an array gives an empty list.
QList<Conversation> conversationsOf(const QJsonValue &list)
{
    QList<Conversation> out;
    for (const QJsonValue v : list.toArray()) {
        if (!v.isObject())
            continue;
        auto parsed = Conversation::fromJson(core::JsonText::fromQJsonValue(v).toMap());
        if (parsed)
            out.append(parsed.value());
    }
    return out;
}

// Gives a missing id and a blank one the same form, the empty string. The edits below that match
// rows against a requested id refuse an empty one first, so a row without an id cannot match
// there.
QString idOf(const std::optional<QString> &id)
{
    return id.value_or(QString()).trimmed();
}

} // namespace

// The functions hold the bare service pointer, so the service has to outlive this Rest and every
// copy of it.
ChatConversationCoordinator::Rest ChatConversationCoordinator::Rest::over(MessageNetworkService *s)
{
    Rest r;
    r.getConversations = [s](const std::optional<QString> &cursor) { return s->getConversations(cursor); };
    r.getConversationFolders = [s] { return s->getConversationFolders(); };
    r.renameConversation = [s](const QString &id, const QString &title) {
        return s->renameConversation(id, title);
    };
    r.moveConversation = [s](const QString &id, const std::optional<QString> &folder) {
        return s->moveConversationToFolder(id, folder);
    };
    r.deleteConversation = [s](const QString &id) { return s->deleteConversation(id); };
    r.createFolder = [s](const QString &name) { return s->createConversationFolder(name); };
    r.renameFolder = [s](const QString &id, const QString &name) {
        return s->renameConversationFolder(id, name);
    };
    r.deleteFolder = [s](const QString &id) { return s->deleteConversationFolder(id); };
    return r;
}

ChatConversationCoordinator::ChatConversationCoordinator(Rest rest, ErrorCheck errorOccured, Parts parts,
                                                         QObject *parent)
    : QObject(parent), _rest(std::move(rest)), _errorOccured(std::move(errorOccured)), _parts(parts)
{}

// Both lists go out in a single publish, so an observer does not see new conversations next to old
// folders.
void ChatConversationCoordinator::publishList(const QList<Conversation> &conversations,
                                              const QList<ConversationFolder> &folders)
{
    ChatState::Changes changes;
    changes.conversations = ChatConversationManager::sortedConversations(conversations);
    changes.folders = ChatConversationManager::sortedFolders(folders);
    _parts.state.publish(_parts.state.readState().copyWith(changes));
}

// Fills an empty state only: if either list already has rows, the stored copy is ignored, since it
// could replace newer data. Missing, blank or non-object content leaves the state as it is.
void ChatConversationCoordinator::seedFromCache()
{
    const ChatState state = _parts.state.readState();
    if (!state.conversations().isEmpty() || !state.folders().isEmpty())
        return;
    if (!_parts.storage.read)
        return;
    const std::optional<QString> stored = _parts.storage.read(keys::storageSidebarConversations);
    if (!stored || stored->trimmed().isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isObject())
        return;
    const QList<Conversation> conversations = conversationsOf(doc.object().value(u"conversations"_s));
    const QList<ConversationFolder> folders =
        ChatConversationManager::parseConversationFolders(doc.object().value(u"folders"_s));
    // Two empty lists are not published. The state then stays empty and loadConversations() still
    // raises its loading flag.
    if (!conversations.isEmpty() || !folders.isEmpty())
        publishList(conversations, folders);
}

// Stores the arrays as the server sent them, so seedFromCache() can read them back with the same
// parsers. A value that is not an array is stored as an empty one. The seeding does not look at
// cachedAt, so the age of the entry does not keep it from being shown.
void ChatConversationCoordinator::writeCache(const QJsonObject &conversations, const QJsonObject &folders)
{
    const QJsonValue c = conversations.value(u"data"_s);
    const QJsonValue f = folders.value(u"data"_s);
    const QJsonObject entry{{u"cachedAt"_s, QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                            {u"conversations"_s, c.isArray() ? c : QJsonArray()},
                            {u"folders"_s, f.isArray() ? f : QJsonArray()}};
    // A closed storage keeps nothing: the list still shows, only the next start is slower.
    if (_parts.storage.write)
        _parts.storage.write(keys::storageSidebarConversations,
                             QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
}

// Without a userId function the result is the empty string, so stillOwner() then depends on
// disposal alone.
QString ChatConversationCoordinator::currentUser() const
{
    return _parts.userId ? _parts.userId().trimmed() : QString();
}

// Signing out counts as a change too: a request begun by "u1" no longer matches once the current
// id is empty.
bool ChatConversationCoordinator::stillOwner(const QString &askedBy) const
{
    return !_disposed && currentUser() == askedBy;
}

// Requests already sent are not cancelled; their replies fail stillOwner() and are dropped.
// Callers waiting on a queued reload are still answered, because the handler attached to the
// running load keeps its own promise.
void ChatConversationCoordinator::dispose()
{
    _disposed = true;
    _queuedReload.reset();
}

// With appendOlder the next page is fetched from the stored cursor and merged in; otherwise the
// first page and the folders replace both lists. The future tells only that the load has ended: it
// resolves the same way after a failure, which leaves the lists and the cursor unchanged.
core::Future<core::Done> ChatConversationCoordinator::loadConversations(bool appendOlder)
{
    if (_disposed)
        return core::Future<core::Done>::ready(core::Done{});
    // Any running load is joined, whichever page it fetches. The check below covers the moment
    // when the flag is set but the future is not stored yet, for instance a call made from within
    // the publish of the loading state.
    if (_isLoadingConversations && _runningLoad)
        return *_runningLoad;
    if (_isLoadingConversations || (appendOlder && _hasReachedConversationsEnd))
        return core::Future<core::Done>::ready(core::Done{});
    if (!appendOlder)
        seedFromCache();
    const ChatState state = _parts.state.readState();
    // Taken after the seeding, so rows from storage suppress the loading flag and the refresh goes
    // on behind them.
    const bool raiseFlag = state.conversations().isEmpty() && state.folders().isEmpty();
    _isLoadingConversations = true;
    if (raiseFlag) {
        ChatState::Changes loading;
        loading.isLoadingConversations = true;
        _parts.state.publish(state.copyWith(loading));
    }
    auto conversations = _rest.getConversations(appendOlder ? _conversationsCursor : std::nullopt);
    // Older pages bring no folders. An empty ready reply takes their place, so replies keeps two
    // entries, and the checks below skip it when appendOlder is set.
    auto folders = appendOlder
                       ? core::Future<RestResult>::ready(RestResult(std::optional<core::ServerResponse>()))
                       : _rest.getConversationFolders();
    core::Promise<core::Done> done;
    QPointer<ChatConversationCoordinator> self(this);
    const QString askedBy = currentUser();
    core::whenAll(std::vector<core::Future<RestResult>>{conversations, folders})
        .onFinished(this, [self, appendOlder, raiseFlag, done,
                           askedBy](const std::vector<RestResult> &replies) {
            if (!self->stillOwner(askedBy)) {
                // Another sign-in (or none) reads the state and the store now: only the flag goes.
                self->_isLoadingConversations = false;
                self->_runningLoad.reset();
                if (raiseFlag && !self->_disposed) {
                    ChatState::Changes loaded;
                    loaded.isLoadingConversations = false;
                    self->_parts.state.publish(self->_parts.state.readState().copyWith(loaded));
                }
                return done.resolve(core::Done{});
            }
            const RestResult &list = replies.at(0);
            const RestResult &folderReply = replies.at(1);
            const bool transport = !list || (!appendOlder && !folderReply);
            // Both first-page replies must succeed before anything is published. The responses are
            // dereferenced right after this, so _errorOccured has to report an empty response as
            // an error.
            if (!transport && !self->_errorOccured(list.value()) &&
                (appendOlder || !self->_errorOccured(folderReply.value()))) {
                const QJsonObject raw = list.value()->json();
                const QList<Conversation> page = conversationsOf(raw.value(u"data"_s));
                // Read again rather than taken from the snapshot made before the request, so edits
                // applied while it was running are kept in the merge and in the folder list.
                const ChatState now = self->_parts.state.readState();
                const QList<ConversationFolder> folderList =
                    appendOlder ? QList<ConversationFolder>(now.folders().begin(), now.folders().end())
                                : ChatConversationManager::parseConversationFolders(
                                      folderReply.value()->json().value(u"data"_s));
                QJsonValue next = raw.value(u"nextCursor"_s);
                // The cursor inside data is consulted only when the top level has no nextCursor at
                // all. An explicit null there counts as present and ends the paging.
                if (next.isUndefined() && raw.value(u"data"_s).isObject())
                    next = raw.value(u"data"_s).toObject().value(u"nextCursor"_s);
                // A numeric cursor becomes text without a fraction, so 42.0 gives "42". Null and
                // other types give the empty string, which marks the end of the list and makes
                // further appendOlder calls return at once.
                const QString cursor = next.isString()   ? next.toString()
                                       : next.isDouble() ? QString::number(qint64(next.toDouble()))
                                                         : QString();
                self->_conversationsCursor = cursor.isEmpty() ? std::nullopt : std::optional<QString>(cursor);
                self->_hasReachedConversationsEnd = cursor.isEmpty();
                const QList<Conversation> current(now.conversations().begin(), now.conversations().end());
                self->publishList(appendOlder ? ChatConversationManager::mergePage(current, page) : page,
                                  folderList);
                // Only the first page is stored and timed. Writing an older page would make the
                // next start show old conversations in place of the latest ones.
                if (!appendOlder) {
                    self->writeCache(raw, folderReply.value()->json());
                    self->_firstPageLoadedAtMs = self->now();
                }
            }
            // The flag and the future are cleared before done resolves. A listener that then asks
            // for a load, as reloadConversations() does, starts a new one instead of joining the
            // one that has just ended.
            self->_isLoadingConversations = false;
            self->_runningLoad.reset();
            if (raiseFlag) {
                ChatState::Changes loaded;
                loaded.isLoadingConversations = false;
                // The state is read afresh because publishList() may just have changed it; reusing
                // the earlier snapshot would bring the old lists back.
                self->_parts.state.publish(self->_parts.state.readState().copyWith(loaded));
            }
            done.resolve(core::Done{});
        });
    // If the replies were ready at once and the handler has already run, the flag is down again,
    // and storing the future would leave a finished load looking like a running one.
    if (_isLoadingConversations)
        _runningLoad = done.future();
    return done.future();
}

// Joining the running load is not enough here, because its reply may have been produced before the
// change the caller wants to see. One follow-up load serves all callers that ask meanwhile: three
// calls during one load lead to a single extra load, and they share its future.
core::Future<core::Done> ChatConversationCoordinator::reloadConversations()
{
    if (!_isLoadingConversations || !_runningLoad)
        return loadConversations(false);
    if (_queuedReload)
        return *_queuedReload;
    core::Promise<core::Done> done;
    // Stored before the handler is attached, so that the handler's reset comes after it even if it
    // runs immediately.
    _queuedReload = done.future();
    QPointer<ChatConversationCoordinator> self(this);
    _runningLoad->onFinished(this, [self, done](const core::Done &) {
        // Cleared before the follow-up starts, so a request arriving during that load queues
        // another one instead of receiving the future of a load already under way.
        self->_queuedReload.reset();
        if (self->_disposed)
            return done.resolve(core::Done{});
        self->loadConversations(false).onFinished(self,
                                                  [done](const core::Done &) { done.resolve(core::Done{}); });
    });
    return done.future();
}

qint64 ChatConversationCoordinator::now() const
{
    return _parts.nowMs ? _parts.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

// Only the first catch-up may reuse the list, and that chance is spent even if the call merely
// joins a running load.
core::Future<core::Done> ChatConversationCoordinator::loadConversationsForCatchUp()
{
    const bool first = !_caughtUp;
    _caughtUp = true;
    if (_isLoadingConversations)
        return loadConversations(false); // joins the running load
    // At sign-in the page's own first load has just fetched the list; later catch-ups follow a
    // time away and always fetch it again.
    const qint64 age = _firstPageLoadedAtMs ? now() - *_firstPageLoadedAtMs : -1;
    // An age of -1 means no first page has loaded successfully, and a clock set back also gives a
    // negative age; both lead to a fetch. With a page loaded at 1000 and a clock at 1400 the age
    // is 400, and the list is reused if catchUpReuseMs is at least that.
    if (first && age >= 0 && age <= catchUpReuseMs)
        return core::Future<core::Done>::ready(core::Done{});
    return loadConversations(false);
}

// Takes a request that has already been started and runs apply on its JSON before resolving true,
// so the caller finds the state updated. False means that nothing was applied here; after a change
// of user the server may still have carried out the edit.
core::Future<bool> ChatConversationCoordinator::edit(core::Future<RestResult> request,
                                                     std::function<void(const QJsonObject &)> apply)
{
    core::Promise<bool> done;
    QPointer<ChatConversationCoordinator> self(this);
    const QString askedBy = currentUser();
    request.onFinished(this, [self, apply, done, askedBy](const RestResult &reply) {
        if (!self->stillOwner(askedBy))
            return done.resolve(false);
        if (!reply || self->_errorOccured(reply.value()))
            return done.resolve(false); // the list stays as it was
        apply(reply.value()->json());
        done.resolve(true);
    });
    return done.future();
}

// A blank id or title is refused without a request. The name is changed in the list as it stands
// when the reply arrives, so a load that finished meanwhile is not undone. The order of the rows
// is kept.
core::Future<bool> ChatConversationCoordinator::renameConversation(const QString &conversationId,
                                                                   const QString &title)
{
    const QString id = conversationId.trimmed();
    const QString name = title.trimmed();
    if (id.isEmpty() || name.isEmpty())
        return core::Future<bool>::ready(false);
    return edit(_rest.renameConversation(id, name), [this, id, name](const QJsonObject &) {
        const ChatState state = _parts.state.readState();
        QList<Conversation> list(state.conversations().begin(), state.conversations().end());
        for (Conversation &c : list)
            if (idOf(c.id) == id)
                c.conversationName = name;
        ChatState::Changes changes;
        changes.conversations = list;
        _parts.state.publish(state.copyWith(changes));
    });
}

core::Future<bool>
ChatConversationCoordinator::moveConversationToFolder(const QString &conversationId,
                                                      const std::optional<QString> &folderId)
{
    const QString id = conversationId.trimmed();
    const QString folder = folderId.value_or(QString()).trimmed();
    if (id.isEmpty())
        return core::Future<bool>::ready(false);
    // A missing or blank folder becomes nullopt, both in the request and in the local row, which
    // leaves the conversation in no folder: "  " gives nullopt, " f1 " gives "f1".
    const std::optional<QString> target = folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    return edit(_rest.moveConversation(id, target), [this, id, target](const QJsonObject &) {
        const ChatState state = _parts.state.readState();
        QList<Conversation> list(state.conversations().begin(), state.conversations().end());
        for (Conversation &c : list)
            if (idOf(c.id) == id)
                c.folderId = target;
        ChatState::Changes changes;
        changes.conversations = list;
        _parts.state.publish(state.copyWith(changes));
    });
}

core::Future<bool> ChatConversationCoordinator::deleteConversation(const QString &conversationId)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return core::Future<bool>::ready(false);
    // Everything kept under this id goes together: the list row, messages, approvals, status,
    // history marks and the timeline cursor. A collection newly added per conversation needs its
    // own removal here, or its entry outlives the conversation.
    return edit(_rest.deleteConversation(id), [this, id](const QJsonObject &) {
        _parts.manager.removeConversationById(id);
        auto &s = _parts.collections;
        s.messagesByConversation.remove(id);
        s.approvalsByConversation.remove(id);
        s.statusByConversation.remove(id);
        s.historyLoadedConversations.remove(id);
        s.historyLoadingConversations.remove(id);
        s.historyExhaustedConversations.remove(id);
        s.olderHistoryCursors.remove(id);
        _parts.cursors.removeCursor(id);
        // The open conversation is closed only if it is the deleted one; deleting another row
        // leaves the current view alone.
        if (idOf(_parts.state.readState().conversationId()) == id)
            _parts.state.clearOpenConversation();
    });
}

core::Future<bool> ChatConversationCoordinator::createConversationFolder(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return core::Future<bool>::ready(false);
    return edit(_rest.createFolder(n), [this](const QJsonObject &raw) {
        // The folder is accepted either under data.folder or directly under folder. If neither
        // holds an object, the lists are loaded from the server instead, and the edit resolves
        // true without waiting for that load.
        QJsonValue folder = raw.value(u"data"_s).toObject().value(u"folder"_s);
        if (!folder.isObject())
            folder = raw.value(u"folder"_s);
        if (!folder.isObject()) {
            loadConversations();
            return;
        }
        auto parsed = ConversationFolder::fromJson(core::JsonText::fromQJsonValue(folder).toMap());
        if (!parsed)
            return;
        const ChatState state = _parts.state.readState();
        QList<ConversationFolder> folders(state.folders().begin(), state.folders().end());
        // A list load that finished before this reply may already contain the new folder.
        // Replacing the entry with the same id keeps it from appearing twice.
        bool replaced = false;
        for (ConversationFolder &f : folders) {
            if (idOf(f.id) == idOf(parsed.value().id)) {
                f = parsed.value();
                replaced = true;
            }
        }
        if (!replaced)
            folders.append(parsed.value());
        ChatState::Changes changes;
        changes.folders = ChatConversationManager::sortedFolders(folders);
        _parts.state.publish(state.copyWith(changes));
    });
}

// Unlike a conversation rename, this puts the list through sortedFolders() again before
// publishing.
core::Future<bool> ChatConversationCoordinator::renameConversationFolder(const QString &folderId,
                                                                         const QString &name)
{
    const QString id = folderId.trimmed();
    const QString n = name.trimmed();
    if (id.isEmpty() || n.isEmpty())
        return core::Future<bool>::ready(false);
    return edit(_rest.renameFolder(id, n), [this, id, n](const QJsonObject &) {
        const ChatState state = _parts.state.readState();
        QList<ConversationFolder> folders(state.folders().begin(), state.folders().end());
        for (ConversationFolder &f : folders)
            if (idOf(f.id) == id)
                f = f.copyWith(n);
        ChatState::Changes changes;
        changes.folders = ChatConversationManager::sortedFolders(folders);
        _parts.state.publish(state.copyWith(changes));
    });
}

// The conversations of the folder are kept and only lose their folderId. Both lists are published
// together, so no published state has them pointing at the folder just removed.
core::Future<bool> ChatConversationCoordinator::deleteConversationFolder(const QString &folderId)
{
    const QString id = folderId.trimmed();
    if (id.isEmpty())
        return core::Future<bool>::ready(false);
    return edit(_rest.deleteFolder(id), [this, id](const QJsonObject &) {
        const ChatState state = _parts.state.readState();
        QList<Conversation> list(state.conversations().begin(), state.conversations().end());
        for (Conversation &c : list)
            if (idOf(c.folderId) == id)
                c.folderId.reset();
        QList<ConversationFolder> folders(state.folders().begin(), state.folders().end());
        folders.removeIf([&](const ConversationFolder &f) { return idOf(f.id) == id; });
        ChatState::Changes changes;
        changes.conversations = list;
        changes.folders = folders;
        _parts.state.publish(state.copyWith(changes));
    });
}

} // namespace osvara::chat
