#pragma once
// ChatRenderItem: one entry of the drawn timeline. Either a message item (one row that stands on
// its own: a user message, a final answer, an interactive ask, a scheduled result, a notice) or a
// work group (the commentary, tool and activity rows of one assistant turn, shown under one
// summary). A value; equal items draw the same. Its rows are shared with the lists it was made
// from, not copied.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

class ChatRenderItem {
public:
    enum class Kind { message, workGroup };

    static ChatRenderItem messageItem(ChatMessage row);
    static ChatRenderItem messageItem(SharedRows::RowPtr row);
    // rows in timeline order; turnKey is the render key of the row that opened the turn.
    static ChatRenderItem workGroup(SharedRows rows, bool isActive, std::optional<QString> turnKey);

    Kind kind() const { return _kind; }
    bool isWorkGroup() const { return _kind == Kind::workGroup; }

    // The row of a message item; the first row of a work group.
    const ChatMessage &message() const { return _rows.first(); }
    // The one row of a message item; the grouped rows of a work group.
    const SharedRows &messages() const { return _rows; }

    // Message item: the row's render key. Work group: "work-group-" and the turn key, else the
    // first row's render key, else "empty".
    const QString &key() const { return _key; }
    // Work group: "work-group-anchor-" and the first row's render key (or "empty"), independent of
    // the turn key. Message item: its key.
    const QString &anchorKey() const { return _anchorKey; }

    // Work group only: the group belongs to the turn that still runs.
    bool isActive() const { return _isActive; }
    const std::optional<QString> &turnKey() const { return _turnKey; }
    // Work group only: the earliest creation time of its rows (update time for a row without one),
    // and the latest update time (creation time for a row without one); absent without any.
    const std::optional<ChatDateTime> &startedAt() const { return _startedAt; }
    const std::optional<ChatDateTime> &endedAt() const { return _endedAt; }

    // Whether the trimmed key names this item or (for a work group) one of its rows: a render key,
    // id, client id or agent message id. An empty key matches nothing.
    bool containsMessageKey(const QString &key) const;
    // containsMessageKey, or the key equals the item's key or anchor key.
    bool matchesAnchorKey(const QString &key) const;

    bool operator==(const ChatRenderItem &) const = default;

private:
    ChatRenderItem() = default;

    Kind _kind = Kind::message;
    SharedRows _rows;
    QString _key;
    QString _anchorKey;
    bool _isActive = false;
    std::optional<QString> _turnKey;
    std::optional<ChatDateTime> _startedAt;
    std::optional<ChatDateTime> _endedAt;
};

} // namespace osvara::chat
