/*
 * Builds timeline entries and answers whether a key refers to one. The factories compute keys and
 * times once, and the items have no setters, so a changed row needs a new item. Lookups trim the
 * given key and compare it with the item's own keys and those of its rows.
 */
#include "feature/chat/controller/timeline/chat_render_item.h"

#include "feature/chat/runtime/timeline_row_rules.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

bool rowContainsKey(const ChatMessage &row, const QString &key)
{
    return key == messageRenderKey(row) || key == row.id.trimmed() ||
           (row.clientMessageId && key == row.clientMessageId->trimmed()) ||
           (row.agentMessageId && key == row.agentMessageId->trimmed());
}

} // namespace

ChatRenderItem ChatRenderItem::messageItem(ChatMessage row)
{
    return messageItem(std::make_shared<const ChatMessage>(std::move(row)));
}

ChatRenderItem ChatRenderItem::messageItem(SharedRows::RowPtr row)
{
    ChatRenderItem item;
    item._kind = Kind::message;
    // The key is read before the row is moved into the list below. The pointer must not be null.
    item._key = messageRenderKey(*row);
    item._anchorKey = item._key;
    item._rows = SharedRows::fromShared({std::move(row)});
    return item;
}

ChatRenderItem ChatRenderItem::workGroup(SharedRows rows, bool isActive, std::optional<QString> turnKey)
{
    ChatRenderItem item;
    item._kind = Kind::workGroup;
    item._isActive = isActive;
    const QString firstKey = rows.isEmpty() ? QString() : messageRenderKey(rows.first());
    const QString trimmedTurn = turnKey ? turnKey->trimmed() : QString();
    // With turn key " t1 " and first row "m5" the key is "work-group-t1" and the anchor
    // "work-group-anchor-m5". A blank turn key falls back to the row.
    item._key = u"work-group-"_s % (!trimmedTurn.isEmpty() ? trimmedTurn
                                    : !firstKey.isEmpty()  ? firstKey
                                                           : u"empty"_s);
    item._anchorKey = u"work-group-anchor-"_s % (rows.isEmpty() ? u"empty"_s : firstKey);
    for (const ChatMessage &row : rows) {
        // Each row stands in with its other time when one is missing. A row created at 10 and
        // updated at 12, plus one only updated at 8, give a span of 8 to 12.
        const std::optional<ChatDateTime> start = row.createdAt ? row.createdAt : row.updatedAt;
        const std::optional<ChatDateTime> end = row.updatedAt ? row.updatedAt : row.createdAt;
        if (start &&
            (!item._startedAt || start->microsecondsSinceEpoch < item._startedAt->microsecondsSinceEpoch))
            item._startedAt = start;
        if (end && (!item._endedAt || end->microsecondsSinceEpoch > item._endedAt->microsecondsSinceEpoch))
            item._endedAt = end;
    }
    // Moved last, because the keys and times above are read from these arguments.
    item._turnKey = std::move(turnKey);
    item._rows = std::move(rows);
    return item;
}

bool ChatRenderItem::containsMessageKey(const QString &key) const
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return false;
    // A message item needs no such check, since its key is its row's render key, which the loop
    // compares.
    if (_kind == Kind::workGroup && (k == _key || k == _anchorKey || (_turnKey && k == _turnKey->trimmed())))
        return true;
    for (const ChatMessage &row : _rows) {
        if (rowContainsKey(row, k))
            return true;
    }
    return false;
}

bool ChatRenderItem::matchesAnchorKey(const QString &key) const
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return false;
    return k == _key || k == _anchorKey || containsMessageKey(k);
}

} // namespace osvara::chat
