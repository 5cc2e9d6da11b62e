/*
 * Serves rows to QML views and turns each new list into the smallest kinds of model change:
 * removals, moves, inserts and value updates. Role numbers follow the order of the names given at
 * construction, with the id in front of them.
 */
#include "shared/named_rows_model.h"

namespace osvara::shared {

NamedRowsModel::NamedRowsModel(QStringList roles, QObject *parent)
    : QAbstractListModel(parent), _roles(std::move(roles))
{}

int NamedRowsModel::rowCount(const QModelIndex &parent) const
{
    // A list has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant NamedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const NamedRow &row = _rows.at(index.row());
    if (role == Qt::UserRole)
        return row.id;
    // Undoes the numbering of roleNames: UserRole + 1 is the first named role, UserRole + 2 the
    // second.
    const int i = role - Qt::UserRole - 1;
    return i >= 0 && i < _roles.size() ? row.values.value(_roles.at(i)) : QVariant();
}

QHash<int, QByteArray> NamedRowsModel::roleNames() const
{
    QHash<int, QByteArray> names{{Qt::UserRole, "rowId"}};
    for (int i = 0; i < _roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, _roles.at(i).toUtf8());
    return names;
}

// Rows are matched by id alone, so ids should be unique within a list. From a, b, c to c, a, d: b
// is removed, c moves to place 0, a is already in place, and d is inserted at 2.
void NamedRowsModel::setRows(const QList<NamedRow> &rows)
{
    const int before = static_cast<int>(_rows.size());
    // Rows whose id is gone leave first, from the end.
    QSet<QString> wanted;
    for (const NamedRow &r : rows)
        wanted.insert(r.id);
    for (int i = static_cast<int>(_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(_rows.at(i).id)) {
            // Views need each begin and end call to bracket exactly the change it announces, so
            // rows go one at a time.
            beginRemoveRows({}, i, i);
            _rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Then each place takes its row: in place, moved from further down, or inserted.
    for (int i = 0; i < rows.size(); ++i) {
        const NamedRow &target = rows.at(i);
        if (i < _rows.size() && _rows.at(i).id == target.id) {
            if (!(_rows.at(i) == target)) {
                _rows[i] = target;
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        int from = -1;
        // Places before i are already final, so the search starts after i and a move always goes
        // towards the front. That is why i serves both as the model's destination and as the list
        // index.
        for (int j = i + 1; j < _rows.size(); ++j)
            if (_rows.at(j).id == target.id) {
                from = j;
                break;
            }
        if (from >= 0) {
            beginMoveRows({}, from, from, {}, i);
            _rows.move(from, i);
            endMoveRows();
            // A moved row may carry new values too, which the move alone does not announce.
            if (!(_rows.at(i) == target)) {
                _rows[i] = target;
                emit dataChanged(index(i), index(i));
            }
        } else {
            beginInsertRows({}, i, i);
            _rows.insert(i, target);
            endInsertRows();
        }
    }
    if (before != _rows.size())
        emit countChanged();
}

} // namespace osvara::shared
