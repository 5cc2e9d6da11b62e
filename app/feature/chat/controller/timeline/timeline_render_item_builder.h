#pragma once
// TimelineRenderItemBuilder: renderItemsFromMessages kept up to date across states. It splits the
// rows into turns (each begins at a user row, an interactive ask or a scheduled result) and
// rebuilds only the turns whose rows or flags changed; the items always equal a full rebuild.
// A streamed revision of the newest row rebuilds the last turn; an older page put in front
// rebuilds nothing behind it. Not thread-safe; one builder per list.
#include "feature/chat/controller/timeline/chat_render_item.h"

#include <QList>

namespace osvara::chat {

class TimelineRenderItemBuilder {
public:
    // The items of rows (display order) with the turn-active flag of the state.
    const QList<ChatRenderItem> &update(const QList<ChatMessage> &rows, bool turnActive);

    const QList<ChatRenderItem> &items() const { return _items; }
    // How many turns the last update rebuilt.
    qsizetype rebuiltTurns() const { return _rebuiltTurns; }

private:
    struct Turn {
        qsizetype begin = 0;
        qsizetype end = 0;
        bool askTurnActive = false;
        bool finalFlushActive = false;
        QList<ChatRenderItem> items;
    };

    QList<ChatMessage> _rows;
    QList<Turn> _turns;
    QList<ChatRenderItem> _items;
    qsizetype _rebuiltTurns = 0;
};

} // namespace osvara::chat
