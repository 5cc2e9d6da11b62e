#pragma once
// ChatRenderItemModel: the open conversation's timeline as the message list draws it: one row per
// render item (a user message, an assistant row, or one turn's work summary), with what its view
// needs already derived. Items are matched by id, so a streamed revision changes one row and an
// older page goes in above the rows on screen without touching them. The work of a revision does
// not grow with the conversation (TimelineItemsTracker).
#include "feature/chat/controller/keyed_rows_model.h"
#include "feature/chat/controller/timeline/render_item_kind.h"
#include "feature/chat/controller/timeline/render_item_variant.h"
#include "feature/chat/controller/timeline/timeline_items_tracker.h"
#include "feature/chat/controller/work_entries_model.h"

#include <QHash>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

// What one update changed, as the message list's rules read it.
struct TimelineChange {
    bool conversationChanged = false;
    qsizetype rowCount = 0; // the rows shown after the update
    // Items went in before the first item that was shown (an older page).
    bool insertedBeforeAnchor = false;
    // The row count or the last row (its key, text, update time, streaming flag, status) changed.
    bool tailChanged = false;
    // A user row follows the rows that were there before.
    bool appendedUserMessage = false;
    // Rows after the previous last row that are final answers by the explicit rule, with an id.
    QList<ChatMessage> newFinalAnswers;
};

class ChatRenderItemModel : public KeyedRowsModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat controller")
public:
    enum Role {
        ItemIdRole = Qt::UserRole + 1,
        KindRole,    // a RenderItemKind
        VariantRole, // a RenderItemVariant: User for a user row, Work for a work group
        TextRole,    // the text the view draws (trimmed; for Scheduled the text after its first line)
        IsStreamingRole,
        FailedRole, // a user message that was not sent
        AttachmentsRole,
        ShowAvatarRole,
        InReadingColumnRole,
        MessageIdRole,      // the row's trimmed id
        ConversationIdRole, // the row's conversation, else the state's
        SeenTrackedRole,    // an explicit final answer with an id and a conversation
        TitleRole,          // thinking title, tool notice text
        CollapsibleRole,    // a context summary with more than it shows collapsed
        CollapsedTextRole,
        DurationLabelRole, // tool notice
        ShimmerRole,       // tool notice
        WorkActiveRole,
        WorkStartedAtRole, // ms since the epoch, 0 when unknown
        WorkDurationRole,  // the finished group's duration text
        WorkEntriesRole,   // a work group's sections and rows (WorkEntriesModel, the same for the row's life)
        ScheduledCardRole, // ScheduledResult: the card (ScheduledCardView)
        UserViewRole,      // user: the text's form, folding, mentions and notes (UserMessageView)
        InteractiveAskRole, // an interactive ask's pending card or receipt (InteractiveAskSurfaceData)
        HasTextRole,        // whether `text` is not empty, for views that read the text in C++
        UserTextRole,       // user: the text; empty for the others, whose views read `text` in C++
        ActionKeyRole,      // what the row's actions name it by: its id, else its render key
        LastRole = ActionKeyRole,
    };
    Q_ENUM(Role)

    struct Row {
        QString id;
        ChatRenderItem item = ChatRenderItem::messageItem(ChatMessage());
        bool showAvatar = false;
        bool operator==(const Row &) const = default;
    };

    explicit ChatRenderItemModel(QObject *parent = nullptr);
    ~ChatRenderItemModel() override;

    int count() const override { return int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Follows the state's lists; conversationId is the open conversation's.
    TimelineChange update(const SharedRows &messages, const QList<ChatMessage> &activityMessages,
                          bool turnActive, const QString &conversationId);
    // "empty", or the last row's render key, text hash, update time, streaming flag and status.
    static QString tailSignature(const TimelineItemsTracker &items);

    const QList<Row> &rows() const { return _rows; }
    const TimelineItemsTracker &tracker() const { return _tracker; }
    // Whether any work group is running (the summary clock ticks).
    bool hasActiveWork() const;
    // The row of the item that holds the key (a render key, id or client id), or -1.
    int rowOfKey(const QString &key) const;

    static RenderItemVariant::Value variantOf(const ChatMessage &row);
    // The entries model of the work group at that row, made when first asked for.
    WorkEntriesModel *workEntriesAt(int row) const;
    // The locators of the files a row carries: its own, else those of its stored attachments.
    static QStringList attachmentLocatorsOf(const ChatMessage &row);

private:
    static QString keyOfRow(const Row &row) { return row.id; }
    static RenderItemVariant::Value variantOfRow(const Row &r);
    // The value of a role for a row of that variant; row is the row's place, for the roles that
    // need it (a work group's entries), else -1.
    QVariant valueOf(const Row &r, RenderItemVariant::Value variant, int row, int role) const;
    // The roles whose values differ between two forms of a row.
    QList<int> changedRoles(const Row &before, const Row &after) const;
    QString conversationOf(const ChatMessage &row) const;
    void dropWorkEntries(const QString &id);
    // Puts the items the tracker added in front of the kept ones above the rows there, when no
    // other row's id would change; false (nothing changed) otherwise.
    bool takeFrontItems();

    TimelineItemsTracker _tracker;
    QList<Row> _rows;
    QHash<QString, int> _prefixKeyCounts; // occurrences of each key among the kept items
    qsizetype _prefixCounted = 0;
    QString _conversationId;
    // By row id: the entries of the work groups whose views asked for them.
    mutable QHash<QString, WorkEntriesModel *> _workEntries;
};

} // namespace osvara::chat
