#pragma once
// ChatTimelineModel: the open conversation's rows as the page lists them: the transcript, then the
// answer being streamed among the activity rows. Rows are ChatMessage values matched by id. A list
// shared with the previous update is skipped without a look at its rows, so a streamed revision
// (which changes only the activity rows) costs the same in a conversation of any length and
// reaches the view as one dataChanged.
#include "feature/chat/controller/keyed_rows_model.h"
#include "feature/chat/model/chat_message.h"

#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class ChatTimelineModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        IsUserRole,
        IsNoticeRole,
        TextRole,
        IsStreamingRole,
        FailedRole,
        AttachmentsRole,
    };
    Q_ENUM(Role)

    // A row: the message, and whether it is the answer still streamed among the activity rows.
    struct Row {
        ChatMessage message;
        bool streamed = false;
        bool operator==(const Row &) const = default;
    };

    using KeyedRowsModel::KeyedRowsModel;

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return _rows; }
    // The row's key: its id, or its client id while it has none.
    static QString keyOf(const ChatMessage &row);
    static QString keyOfRow(const Row &row) { return keyOf(row.message); }
    // The files a row carries, each as {"locator", "name"}.
    static QVariantList attachmentsOf(const ChatMessage &row);

    // Follows the next transcript and activity rows.
    void update(const QList<ChatMessage> &messages, const QList<ChatMessage> &activityMessages);

private:
    QList<Row> streamedRows(const QList<ChatMessage> &activityMessages) const;

    QList<ChatMessage> _messages; // the lists of the last update, for the identity check
    QList<ChatMessage> _activityMessages;
    QList<Row> _rows;
    qsizetype _transcriptRows = 0; // _rows begins with this many transcript rows
    QSet<QString> _transcriptKeys;
};

} // namespace osvara::chat
