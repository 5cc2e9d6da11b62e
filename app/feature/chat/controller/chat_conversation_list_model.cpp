/*
 * Turns the conversations, the open id and the busy ids into display rows for QML. update()
 * derives a complete new row list and passes it with the old one to syncRows, keyed by
 * conversation id, and data() then only reads stored rows.
 */
#include "feature/chat/controller/chat_conversation_list_model.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString ChatConversationListModel::titleOf(const Conversation &c)
{
    // Blank counts as missing: a name of two spaces with the first message "Hi" gives "Hi".
    for (const auto &candidate : {c.conversationName, c.firstMessage, c.lastMessage}) {
        QString t = candidate.value_or(QString()).trimmed();
        if (!t.isEmpty())
            return t;
    }
    return u"New conversation"_s;
}

QHash<int, QByteArray> ChatConversationListModel::roleNames() const
{
    return {{ConversationIdRole, "conversationId"},
            {TitleRole, "title"},
            {IsOpenRole, "isOpen"},
            {IsBusyRole, "isBusy"}};
}

QVariant ChatConversationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const Row &r = _rows.at(index.row());
    switch (role) {
    case ConversationIdRole:
        return r.conversationId;
    case TitleRole:
        return r.title;
    case IsOpenRole:
        return r.isOpen;
    case IsBusyRole:
        return r.isBusy;
    default:
        return {};
    }
}

void ChatConversationListModel::update(const QList<Conversation> &conversations, const QString &openId,
                                       const QStringList &busyIds)
{
    // The list is compared by shared buffer, not by content. The copy kept below holds that
    // buffer, so a caller's edit detaches to another one and is noticed here.
    if (conversations.isSharedWith(_conversations) && openId == _openId && busyIds == _busyIds)
        return;
    _conversations = conversations;
    _openId = openId;
    _busyIds = busyIds;
    const QSet<QString> busy(busyIds.begin(), busyIds.end());
    QList<Row> next;
    QSet<QString> seen;
    for (const Conversation &c : conversations) {
        const QString id = c.id.value_or(QString()).trimmed();
        // A missing or blank id gets no row, and ids that differ only in outer spaces count as
        // equal.
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        next.append(Row{id, titleOf(c), id == openId, busy.contains(id)});
    }
    syncRows(_rows, 0, _rows.size(), next, [](const Row &r) { return r.conversationId; });
}

} // namespace osvara::chat
