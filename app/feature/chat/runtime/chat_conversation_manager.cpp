/*
 * Edits the sidebar's conversations and folders as plain values. The static functions sort, parse
 * and merge what they are given; the member edits fetch the list through _read, change that copy
 * and hand the whole result to _publish, so nothing is seen until the edit is complete. Ids are
 * trimmed on both sides before they are compared, and a blank id matches nothing. A folder chosen
 * under a provisional id waits in _pendingConversationFolders until a remap or a carry moves it to
 * the final id.
 */
#include "feature/chat/runtime/chat_conversation_manager.h"

#include "core/json/json_text.h"

#include <QJsonArray>
#include <algorithm>

namespace osvara::chat {

namespace {

// A missing id reads as empty. The edits reject an empty id up front, so entries without one can't
// match each other by accident.
QString conversationIdOf(const Conversation &c)
{
    return c.id.value_or(QString()).trimmed();
}

// No date gives nullopt instead of 0, which lets the sort tell an undated conversation from one
// dated 1970.
std::optional<qint64> sortKey(const Conversation &c)
{
    if (c.updatedAt)
        return c.updatedAt->microsecondsSinceEpoch;
    if (c.lastActivityAt)
        return c.lastActivityAt->microsecondsSinceEpoch;
    if (c.createdAt)
        return c.createdAt->microsecondsSinceEpoch;
    return std::nullopt;
}

// Multiplied to microseconds, the unit of createdAt. As local midnight it is seldom 0: one hour
// ahead of UTC it is -3,600,000,000.
qint64 startOf1970Local()
{
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
}

} // namespace

ChatConversationManager::ChatConversationManager(ReadConversations read, PublishConversations publish,
                                                 Clock clock)
    : _read(std::move(read)), _publish(std::move(publish)), _clock(std::move(clock))
{}

QList<Conversation> ChatConversationManager::sortedConversations(QList<Conversation> conversations)
{
    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const Conversation &a, const Conversation &b) {
                         const auto ka = sortKey(a);
                         const auto kb = sortKey(b);
                         // Only differing dates decide here; equal dates, like two missing ones,
                         // fall through to the channel.
                         if (ka && kb && *ka != *kb)
                             return *ka > *kb;
                         if (ka.has_value() != kb.has_value())
                             return ka.has_value();
                         const bool wa = a.channel == MessageChannel::whatsapp;
                         const bool wb = b.channel == MessageChannel::whatsapp;
                         // Two WhatsApp conversations must compare as equal: stable_sort needs a
                         // strict order, in which a and b can't both come first.
                         return wa && !wb;
                     });
    return conversations;
}

QList<ConversationFolder> ChatConversationManager::sortedFolders(QList<ConversationFolder> folders)
{
    // Taken once, ahead of the sort, so that every comparison uses the same value.
    const qint64 epoch = startOf1970Local();
    std::stable_sort(
        folders.begin(), folders.end(), [epoch](const ConversationFolder &a, const ConversationFolder &b) {
            const int byName =
                a.name.value_or(QString()).toLower().compare(b.name.value_or(QString()).toLower());
            // Names are compared in lower case, so "Work" and "work" tie and the older folder
            // comes first.
            if (byName != 0)
                return byName < 0;
            const qint64 ta = a.createdAt ? a.createdAt->microsecondsSinceEpoch : epoch;
            const qint64 tb = b.createdAt ? b.createdAt->microsecondsSinceEpoch : epoch;
            return ta < tb;
        });
    return folders;
}

QList<ConversationFolder> ChatConversationManager::parseConversationFolders(const QJsonValue &data)
{
    QList<ConversationFolder> out;
    if (!data.isArray())
        return out;
    for (const QJsonValue v : data.toArray()) {
        if (!v.isObject())
            continue;
        // An entry that can't be parsed is left out by itself; the folders around it are kept.
        auto parsed = ConversationFolder::fromJson(core::JsonText::fromQJsonValue(v).toMap());
        if (parsed)
            out.append(parsed.value());
    }
    return out;
}

QList<Conversation> ChatConversationManager::mergePage(const QList<Conversation> &current,
                                                       const QList<Conversation> &page)
{
    // The hash has no order of its own, so the first-seen order is kept beside it. It still
    // matters after the sort, which is stable and leaves ties in this order.
    QList<QString> order;
    QHash<QString, Conversation> byId;
    for (const QList<Conversation> *list : {&current, &page}) {
        for (const Conversation &c : *list) {
            const QString id = conversationIdOf(c);
            if (id.isEmpty())
                continue;
            if (!byId.contains(id))
                order.append(id);
            // The last copy wins and keeps the first one's place: current [a, b] with page [b, c]
            // gives a, b, c, where b is the page's version.
            byId.insert(id, c);
        }
    }
    QList<Conversation> merged;
    for (const QString &id : order)
        merged.append(byId.value(id));
    return sortedConversations(merged);
}

// Puts the conversation at the top as just active, creating it when the list doesn't hold it. The
// list isn't sorted again; the entry carries the current time and goes straight to the front.
void ChatConversationManager::optimisticUpsertConversation(const QString &conversationId,
                                                           const std::optional<QString> &folderId,
                                                           const QString &preview)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    // Read once, so a new entry's three dates are identical.
    const ChatDateTime now = _clock();
    const QString text = preview.trimmed();
    const std::optional<QString> previewOrNone = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    QList<Conversation> list = _read();
    Conversation entry;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Conversation &c) { return conversationIdOf(c) == id; });
    if (it == list.end()) {
        entry.id = id;
        entry.folderId = folderId;
        entry.firstMessage = previewOrNone;
        entry.lastMessage = previewOrNone;
        entry.channel = MessageChannel::websocket;
        entry.messageCount = 1;
        entry.lastActivityAt = now;
        entry.createdAt = now;
        entry.updatedAt = now;
    } else {
        // Copied before the erase, which invalidates the iterator.
        entry = *it;
        list.erase(it);
        // No folder given means "leave it where it is", not "take it out of its folder".
        if (folderId)
            entry.folderId = folderId;
        // The first message is set once and then kept, while the last one follows each preview
        // that isn't blank.
        if (!entry.firstMessage)
            entry.firstMessage = previewOrNone;
        if (previewOrNone)
            entry.lastMessage = previewOrNone;
        entry.updatedAt = now;
        entry.lastActivityAt = now;
        if (!entry.channel)
            entry.channel = MessageChannel::websocket;
    }
    list.prepend(entry);
    _publish(list);
}

void ChatConversationManager::removeConversationById(const QString &conversationId)
{
    const QString id = conversationId.trimmed();
    if (id.isEmpty())
        return;
    // The pending folder goes too, or a later remap of this id would pass it on to another
    // conversation.
    _pendingConversationFolders.remove(id);
    QList<Conversation> list = _read();
    list.removeIf([&](const Conversation &c) { return conversationIdOf(c) == id; });
    _publish(list);
}

// Gives a conversation its new id in both the pending table and the list, joining the two entries
// if the new id is already listed.
void ChatConversationManager::remapConversationListId(const QString &oldId, const QString &newId)
{
    const QString o = oldId.trimmed();
    const QString n = newId.trimmed();
    if (o.isEmpty() || n.isEmpty() || o == n)
        return;
    // The pending folder moves before the list is searched, so the choice survives even when the
    // old id isn't listed and the method returns without publishing.
    const QString folder = _pendingConversationFolders.take(o).trimmed();
    if (!folder.isEmpty())
        _pendingConversationFolders.insert(n, folder);
    QList<Conversation> list = _read();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Conversation &c) { return conversationIdOf(c) == o; });
    if (it == list.end())
        return;
    // A copy, because the erase below ends the iterator and the values are still needed for
    // filling.
    const Conversation local = *it;
    list.erase(it);
    // A reloaded list may already hold the server's entry: what the server says stands, the local
    // entry only fills what it leaves out.
    const auto held = std::find_if(list.begin(), list.end(),
                                   [&](const Conversation &c) { return conversationIdOf(c) == n; });
    Conversation entry = local;
    if (held != list.end()) {
        entry = *held;
        // Works on optionals: a field that holds a value is left alone, even if the local one is
        // newer. A held entry with a name but no folder keeps its name and takes the local folder.
        const auto fill = [](auto &field, const auto &fallback) {
            if (!field)
                field = fallback;
        };
        fill(entry.folderId, local.folderId);
        fill(entry.journeyGoalId, local.journeyGoalId);
        fill(entry.conversationName, local.conversationName);
        fill(entry.firstMessage, local.firstMessage);
        fill(entry.userId, local.userId);
        fill(entry.lastMessage, local.lastMessage);
        fill(entry.channel, local.channel);
        fill(entry.status, local.status);
        fill(entry.messageCount, local.messageCount);
        fill(entry.lastActivityAt, local.lastActivityAt);
        fill(entry.createdAt, local.createdAt);
        fill(entry.updatedAt, local.updatedAt);
        fill(entry.documentVersion, local.documentVersion);
    }
    // Clears the held entry, and any duplicates of it, before the joined one goes in, so the new
    // id is listed once.
    list.removeIf([&](const Conversation &c) { return conversationIdOf(c) == n; });
    entry.id = n;
    // A folder the user picked while the id was provisional outranks the one in the held entry.
    if (!folder.isEmpty())
        entry.folderId = folder;
    list.prepend(entry);
    _publish(list);
}

// Moves the pending folder to the new id and applies it to the row listed under that id; the old
// row isn't touched. Equal ids are allowed and just apply the folder again. With {tmp: f1}
// pending, carrying tmp to c9 leaves {c9: f1} and puts row c9 in f1.
void ChatConversationManager::carryPendingConversationFolder(const QString &oldId, const QString &newId)
{
    const QString o = oldId.trimmed();
    const QString n = newId.trimmed();
    if (o.isEmpty() || n.isEmpty())
        return;
    const QString folder = _pendingConversationFolders.take(o).trimmed();
    if (folder.isEmpty())
        return;
    _pendingConversationFolders.insert(n, folder);
    moveConversationLocallyToFolder(n, folder);
}

void ChatConversationManager::moveConversationLocallyToFolder(const QString &conversationId,
                                                              const QString &folderId)
{
    const QString id = conversationId.trimmed();
    const QString folder = folderId.trimmed();
    // A blank folder is ignored, so this can't be used to take a conversation out of its folder.
    if (id.isEmpty() || folder.isEmpty())
        return;
    QList<Conversation> list = _read();
    bool listed = false;
    for (Conversation &c : list) {
        if (conversationIdOf(c) == id) {
            c.folderId = folder;
            listed = true;
        }
    }
    // An unknown id publishes nothing, which spares listeners an unchanged list.
    if (listed)
        _publish(sortedConversations(list));
}

} // namespace osvara::chat
