/*
 * Changes the stored rows into a new list in place, matching them by key and announcing each step
 * to the views. The constructor fixes the role numbers once; data() turns a role back into its
 * name and looks that up in the row's map. sync() first drops rows whose key is gone, then walks
 * the target from the front, so the rows before the current index already equal the target.
 */
#include "feature/chat/scaffold/keyed_list_model.h"

#include <QSet>

namespace osvara::chat {

namespace {
const QByteArray kKeyRole = QByteArrayLiteral("key");
}

KeyedListModel::KeyedListModel(const QList<QByteArray> &roles, QObject *parent) : QAbstractListModel(parent)
{
    int next = Qt::UserRole + 1;
    _roleNames.insert(next, kKeyRole);
    _roleByName.insert(kKeyRole, next);
    // A repeated name, or key itself, gets no second number: title, key, title yields key at
    // UserRole + 1 and title at UserRole + 2.
    for (const QByteArray &name : roles) {
        if (_roleByName.contains(name))
            continue;
        ++next;
        _roleNames.insert(next, name);
        _roleByName.insert(name, next);
    }
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const QByteArray name = _roleNames.value(role);
    if (name == kKeyRole)
        return _rows.at(index.row()).key;
    return _rows.at(index.row()).values.value(QString::fromUtf8(name));
}

QVariantMap KeyedListModel::get(int index) const
{
    if (index < 0 || index >= _rows.size())
        return {};
    QVariantMap out = _rows.at(index).values;
    out.insert(QString::fromUtf8(kKeyRole), _rows.at(index).key);
    return out;
}

int KeyedListModel::indexOf(const QString &key, int from) const
{
    for (int i = from; i < _rows.size(); ++i)
        if (_rows.at(i).key == key)
            return i;
    return -1;
}

void KeyedListModel::sync(const QList<Row> &next)
{
    const int before = int(_rows.size());
    QSet<QString> wanted;
    for (const Row &row : next)
        wanted.insert(row.key);
    // Rows that left, from the back so the indexes stay valid.
    for (int i = int(_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(_rows.at(i).key))
            continue;
        beginRemoveRows({}, i, i);
        _rows.removeAt(i);
        endRemoveRows();
    }
    // From A B C to C A D: B is already gone, C moves from 1 to 0, A stays and D is inserted at 2.
    for (int i = 0; i < next.size(); ++i) {
        const Row &row = next.at(i);
        // Earlier places are settled, so the search starts at i and a move only goes towards the
        // front.
        const int at = indexOf(row.key, i);
        if (at < 0) {
            beginInsertRows({}, i, i);
            _rows.insert(i, row);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            _rows.move(at, i);
            endMoveRows();
        }
        if (_rows.at(i).values != row.values) {
            _rows[i].values = row.values;
            emit dataChanged(index(i), index(i));
        }
    }
    // Swapping one row for another leaves the count alone, so nothing is emitted.
    if (int(_rows.size()) != before)
        emit countChanged();
}

} // namespace osvara::chat
