/*
 * Turns two lists of render items into the row edits that lead from one to the other. Each item
 * gets a string id, and each old id is mapped to its index in the new list, or -1 when it is gone.
 * A longest increasing run of those indices marks the items that stay, since their relative order
 * is the same in both lists. Removals count in old rows, insertions and changes in new rows, so
 * the edits hold only in the order given.
 */
#include "feature/chat/controller/timeline/render_item_diff.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

QStringList renderItemIds(const QList<ChatRenderItem> &items)
{
    QStringList ids;
    ids.reserve(items.size());
    QHash<QString, int> seen;
    for (const ChatRenderItem &item : items) {
        // The count is read before it is raised, so keys a, b, a give a, b, a#1.
        const int n = seen[item.key()]++;
        ids.append(n == 0 ? item.key() : item.key() % u'#' % QString::number(n));
    }
    return ids;
}

namespace {

// Indices of a longest strictly increasing subsequence of values (-1 entries skipped).
QList<qsizetype> longestIncreasing(const QList<qsizetype> &values)
{
    QList<qsizetype> tails; // index into values of the smallest tail of each length
    QList<qsizetype> parent(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (values.at(i) < 0)
            continue;
        // Replacing the first tail not below this value keeps that length but leaves a lower end
        // to build on. Values 2, 0, 1 leave tails at indices 1 and 2, and the parent links give
        // the chain 1, 2.
        auto it = std::lower_bound(tails.begin(), tails.end(), values.at(i),
                                   [&](qsizetype t, qsizetype v) { return values.at(t) < v; });
        if (it != tails.begin())
            parent[i] = *(it - 1);
        if (it == tails.end())
            tails.append(i);
        else
            *it = i;
    }
    QList<qsizetype> chain;
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = parent.at(i))
        chain.append(i);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

void appendRun(QList<RenderItemEdit> &edits, RenderItemEdit::Kind kind, qsizetype first)
{
    // Runs join only at their upper end, so callers must pass ascending indices.
    if (!edits.isEmpty() && edits.last().kind == kind && edits.last().first + edits.last().count == first) {
        ++edits.last().count;
        return;
    }
    edits.append({kind, first, 1});
}

} // namespace

QList<RenderItemEdit> diffRenderItems(const QList<ChatRenderItem> &before, const QList<ChatRenderItem> &after)
{
    const QStringList oldIds = renderItemIds(before);
    const QStringList newIds = renderItemIds(after);
    QHash<QString, qsizetype> newIndex;
    newIndex.reserve(newIds.size());
    for (qsizetype i = 0; i < newIds.size(); ++i)
        newIndex.insert(newIds.at(i), i);

    QList<qsizetype> target(oldIds.size(), -1);
    for (qsizetype i = 0; i < oldIds.size(); ++i)
        target[i] = newIndex.value(oldIds.at(i), -1);
    QList<bool> oldKept(oldIds.size(), false);
    QList<qsizetype> keptNewToOld(newIds.size(), -1);
    for (qsizetype i : longestIncreasing(target)) {
        oldKept[i] = true;
        keptNewToOld[target.at(i)] = i;
    }

    QList<RenderItemEdit> edits;
    // Removals, back to front, so each index is still the old one when it applies.
    for (qsizetype i = oldIds.size() - 1; i >= 0; --i) {
        if (oldKept.at(i))
            continue;
        if (!edits.isEmpty() && edits.last().kind == RenderItemEdit::Kind::remove &&
            edits.last().first == i + 1) {
            // Going down, a run grows at its lower end: old rows 4 and then 3 become one removal
            // with first 3 and count 2.
            edits.last().first = i;
            ++edits.last().count;
        } else {
            edits.append({RenderItemEdit::Kind::remove, i, 1});
        }
    }
    // What is left is in the new order; each insertion lands at its final index.
    for (qsizetype j = 0; j < newIds.size(); ++j) {
        if (keptNewToOld.at(j) < 0)
            appendRun(edits, RenderItemEdit::Kind::insert, j);
    }
    for (qsizetype j = 0; j < newIds.size(); ++j) {
        const qsizetype o = keptNewToOld.at(j);
        if (o >= 0 && !(before.at(o) == after.at(j)))
            appendRun(edits, RenderItemEdit::Kind::change, j);
    }
    return edits;
}

} // namespace osvara::chat
