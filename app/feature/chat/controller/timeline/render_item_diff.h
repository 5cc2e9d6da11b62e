#pragma once
// The edits that turn one list of render items into another, by item id, for a list model that
// must never reset: apply them in order (removals back to front, then insertions front to back,
// then changes), and every kept item keeps its place, so views keep their delegates and position.
#include "feature/chat/controller/timeline/chat_render_item.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace osvara::chat {

struct RenderItemEdit {
    enum class Kind { remove, insert, change };
    Kind kind = Kind::change;
    // remove: rows [first, first + count) of the list as it is when the edit applies.
    // insert: the new items [first, first + count) go in at first.
    // change: the items [first, first + count) keep their ids but draw differently.
    qsizetype first = 0;
    qsizetype count = 0;

    bool operator==(const RenderItemEdit &) const = default;
};

// One id per item: its key, and "#" with the occurrence number from the second item of a key on,
// so ids are unique even for rows that share a key.
QStringList renderItemIds(const QList<ChatRenderItem> &items);

// The fewest moves it finds: the longest run of ids kept in order stays, everything else is
// removed or inserted; kept items that differ are changes.
QList<RenderItemEdit> diffRenderItems(const QList<ChatRenderItem> &before,
                                      const QList<ChatRenderItem> &after);

} // namespace osvara::chat
