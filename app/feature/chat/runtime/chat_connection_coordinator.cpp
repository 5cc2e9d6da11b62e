/*
 * Loads a conversation's history and pending approvals, and brings its newest rows up to date from
 * a socket reply. loadMessages turns away repeated loads and starts a batch; fetchBatchStep asks
 * for page after page until the visible rows begin with a user's message or the history ends. Only
 * then does applyMessagesResponse merge the rows into the shared collections and, if the
 * conversation is the open one, publish them. syncLatestMessages gives its reply the shape of a
 * history reply and sends it down the same path. The loading, loaded and exhausted marks in the
 * collections decide what a later load may do.
 */
#include "feature/chat/runtime/chat_connection_coordinator.h"

#include "core/json/json_read.h"
#include "core/json/json_text.h"
#include "feature/chat/model/messages_response.h"
#include "feature/chat/runtime/timeline_cursor.h"

#include <QJsonArray>
#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

// The text form of a JSON value: texts as they are, numbers in decimal, booleans as words.
std::optional<QString> connectionTextOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers are written without a fraction, so a numeric id 42 becomes "42". Other
        // numbers get 17 significant digits, enough to read the same double back.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return std::nullopt;
}

// Missing values, nulls, objects and arrays all become the empty text, so callers need only one
// test for "not given".
QString trimmedText(const QJsonValue &v)
{
    return connectionTextOf(v).value_or(QString()).trimmed();
}

// Order of the completeness test: one row per key, oldest first, ties by id.
QList<ChatMessage> sortByCursorOrder(const QList<ChatMessage> &rows)
{
    QList<QString> order;
    QHash<QString, ChatMessage> byKey;
    for (const ChatMessage &row : rows) {
        QString key = row.id.trimmed();
        if (key.isEmpty())
            key = row.clientMessageId.value_or(QString()).trimmed();
        // A row with neither id is known by its time, sender and text; two such rows that agree in
        // all three count as one.
        if (key.isEmpty())
            key = (row.createdAt ? row.createdAt->toIso8601() : QString()) + u'|' + row.sender.jsonValue() +
                  u'|' + row.content.text;
        // A repeated key keeps its first place in the order but takes the content of the later
        // row.
        if (!byKey.contains(key))
            order.append(key);
        byKey.insert(key, row);
    }
    QList<ChatMessage> out;
    for (const QString &key : order)
        out.append(byKey.value(key));
    std::stable_sort(out.begin(), out.end(), [](const ChatMessage &a, const ChatMessage &b) {
        // A row without a date counts as time 0 and so sorts ahead of rows dated after the epoch.
        const qint64 ta = a.createdAt ? a.createdAt->microsecondsSinceEpoch : 0;
        const qint64 tb = b.createdAt ? b.createdAt->microsecondsSinceEpoch : 0;
        if (ta != tb)
            return ta < tb;
        return a.id < b.id;
    });
    return out;
}

std::optional<ChatDateTime> parseDate(const QJsonValue &v)
{
    // A JSON number is taken as milliseconds since the epoch. A text goes to the date parser, even
    // when it consists of digits.
    if (v.isDouble())
        return ChatDateTime::fromMillisecondsSinceEpoch(qint64(v.toDouble()), false);
    const QString text = trimmedText(v);
    if (text.isEmpty())
        return std::nullopt;
    return ChatDateTime::parse(text);
}

std::optional<MessagesResponse> readRows(const QJsonObject &body, QString *error)
{
    auto parsed = MessagesResponse::fromJson(core::JsonText::fromQJsonValue(body).toMap());
    if (!parsed) {
        *error = parsed.error().message;
        return std::nullopt;
    }
    return parsed.value();
}

} // namespace

// The state of one loadMessages call, shared by the reply callbacks of its successive requests.
// The parsed rows serve the completeness test, while the raw ones are kept to build the single
// payload handed over at the end. Nothing in here is visible to the store or the state before the
// result resolves.
struct ChatConnectionCoordinator::Batch {
    QString conversationId;
    std::optional<QString> cursor;
    int limit = 30;
    QList<ChatMessage> rows;
    QJsonArray raw;
    std::optional<QString> latest;
    int requests = 0;
    core::Promise<std::optional<QJsonObject>> result;
};

ChatConnectionCoordinator::ChatConnectionCoordinator(core::QentLogger logger, FetchHistory fetchHistory,
                                                     FetchApprovals fetchApprovals, ErrorCheck errorOccured,
                                                     Parts parts, QObject *parent)
    : QObject(parent), _logger(std::move(logger)), _fetchHistory(std::move(fetchHistory)),
      _fetchApprovals(std::move(fetchApprovals)), _errorOccured(std::move(errorOccured)), _parts(parts),
      _olderPages(parts.store.processor(), &ChatConnectionCoordinator::isHiddenTimelineMessage)
{}

void ChatConnectionCoordinator::setLoadingMessages(bool loading)
{
    ChatState::Changes changes;
    changes.isLoadingMessages = loading;
    _parts.state.publishFlags(_parts.state.readState().copyWith(changes));
}

ChatConnectionCoordinator *ChatConnectionCoordinator::create(core::QentLogger logger,
                                                             MessageNetworkService *service,
                                                             ErrorCheck errorOccured, Parts parts,
                                                             QObject *parent)
{
    // The lambdas hold the service as a bare pointer, so it has to outlive the coordinator.
    return new ChatConnectionCoordinator(
        std::move(logger),
        [service](const QString &c, const std::optional<QString> &k, int n) {
            return service->getMessages(c, k, n);
        },
        [service](const QString &c) { return service->getConversationApprovals(c); }, std::move(errorOccured),
        parts, parent);
}

bool ChatConnectionCoordinator::isHiddenTimelineMessage(const ChatMessage &row)
{
    // Only notify rows whose event type begins with "approval." are hidden: "Approval.Requested"
    // is, as the case is levelled first, while plain "approval" without the dot stays visible.
    if (row.type != MessageType::notify)
        return false;
    const QString eventType = core::json::textForm(row.content.metadata.value(u"eventType"_s))
                                  .value_or(QString())
                                  .trimmed()
                                  .toLower();
    return eventType.startsWith(u"approval."_s);
}

QList<ChatMessage> ChatConnectionCoordinator::withoutHidden(const QList<ChatMessage> &rows) const
{
    QList<ChatMessage> out;
    for (const ChatMessage &row : rows)
        if (!isHiddenTimelineMessage(row))
            out.append(row);
    return out;
}

QList<ChatMessage> ChatConnectionCoordinator::withoutHidden(const SharedRows &rows) const
{
    QList<ChatMessage> out;
    for (const ChatMessage &row : rows)
        if (!isHiddenTimelineMessage(row))
            out.append(row);
    return out;
}

std::optional<QString> ChatConnectionCoordinator::extractNextCursor(const QJsonObject &payload)
{
    // A cursor at the top level wins over one inside "data". In a history reply "data" is normally
    // the array of rows, and then only the top level counts.
    const QString top = trimmedText(payload.value(u"nextCursor"_s));
    if (!top.isEmpty())
        return top;
    const QJsonValue data = payload.value(u"data"_s);
    if (data.isObject()) {
        const QString inner = trimmedText(data.toObject().value(u"nextCursor"_s));
        if (!inner.isEmpty())
            return inner;
    }
    return std::nullopt;
}

std::optional<QString> ChatConnectionCoordinator::extractLatestCursor(const QJsonObject &payload)
{
    const QString given = trimmedText(payload.value(u"latestCursor"_s));
    if (!given.isEmpty())
        return given;
    // Without a cursor in the reply, one is built from the newest row. Rows without a readable
    // "createdAt" text are passed over, and if none is left there is no cursor.
    const QJsonValue data = payload.value(u"data"_s);
    if (!data.isArray())
        return std::nullopt;
    std::optional<ChatDateTime> bestTime;
    QString bestId;
    for (const QJsonValue v : data.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject row = v.toObject();
        const QJsonValue created = row.value(u"createdAt"_s);
        if (!created.isString() || created.toString().trimmed().isEmpty())
            continue;
        const auto time = ChatDateTime::parse(created.toString().trimmed());
        if (!time)
            continue;
        QString id = trimmedText(row.value(u"id"_s));
        // "_id" stands in only when "id" is absent or null; an "id" that is present but blank
        // stays blank.
        if (!row.contains(u"id"_s) || row.value(u"id"_s).isNull())
            id = trimmedText(row.value(u"_id"_s));
        // The later time wins and, at equal times, the greater id: of "b1" and "b2" the second is
        // taken. This is the same tie rule as in sortByCursorOrder.
        if (!bestTime || time->microsecondsSinceEpoch > bestTime->microsecondsSinceEpoch ||
            (time->microsecondsSinceEpoch == bestTime->microsecondsSinceEpoch && id > bestId)) {
            bestTime = time;
            bestId = id;
        }
    }
    if (!bestTime)
        return std::nullopt;
    // A newest row without an id gives its time alone as the cursor.
    return bestId.isEmpty() ? bestTime->toIso8601() : timeline_cursor::make(*bestTime, bestId);
}

QList<PendingApproval> ChatConnectionCoordinator::extractPendingApprovals(const QJsonObject &body,
                                                                          const QString &conversationId,
                                                                          const ChatDateTime &now)
{
    QList<PendingApproval> out;
    const QJsonObject data = body.value(u"data"_s).toObject();
    QJsonValue list = body.value(u"pendingApprovals"_s);
    // Only an absent key leads to the list inside "data". A null at the top level counts as given
    // and yields no approvals.
    if (list.isUndefined())
        list = data.value(u"pendingApprovals"_s);
    if (!list.isArray())
        return out;
    for (const QJsonValue v : list.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject item = v.toObject();
        const QString id = trimmedText(item.value(u"id"_s));
        if (id.isEmpty())
            continue;
        const QString summary = trimmedText(item.value(u"summary"_s));
        const ChatDateTime createdAt = parseDate(item.value(u"createdAt"_s)).value_or(now);
        // Without a readable expiry an approval lasts 120,000,000 microseconds, two minutes, from
        // its creation: created at 10:00:00, it ends at 10:02:00. An approval whose creation time
        // is missing too counts from now.
        const ChatDateTime expiresAt =
            parseDate(item.value(u"expiresAt"_s))
                .value_or(ChatDateTime{createdAt.microsecondsSinceEpoch + 120'000'000, createdAt.isUtc});
        // The end itself is already too late: at exactly 10:02:00 the approval of that example is
        // dropped.
        if (now.microsecondsSinceEpoch >= expiresAt.microsecondsSinceEpoch)
            continue;
        out.append(PendingApproval{id, summary.isEmpty() ? u"Approval required"_s : summary, conversationId,
                                   createdAt, expiresAt, false});
    }
    return out;
}

core::Future<OlderHistoryLoadResult>
ChatConnectionCoordinator::loadMessages(const QString &conversationId, bool appendOlder,
                                        const std::optional<QString> &cursor, bool forceRefresh, int limit)
{
    using Result = OlderHistoryLoadResult;
    auto &sets = _parts.collections;
    const QString c = conversationId.trimmed();
    // One load per conversation at a time, in either direction: while a refresh runs, a request
    // for older rows is ignored, and the other way round.
    if (c.isEmpty() || sets.historyLoadingConversations.contains(c))
        return core::Future<Result>::ready(Result::ignored());
    if (appendOlder && sets.historyExhaustedConversations.contains(c))
        return core::Future<Result>::ready(Result::exhausted());
    // This early display is for a conversation that is already open and loaded. It does not
    // replace the request, which goes out in any case; forceRefresh only skips the display.
    if (!appendOlder && !forceRefresh && sets.historyLoadedConversations.contains(c) &&
        sets.messagesByConversation.contains(c) &&
        _parts.state.readState().conversationId().value_or(QString()).trimmed() == c) {
        // the cached rows show while the server is asked
        ChatState::Changes changes;
        changes.conversationId = std::optional<QString>(c);
        changes.messages = sets.messagesByConversation.value(c);
        changes.pendingApprovals = sets.approvalsByConversation.value(c);
        _parts.state.publish(_parts.state.readState().copyWith(changes));
        _parts.store.applyConversationStatus(c);
    }
    // Set before the request and removed when the batch resolves. Every way out of fetchBatchStep
    // therefore has to resolve the batch or ask for another page, or the conversation would ignore
    // all later loads.
    sets.historyLoadingConversations.insert(c);
    if (!appendOlder)
        setLoadingMessages(true);

    auto batch = std::make_shared<Batch>();
    batch->conversationId = c;
    batch->cursor = cursor;
    batch->limit = limit;
    core::Promise<Result> done;
    QPointer<ChatConnectionCoordinator> self(this);
    batch->result.future().onFinished(
        this, [self, c, appendOlder, done](const std::optional<QJsonObject> &payload) {
            Result result = Result::failed();
            if (payload) {
                self->applyMessagesResponse(c, appendOlder, *payload, false);
                if (!appendOlder)
                    self->loadConversationApprovals(c);
                // The remaining cursor decides the answer: with one there are older pages to ask
                // for, without one the caller learns that the history has ended.
                result = extractNextCursor(*payload) ? Result::loaded() : Result::exhausted();
            }
            // The marks are cleared before the promise resolves, so that a caller who starts the
            // next load in response is not turned away as a repeat.
            self->_parts.collections.historyLoadingConversations.remove(c);
            if (!appendOlder)
                self->setLoadingMessages(false);
            done.resolve(result);
        });
    fetchBatchStep(batch);
    return done.future();
}

void ChatConnectionCoordinator::fetchBatchStep(std::shared_ptr<Batch> batch)
{
    QPointer<ChatConnectionCoordinator> self(this);
    _fetchHistory(batch->conversationId, batch->cursor, batch->limit)
        .onFinished(this, [self, batch](const RestResult &reply) {
            if (!reply) // a transport failure: the load fails without a line
                return batch->result.resolve(std::nullopt);
            if (self->_errorOccured(reply.value()) || !reply.value())
                return batch->result.resolve(std::nullopt);
            const QJsonObject body = reply.value()->json();
            // The first page that yields a latest cursor fixes it. Further pages lead back into
            // older rows and must not move it.
            if (!batch->latest)
                batch->latest = extractLatestCursor(body);
            QString error;
            const auto page = readRows(body, &error);
            if (!page) {
                self->_logger.warning(u"History loading failed for "_s + batch->conversationId + u": "_s +
                                      error);
                return batch->result.resolve(std::nullopt);
            }
            batch->rows.append(page->data);
            const QJsonValue data = body.value(u"data"_s);
            if (data.isArray())
                for (const QJsonValue row : data.toArray())
                    if (row.isObject())
                        batch->raw.append(row);
            batch->cursor = extractNextCursor(body);
            const QList<ChatMessage> visible = self->withoutHidden(sortByCursorOrder(batch->rows));
            // A batch is complete when its oldest visible row is a user's message, so that no turn
            // is shown without the question that began it. If the oldest of 30 rows is an
            // assistant's answer, another page is fetched. Hidden rows do not count, and without a
            // further cursor the batch is accepted as it is.
            if ((!visible.isEmpty() && visible.first().sender == MessageSender::user) || !batch->cursor) {
                QJsonObject staged{{u"statusCode"_s, 200},
                                   {u"message"_s, u"Turn-complete history received"_s},
                                   {u"data"_s, batch->raw}};
                // A missing cursor is written as null, which extractNextCursor reads as none. For
                // the latest cursor a null makes extractLatestCursor work it out from the rows.
                staged.insert(u"nextCursor"_s, batch->cursor ? QJsonValue(*batch->cursor) : QJsonValue());
                staged.insert(u"latestCursor"_s, batch->latest ? QJsonValue(*batch->latest) : QJsonValue());
                return batch->result.resolve(staged);
            }
            batch->requests += 1;
            // Both limits are tested only after a page has left the batch incomplete, so a batch
            // that is complete is accepted whatever its size. Reaching either limit fails the
            // whole load, and none of the staged rows gets into the store.
            if (batch->raw.size() >= maxStagedRows) {
                self->_logger.warning(u"Refusing to reveal incomplete history for "_s +
                                      batch->conversationId + u" after "_s +
                                      QString::number(batch->raw.size()) + u" staged rows."_s);
                return batch->result.resolve(std::nullopt);
            }
            if (batch->requests >= maxBatchRequests) {
                self->_logger.warning(u"Refusing to reveal incomplete history for "_s +
                                      batch->conversationId + u" after "_s +
                                      QString::number(maxBatchRequests) + u" fallback requests."_s);
                return batch->result.resolve(std::nullopt);
            }
            // The batch now carries the cursor of the next older page; a batch without one has
            // already been resolved above.
            self->fetchBatchStep(batch);
        });
}

void ChatConnectionCoordinator::applyMessagesResponse(const QString &c, bool older,
                                                      const QJsonObject &payload, bool mergeWithExisting,
                                                      bool keepOlderHistory)
{
    auto &sets = _parts.collections;
    QString error;
    // The payload is read before anything is changed, so a malformed one leaves cursors, marks and
    // rows as they were.
    const auto response = readRows(payload, &error);
    if (!response) {
        _logger.warning(u"History staging failed for "_s + c + u": "_s + error);
        return;
    }
    const auto next = extractNextCursor(payload);
    if (!keepOlderHistory) {
        // The cursor for the next older page is replaced, even by none, which marks the history as
        // exhausted. A newest page that has a cursor lifts that mark again; an older page leaves
        // it alone.
        sets.olderHistoryCursors.insert(c, next);
        if (!next)
            sets.historyExhaustedConversations.insert(c);
        else if (!older)
            sets.historyExhaustedConversations.remove(c);
    }
    // An older page says nothing about the newest row, so it must not touch the latest cursor.
    if (!older)
        _parts.latestCursors.insert(c, extractLatestCursor(payload));
    const QList<ChatMessage> page =
        withoutHidden(_parts.store.processor().sortUniqueMessages(response->data));
    const SharedRows held = sets.messagesByConversation.value(c);
    // An older page that only goes in front costs the page: the held rows stay shared.
    std::optional<SharedRows> prepended;
    if (older)
        prepended = _olderPages.prepend(held, page);
    SharedRows rows;
    if (prepended) {
        rows = *prepended;
    } else {
        const QList<ChatMessage> cached = withoutHidden(held);
        QList<ChatMessage> merged;
        // The full merge, used for newest pages and for older ones that could not simply go in
        // front. Visible cached rows are always merged with the page, so mergeWithExisting makes a
        // difference only when there are none.
        if (older)
            merged = _parts.store.processor().mergeOlderHistoryMessages(cached, page);
        else if (mergeWithExisting || !cached.isEmpty())
            merged = _parts.store.processor().mergeLatestMessages(cached, page);
        else
            merged = page;
        // One shared list for the store and the state, so the two hold the same rows.
        rows = merged;
    }
    sets.messagesByConversation.insert(c, rows);
    sets.historyLoadedConversations.insert(c);
    const ChatState state = _parts.state.readState();
    // The collections are updated for any conversation, but the state only for the open one, as
    // the user may have moved to another while the request was under way.
    if (state.conversationId().value_or(QString()).trimmed() == c) {
        ChatState::Changes changes;
        changes.conversationId = std::optional<QString>(c);
        changes.messages = rows;
        changes.pendingApprovals = sets.approvalsByConversation.value(c);
        _parts.state.publish(state.copyWith(changes));
        _parts.store.applyConversationStatus(c);
    }
}

void ChatConnectionCoordinator::loadConversationApprovals(const QString &c)
{
    QPointer<ChatConnectionCoordinator> self(this);
    _fetchApprovals(c).onFinished(this, [self, c](const RestResult &reply) {
        if (!reply)
            return; // a transport failure leaves the stored approvals as they were
        QList<PendingApproval> approvals;
        // A reply that fails the error check, or an empty one, leaves this list empty, and that
        // empty list then replaces the stored approvals.
        if (!self->_errorOccured(reply.value()) && reply.value())
            approvals = extractPendingApprovals(reply.value()->json(), c, ChatDateTime::now());
        self->_parts.collections.approvalsByConversation.insert(c, approvals);
        // The state is read when the reply arrives, not when the request is sent, so the
        // comparison uses the conversation that is open now.
        const ChatState state = self->_parts.state.readState();
        if (state.conversationId().value_or(QString()).trimmed() == c) {
            ChatState::Changes changes;
            changes.pendingApprovals = approvals;
            self->_parts.state.publish(state.copyWith(changes));
            self->_parts.store.applyConversationStatus(c);
        }
    });
}

core::Future<bool> ChatConnectionCoordinator::syncLatestMessages(const QString &conversationId,
                                                                 const std::optional<QString> &cursor,
                                                                 const SyncSender &send)
{
    const QString c = conversationId.trimmed();
    if (c.isEmpty())
        return core::Future<bool>::ready(false);
    // A blank cursor counts as none: the reply is then treated as a fresh newest page rather than
    // as an addition to the held rows.
    const bool merge = !cursor.value_or(QString()).trimmed().isEmpty();
    core::Promise<bool> done;
    QPointer<ChatConnectionCoordinator> self(this);
    send(c, 30, cursor)
        .onFinished(this, [self, c, merge, done](const session::ClientSocketService::RequestResult &r) {
            // A failed request, or a reply without a "timeline" array, answers false and changes
            // nothing.
            if (!r || !r.value().isObject() || !r.value().toObject().value(u"timeline"_s).isArray())
                return done.resolve(false);
            const QJsonObject reply = r.value().toObject();
            QJsonObject staged{{u"statusCode"_s, 200},
                               {u"message"_s, u"Socket sync received"_s},
                               {u"data"_s, reply.value(u"timeline"_s)}};
            // Inserting an undefined value into a QJsonObject would remove the key, so a missing
            // cursor is turned into an explicit null.
            staged.insert(u"nextCursor"_s, reply.value(u"nextCursor"_s).isUndefined()
                                               ? QJsonValue()
                                               : reply.value(u"nextCursor"_s));
            staged.insert(u"latestCursor"_s, reply.value(u"latestCursor"_s).isUndefined()
                                                 ? QJsonValue()
                                                 : reply.value(u"latestCursor"_s));
            // Nothing newer than the cursor: the reply's next cursor leads back into rows already
            // held, so the older history stays where the loaded pages left it.
            auto &sets = self->_parts.collections;
            // All three conditions are needed. If no rows are held, an empty reply still has to
            // set the older-history cursor, as there are no loaded pages whose place could be
            // kept.
            const bool nothingNew = merge && reply.value(u"timeline"_s).toArray().isEmpty() &&
                                    !sets.messagesByConversation.value(c).isEmpty();
            self->applyMessagesResponse(c, false, staged, merge, nothingNew);
            done.resolve(true);
        });
    return done.future();
}

} // namespace osvara::chat
