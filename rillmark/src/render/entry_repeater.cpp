/*
 * Keeps one item per model row and updates just the rows the model reports as inserted, removed or
 * changed; resets, moves and new settings make everything again. An insert makes each item from
 * the delegate for its kind, records it in `_items`, then places it in the parent or in a group
 * column. An index in `_items` is the model's row, so an item that could not be made still holds
 * its slot as null. The repeater is the QObject parent of items and groups, while their visual
 * parent is the column or group they stand in.
 */
#include "render/entry_repeater.h"

#include "render/block_column.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// The item, just made the last child of container, stands right after `after` there: a new item
// is appended when `after` was the last child, as it mostly is.
void standAfter(QQuickItem *container, QQuickItem *item, QQuickItem *after)
{
    const QList<QQuickItem *> children = container->childItems();
    // The item itself is the last child, so its neighbour is at size - 2. stackAfter() works
    // between siblings only, hence the test of the parent.
    if (after->parentItem() == container && children.size() >= 2 && children.at(children.size() - 2) != after)
        item->stackAfter(after);
}

} // namespace

EntryRepeater::EntryRepeater(QQuickItem *parent) : QQuickItem(parent) {}

EntryRepeater::~EntryRepeater()
{
    clear();
}

void EntryRepeater::setModel(BlockItemsModel *model)
{
    if (model == _model)
        return;
    if (_model)
        disconnect(_model, nullptr, this, nullptr);
    _model = model;
    if (_model) {
        connect(_model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { insert(first, last); });
        connect(_model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { remove(first, last); });
        connect(_model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) { change(from.row(), to.row()); });
        // These signals get no handling by row: every item is deleted and made again.
        connect(_model, &QAbstractItemModel::modelReset, this, &EntryRepeater::makeAll);
        connect(_model, &QAbstractItemModel::layoutChanged, this, &EntryRepeater::makeAll);
        connect(_model, &QAbstractItemModel::rowsMoved, this, &EntryRepeater::makeAll);
        connect(_model, &QObject::destroyed, this, &EntryRepeater::clear);
    }
    makeAll();
    emit modelChanged();
}

void EntryRepeater::setDelegate(QQmlComponent *delegate)
{
    if (delegate == _delegate)
        return;
    _delegate = delegate;
    makeAll();
    emit delegateChanged();
}

void EntryRepeater::setKindDelegates(const QVariantMap &delegates)
{
    if (delegates == _kindDelegates)
        return;
    _kindDelegates = delegates;
    makeAll();
    emit delegateChanged();
}

void EntryRepeater::setGroupSize(int size)
{
    size = std::max(size, 0);
    if (size == _groupSize)
        return;
    _groupSize = size;
    makeAll();
    emit groupSizeChanged();
}

QQmlComponent *EntryRepeater::delegateAt(int index) const
{
    // A kind that is not in the map, or whose value is not a component, falls through to
    // `_delegate`, which may be null.
    if (!_kindDelegates.isEmpty()) {
        const QString kind = _model->data(_model->index(index), BlockItemsModel::KindRole).toString();
        const auto found = _kindDelegates.constFind(kind);
        if (found != _kindDelegates.constEnd())
            if (auto *chosen = qobject_cast<QQmlComponent *>(found->value<QObject *>()))
                return chosen;
    }
    return _delegate;
}

QQuickItem *EntryRepeater::itemAt(int index) const
{
    // Null for an index out of range and also for a row whose item could not be made.
    return index >= 0 && index < count() ? _items[size_t(index)].data() : nullptr;
}

void EntryRepeater::componentComplete()
{
    QQuickItem::componentComplete();
    makeAll();
}

void EntryRepeater::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The items stand beside the repeater: they follow it to a new parent.
    if (change == ItemParentHasChanged)
        makeAll();
    QQuickItem::itemChange(change, value);
}

void EntryRepeater::clear()
{
    const bool had = !_items.empty();
    for (QPointer<QQuickItem> &item : _items)
        delete item.data();
    _items.clear();
    for (QPointer<BlockColumn> &group : _groups)
        delete group.data();
    _groups.clear();
    if (had)
        emit countChanged();
}

void EntryRepeater::makeAll()
{
    clear();
    // Until the component is complete the setters make no items, so the properties may be set in
    // any order and the items are made once, by componentComplete().
    if (!isComponentComplete() || !_model || (!_delegate && _kindDelegates.isEmpty()) || !parentItem())
        return;
    // An empty model gives the range 0 to -1, which insert() turns away.
    insert(0, _model->count() - 1);
}

QQuickItem *EntryRepeater::make(int index)
{
    QQmlComponent *delegate = delegateAt(index);
    if (!delegate)
        return nullptr;
    // The context the delegate was declared in, so that the ids and properties it names there
    // resolve.
    QQmlContext *context = delegate->creationContext() ? delegate->creationContext() : qmlContext(this);
    QObject *made =
        delegate->createWithInitialProperties({{u"entry"_s, _model->items().value(index)}}, context);
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        qWarning("EntryRepeater: an item could not be made: %s", qPrintable(delegate->errorString()));
        delete made;
        return nullptr;
    }
    // Without this the script engine might collect an item that was made from C++. Its deletion is
    // left to clear(), remove() or the QObject parent set below.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    return item;
}

void EntryRepeater::insert(int first, int last)
{
    if (!isComponentComplete() || !_model || (!_delegate && _kindDelegates.isEmpty()) || !parentItem() ||
        last < first)
        return;
    first = std::clamp(first, 0, count());
    for (int index = first; index <= last; ++index) {
        QQuickItem *item = make(index);
        // Recorded before it is placed, because place() reads count() and the items before this
        // index. A null is recorded too, to keep later indexes equal to their rows.
        _items.insert(_items.begin() + index, item);
        if (item)
            place(index, item);
    }
    emit countChanged();
}

void EntryRepeater::place(int index, QQuickItem *item)
{
    QQuickItem *parent = parentItem();
    QQuickItem *before = nullptr;
    // Steps back over null slots to the nearest item that exists.
    for (int k = index - 1; k >= 0 && !before; --k)
        before = _items[size_t(k)].data();
    auto *column = qobject_cast<BlockColumn *>(parent);
    // Only an item at the end opens or fills a group. With a group size of 20, items 0 to 19 stand
    // in the parent, 20 opens the first group and 40 the second.
    if (_groupSize > 0 && column && index == count() - 1 && index >= _groupSize) {
        BlockColumn *group = _groups.empty() ? nullptr : _groups.back().data();
        // The last group also cannot take the item when the one before it stands elsewhere, as the
        // order on screen would then differ from the model's.
        if (!group || group->childItems().size() >= _groupSize || (before && before->parentItem() != group))
            group =
                newGroup(column, before && before->parentItem() != parent ? before->parentItem() : before);
        item->setParentItem(group);
        return;
    }
    // Stacked after the item before it (or the repeater), in its column.
    QQuickItem *container = before ? before->parentItem() : parent;
    // An insert in the middle joins the container of the item before it, so a group may grow past
    // `_groupSize`; the order is kept without moving other items.
    item->setParentItem(container);
    standAfter(container, item, before ? before : this);
}

BlockColumn *EntryRepeater::newGroup(BlockColumn *column, QQuickItem *after)
{
    auto *group = new BlockColumn;
    group->setParent(this);
    group->setObjectName(u"entryGroup"_s);
    const auto follow = [group, column] {
        group->setSpacing(column->spacing());
        group->setViewport(column->viewport());
        group->setViewportTop(column->viewportTop());
        group->setViewportBottom(column->viewportBottom());
    };
    // Sets the present values, as the connections below bring later changes only. They use the
    // group as context and so end with it.
    follow();
    group->setWidth(column->width());
    connect(column, &BlockColumn::spacingChanged, group, follow);
    connect(column, &BlockColumn::viewportChanged, group, follow);
    connect(column, &QQuickItem::widthChanged, group, [group, column] { group->setWidth(column->width()); });
    group->setParentItem(column);
    // When the item before stands in a group, place() passes that group as `after`, since the new
    // group must be stacked among the column's own children.
    standAfter(column, group, after ? after : this);
    _groups.emplace_back(group);
    return group;
}

void EntryRepeater::dropEmptyGroups()
{
    for (auto it = _groups.begin(); it != _groups.end();) {
        if (!*it || it->data()->childItems().isEmpty()) {
            delete it->data();
            it = _groups.erase(it);
        } else {
            ++it;
        }
    }
}

void EntryRepeater::remove(int first, int last)
{
    first = std::clamp(first, 0, count());
    // The lower bound first - 1 makes a range past the end empty: with 3 items, rows 5 to 5 become
    // first 3 and last 2, and nothing is removed.
    last = std::clamp(last, first - 1, count() - 1);
    if (last < first)
        return;
    for (int index = first; index <= last; ++index)
        delete _items[size_t(index)].data();
    _items.erase(_items.begin() + first, _items.begin() + last + 1);
    // Must follow the deletes, since an item leaves its group's child list when it is destroyed.
    dropEmptyGroups();
    emit countChanged();
}

void EntryRepeater::change(int first, int last)
{
    if (!_model)
        return;
    last = std::min(last, count() - 1);
    // Items are kept and given the new entry, so their other state survives; null slots are passed
    // over.
    for (int index = std::max(first, 0); index <= last; ++index) {
        if (QQuickItem *item = _items[size_t(index)]) {
            item->setProperty("entry", _model->items().value(index));
            ++_entriesSet;
        }
    }
}

} // namespace rillmark
