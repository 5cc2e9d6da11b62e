/*
 * Keeps the shown entries and the waiting ones as two consecutive stretches of one list, and turns
 * each new list into the smallest row changes by index. Both setters end in replaceFrom, which
 * updates shown rows and either removes surplus rows or queues new ones. showWaiting moves queued
 * entries into rows within the frame's budget, which nextFrame renews.
 */
#include "render/block_items_model.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// The kind of a block entry; other entries (a table row's cells, a code piece) have none.
QString kindOf(const QVariant &entry)
{
    // The cast below reads the variant's storage in place, without copying the map, and is valid
    // only for exactly this type.
    if (entry.typeId() != QMetaType::QVariantMap)
        return {};
    return static_cast<const QVariantMap *>(entry.constData())->value(u"kind"_s).toString();
}

} // namespace

BlockItemsModel::BlockItemsModel(QObject *parent) : QAbstractListModel(parent) {}

int BlockItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant BlockItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(_items.size()))
        return {};
    if (role == KindRole)
        return kindOf(_items[index.row()]);
    return role == EntryRole ? _items[index.row()] : QVariant();
}

QHash<int, QByteArray> BlockItemsModel::roleNames() const
{
    return {{EntryRole, "entry"}, {KindRole, "kind"}};
}

void BlockItemsModel::setItems(const QVariantList &items, qsizetype unchanged)
{
    // Waiting entries do not count as shown, so the start never passes the shown rows; whatever
    // lies beyond them is queued anew from `items`.
    const qsizetype from = std::clamp<qsizetype>(unchanged, 0, std::min(items.size(), _items.size()));
    replaceFrom(from, items, from);
}

void BlockItemsModel::setTail(qsizetype kept, const QVariantList &tail)
{
    // Waiting entries before `kept` stay waiting, in front of the tail: a block that grows while its
    // new parts wait for frames hands over its changed tail only.
    if (kept > _items.size() && !_waiting.isEmpty()) {
        // With 5 shown, 4 waiting and `kept` 7, the first 2 waiting entries go in front of the
        // tail. The joined list is a new one, so replaceFrom can clear the queue while reading it.
        const qsizetype held = std::min(kept - _items.size(), _waiting.size());
        replaceFrom(_items.size(), _waiting.first(held) + tail, 0);
        return;
    }
    replaceFrom(std::clamp<qsizetype>(kept, 0, _items.size()), tail, 0);
}

void BlockItemsModel::replaceFrom(qsizetype from, const QVariantList &tail, qsizetype tailFrom)
{
    const bool waitedBefore = waitsForFrame();
    const qsizetype before = _items.size();
    // The length of the whole new list: 8 items with 3 unchanged give 3 + 8 - 3 = 8, a tail of 2
    // after 3 kept gives 3 + 2 - 0 = 5.
    const qsizetype size = from + tail.size() - tailFrom;
    const qsizetype common = std::min(size, before);
    bool changed = false;
    for (qsizetype i = from; i < common; ++i) {
        const QVariant &entry = tail[tailFrom + i - from];
        if (_items[i] == entry)
            continue;
        changed = true;
        if (kindOf(_items[i]) != kindOf(entry)) {
            beginRemoveRows({}, int(i), int(i));
            _items.removeAt(i);
            endRemoveRows();
            beginInsertRows({}, int(i), int(i));
            _items.insert(i, entry);
            endInsertRows();
            continue;
        }
        _items[i] = entry;
        emit dataChanged(index(int(i)), index(int(i)), {EntryRole});
    }
    _waiting.clear();
    if (before > common) {
        beginRemoveRows({}, int(common), int(before) - 1);
        _items.resize(common);
        endRemoveRows();
    } else if (size > common) {
        _waiting.reserve(size - common);
        for (qsizetype i = common; i < size; ++i)
            _waiting.append(tail[tailFrom + i - from]);
        showWaiting();
    }
    // The signal also notifies `items`, so it is due when an entry changed though the count did
    // not.
    if (changed || _items.size() != before)
        emit countChanged();
    if (waitsForFrame() != waitedBefore)
        emit waitsForFrameChanged();
}

void BlockItemsModel::showWaiting()
{
    // An empty model shows what it is first given at once: a block that arrives whole is not spread.
    const bool paced = _newPerFrame > 0 && !_items.isEmpty();
    // With 4 per frame and 3 made there is room for 1. The limit may have been lowered within the
    // frame, hence the floor at 0.
    const qsizetype room = paced ? std::max<qsizetype>(0, _newPerFrame - _madeThisFrame) : _waiting.size();
    const qsizetype shown = std::min(room, _waiting.size());
    if (shown == 0)
        return;
    const qsizetype at = _items.size();
    beginInsertRows({}, int(at), int(at + shown) - 1);
    _items.append(_waiting.first(shown));
    _waiting.remove(0, shown);
    endInsertRows();
    // A first fill of 50 entries under a limit of 4 counts as 4: it uses up this frame's budget,
    // and later entries wait.
    if (_newPerFrame > 0)
        _madeThisFrame += int(std::min<qsizetype>(shown, _newPerFrame));
}

void BlockItemsModel::setNewPerFrame(int count)
{
    count = std::max(count, 0);
    if (_newPerFrame == count)
        return;
    _newPerFrame = count;
    emit newPerFrameChanged();
}

void BlockItemsModel::nextFrame()
{
    if (!waitsForFrame())
        return;
    // Reset before showing, or the last frame's count would leave no room.
    _madeThisFrame = 0;
    const qsizetype before = _items.size();
    showWaiting();
    if (_items.size() != before)
        emit countChanged();
    // Entries just shown under a limit count as made, so the wait ends only at a later call that
    // finds nothing left to show.
    if (!waitsForFrame())
        emit waitsForFrameChanged();
}

} // namespace rillmark
