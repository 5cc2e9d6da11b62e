#pragma once
// KeyedRowsModel: the base of the chat's list models. Rows are matched by a key, so a new list
// reaches the view as removals, inserts, moves and changed rows (contiguous runs as one step);
// it never resets, and views keep their delegates and scroll position.
#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <type_traits>

namespace osvara::chat {

class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
    // Known to QML as the base of its list models, which are QObjects.
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : count();
    }
    virtual int count() const = 0;

signals:
    void countChanged();

protected:
    // Makes rows[from, from + size) equal to `next` (keys unique), rows compared with ==; a
    // changed row is replaced and reported by one dataChanged, an equal one is replaced silently.
    template <typename Row, typename KeyOf>
    void syncRows(QList<Row> &rows, qsizetype from, qsizetype size, const QList<Row> &next, KeyOf keyOf)
    {
        syncRows(rows, from, size, next, keyOf, nullptr);
    }
    // The same, with rolesOf(before, after) naming the roles that differ: consecutive changed rows
    // with the same roles are reported as one dataChanged for those roles, so a view rebinds only
    // what changed.
    template <typename Row, typename KeyOf, typename RolesOf>
    void syncRows(QList<Row> &rows, qsizetype from, qsizetype size, const QList<Row> &next, KeyOf keyOf,
                  RolesOf rolesOf);
};

template <typename Row, typename KeyOf, typename RolesOf>
void KeyedRowsModel::syncRows(QList<Row> &rows, qsizetype from, qsizetype size, const QList<Row> &next,
                              KeyOf keyOf, RolesOf rolesOf)
{
    constexpr bool byRoles = !std::is_same_v<RolesOf, std::nullptr_t>;
    // The run of changed rows not yet reported: [runFirst, runFirst + runSize) with runRoles.
    qsizetype runFirst = 0;
    qsizetype runSize = 0;
    QList<int> runRoles;
    const auto flush = [&] {
        if (runSize > 0)
            emit dataChanged(index(int(runFirst)), index(int(runFirst + runSize - 1)), runRoles);
        runSize = 0;
    };
    const qsizetype before = rows.size();
    QSet<QString> wanted;
    wanted.reserve(next.size());
    for (const Row &row : next)
        wanted.insert(keyOf(row));
    // Rows that left, from the back so that the indexes before them stay valid.
    qsizetype end = from + size;
    for (qsizetype i = end - 1; i >= from; --i) {
        if (wanted.contains(keyOf(rows.at(i))))
            continue;
        const qsizetype last = i;
        while (i - 1 >= from && !wanted.contains(keyOf(rows.at(i - 1))))
            --i;
        beginRemoveRows({}, int(i), int(last));
        rows.remove(i, last - i + 1);
        endRemoveRows();
        end -= last - i + 1;
    }
    QSet<QString> held;
    held.reserve(end - from);
    for (qsizetype i = from; i < end; ++i)
        held.insert(keyOf(rows.at(i)));
    qsizetype at = from;
    for (qsizetype n = 0; n < next.size();) {
        const QString key = keyOf(next.at(n));
        if (!held.contains(key)) {
            flush();
            // A run of new rows goes in as one insert.
            qsizetype run = n + 1;
            while (run < next.size() && !held.contains(keyOf(next.at(run))))
                ++run;
            beginInsertRows({}, int(at), int(at + run - n - 1));
            rows.insert(at, run - n, Row());
            for (qsizetype k = n; k < run; ++k)
                rows[at + k - n] = next.at(k);
            endInsertRows();
            at += run - n;
            end += run - n;
            n = run;
            continue;
        }
        if (keyOf(rows.at(at)) != key) {
            qsizetype found = at + 1;
            while (found < end && keyOf(rows.at(found)) != key)
                ++found;
            beginMoveRows({}, int(found), int(found), {}, int(at));
            rows.move(found, at);
            endMoveRows();
        }
        if (!(rows.at(at) == next.at(n))) {
            if constexpr (byRoles) {
                QList<int> roles = rolesOf(rows.at(at), next.at(n));
                if (runSize > 0 && (runFirst + runSize != at || roles != runRoles))
                    flush();
                if (runSize == 0) {
                    runFirst = at;
                    runRoles = std::move(roles);
                }
                ++runSize;
                rows[at] = next.at(n);
            } else {
                rows[at] = next.at(n);
                emit dataChanged(index(int(at)), index(int(at)));
            }
        } else {
            flush();
            // Equal, yet held apart: taking the new value lets the model share its source's copy
            // instead of keeping a second one alive.
            rows[at] = next.at(n);
        }
        ++at;
        ++n;
    }
    flush();
    if (rows.size() != before)
        emit countChanged();
}

} // namespace osvara::chat
