/*
 * Splits the rows into turns, matches them from both ends against the turns of the last call, and
 * walks only the unmatched middle again. Each turn holds its own items, so a matched turn hands
 * them over and the full list is joined from all turns in order.
 */
#include "feature/chat/controller/timeline/timeline_render_item_builder.h"

#include "feature/chat/controller/timeline/timeline_render_items.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <algorithm>

namespace osvara::chat {

const QList<ChatRenderItem> &TimelineRenderItemBuilder::update(const QList<ChatMessage> &rows,
                                                               bool turnActive)
{
    // Split into turns; an interactive ask reads the flag, and only the last turn can run.
    QList<Turn> turns;
    qsizetype start = 0;
    // The extra step at rows.size() closes the last turn: five rows with row 3 opening a turn give
    // [0, 3) and [3, 5). Row 0 starts a turn whatever it is, and an empty list gives none.
    for (qsizetype i = 1; i <= rows.size(); ++i) {
        if (i == rows.size() || timeline_detail::opensTurn(rows.at(i))) {
            Turn turn;
            turn.begin = start;
            turn.end = i;
            turn.askTurnActive = turnActive && isInteractiveAskRow(rows.at(start));
            turn.finalFlushActive = turnActive && i == rows.size();
            turns.append(std::move(turn));
            start = i;
        }
    }

    // _rows shares the last list's buffer, so a writer detaches first; the same address and size
    // mean equal rows without comparing them.
    const bool sameList = rows.constData() == _rows.constData() && rows.size() == _rows.size();
    auto same = [&](const Turn &fresh, const Turn &old) {
        return fresh.end - fresh.begin == old.end - old.begin && fresh.askTurnActive == old.askTurnActive &&
               fresh.finalFlushActive == old.finalFlushActive &&
               ((sameList && fresh.begin == old.begin) ||
                std::equal(rows.cbegin() + fresh.begin, rows.cbegin() + fresh.end,
                           _rows.cbegin() + old.begin));
    };
    qsizetype prefix = 0;
    while (prefix < turns.size() && prefix < _turns.size() && same(turns.at(prefix), _turns.at(prefix)))
        ++prefix;
    qsizetype suffix = 0;
    // Stopping short of the prefix keeps a turn from being matched twice.
    while (suffix < turns.size() - prefix && suffix < _turns.size() - prefix &&
           same(turns.at(turns.size() - 1 - suffix), _turns.at(_turns.size() - 1 - suffix)))
        ++suffix;

    _rebuiltTurns = 0;
    QList<ChatRenderItem> items;
    items.reserve(_items.size() + 4);
    for (qsizetype i = 0; i < turns.size(); ++i) {
        Turn &turn = turns[i];
        if (i < prefix) {
            turn.items = _turns.at(i).items;
        } else if (i >= turns.size() - suffix) {
            turn.items = _turns.at(_turns.size() - (turns.size() - i)).items;
        } else {
            timeline_detail::appendRenderItems(rows, turn.begin, turn.end, turn.askTurnActive,
                                               turn.finalFlushActive, turn.items);
            ++_rebuiltTurns;
        }
        items.append(turn.items);
    }
    // The old turns' bounds index into _rows, so both are replaced together, after the last
    // comparison.
    _rows = rows;
    _turns = std::move(turns);
    _items = std::move(items);
    return _items;
}

} // namespace osvara::chat
