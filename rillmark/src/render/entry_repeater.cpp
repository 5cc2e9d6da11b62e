#include "render/entry_repeater.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace rillmark {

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

QQmlComponent *EntryRepeater::delegateAt(int index) const
{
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
    if (had)
        emit countChanged();
}

void EntryRepeater::makeAll()
{
    clear();
    if (!isComponentComplete() || !_model || (!_delegate && _kindDelegates.isEmpty()) || !parentItem())
        return;
    insert(0, _model->count() - 1);
}

QQuickItem *EntryRepeater::make(int index)
{
    QQmlComponent *delegate = delegateAt(index);
    if (!delegate)
        return nullptr;
    QQmlContext *context = delegate->creationContext() ? delegate->creationContext() : qmlContext(this);
    QObject *made =
        delegate->createWithInitialProperties({{u"entry"_s, _model->items().value(index)}}, context);
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        qWarning("EntryRepeater: an item could not be made: %s", qPrintable(delegate->errorString()));
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    return item;
}

void EntryRepeater::insert(int first, int last)
{
    if (!isComponentComplete() || !_model || (!_delegate && _kindDelegates.isEmpty()) || !parentItem() ||
        last < first)
        return;
    QQuickItem *parent = parentItem();
    first = std::clamp(first, 0, count());
    for (int index = first; index <= last; ++index) {
        QQuickItem *item = make(index);
        // Stacked after the item before it (or the repeater): appended when that one is the last child.
        QQuickItem *before = index > 0 ? _items[size_t(index - 1)].data() : this;
        const bool atEnd = !before || parent->childItems().constLast() == before;
        _items.insert(_items.begin() + index, item);
        if (!item)
            continue;
        item->setParentItem(parent);
        if (!atEnd)
            item->stackAfter(before);
    }
    emit countChanged();
}

void EntryRepeater::remove(int first, int last)
{
    first = std::clamp(first, 0, count());
    last = std::clamp(last, first - 1, count() - 1);
    if (last < first)
        return;
    for (int index = first; index <= last; ++index)
        delete _items[size_t(index)].data();
    _items.erase(_items.begin() + first, _items.begin() + last + 1);
    emit countChanged();
}

void EntryRepeater::change(int first, int last)
{
    if (!_model)
        return;
    last = std::min(last, count() - 1);
    for (int index = std::max(first, 0); index <= last; ++index) {
        if (QQuickItem *item = _items[size_t(index)]) {
            item->setProperty("entry", _model->items().value(index));
            ++_entriesSet;
        }
    }
}

} // namespace rillmark
