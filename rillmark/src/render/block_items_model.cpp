#include "render/block_items_model.h"

#include <algorithm>

namespace rillmark {

BlockItemsModel::BlockItemsModel(QObject *parent) : QAbstractListModel(parent) {}

int BlockItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_items.size());
}

QVariant BlockItemsModel::data(const QModelIndex &index, int role) const
{
    if (role != EntryRole || !index.isValid() || index.row() >= int(_items.size()))
        return {};
    return _items[index.row()];
}

QHash<int, QByteArray> BlockItemsModel::roleNames() const
{
    return {{EntryRole, "entry"}};
}

void BlockItemsModel::setItems(const QVariantList &items, qsizetype unchanged)
{
    const qsizetype before = _items.size();
    const qsizetype common = std::min(items.size(), before);
    bool changed = false;
    for (qsizetype i = std::clamp<qsizetype>(unchanged, 0, common); i < common; ++i) {
        if (_items[i] == items[i])
            continue;
        _items[i] = items[i];
        changed = true;
        emit dataChanged(index(int(i)), index(int(i)), {EntryRole});
    }
    if (before > common) {
        beginRemoveRows({}, int(common), int(before) - 1);
        _items.resize(common);
        endRemoveRows();
    } else if (items.size() > common) {
        beginInsertRows({}, int(common), int(items.size()) - 1);
        for (qsizetype i = common; i < items.size(); ++i)
            _items.append(items[i]);
        endInsertRows();
    }
    if (changed || _items.size() != before)
        emit countChanged();
}

} // namespace rillmark
