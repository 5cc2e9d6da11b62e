#pragma once
// ChatConversationListModel: the conversation list as the page shows it, one row per conversation
// id (the first of equal ids), with its title and whether it is open or busy. Updated by id.
#include "feature/chat/controller/keyed_rows_model.h"
#include "feature/chat/model/conversation.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class ChatConversationListModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
public:
    enum Role { ConversationIdRole = Qt::UserRole + 1, TitleRole, IsOpenRole, IsBusyRole };
    Q_ENUM(Role)

    struct Row {
        QString conversationId;
        QString title;
        bool isOpen = false;
        bool isBusy = false;
        bool operator==(const Row &) const = default;
    };

    using KeyedRowsModel::KeyedRowsModel;

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QList<Row> &rows() const { return _rows; }

    // The name, else the first or the last message, else "New conversation".
    static QString titleOf(const Conversation &conversation);

    // Follows the next list; nothing is looked at when the list, the open id and the busy ids
    // are those of the last update.
    void update(const QList<Conversation> &conversations, const QString &openId, const QStringList &busyIds);

private:
    QList<Conversation> _conversations;
    QString _openId;
    QStringList _busyIds;
    QList<Row> _rows;
};

} // namespace osvara::chat
