#pragma once
// KeyedRowsModel: the base of the chat's list models. Rows are matched by a key, so a new list
// reaches the view as removals, inserts, moves and changed rows (contiguous runs as one step);
// it never resets, and views keep their delegates and scroll position.
#include <QAbstractListModel>
#include <QHash>
#include <QList>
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
    // rows[at] holds next[n]'s key: it takes next[n], reported when the two differ.
    const auto settle = [&](qsizetype at, qsizetype n) {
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
    };
    const qsizetype before = rows.size();
    // The same keys in the same order (a search letter that changes only how rows look, a state
    // that changes a row's text): no key is looked up.
    bool sameKeys = size == next.size();
    for (qsizetype i = 0; sameKeys && i < size; ++i)
        sameKeys = keyOf(rows.at(from + i)) == keyOf(next.at(i));
    if (sameKeys) {
        for (qsizetype i = 0; i < size; ++i)
            settle(from + i, i);
        flush();
        return;
    }
    // One pass over the keys: each new key's place, and for each row held its place in `next`
    // (-1 for a row that leaves); the rows are then followed by place, not by key.
    QHash<std::decay_t<std::invoke_result_t<KeyOf &, const Row &>>, qsizetype> placeOf;
    placeOf.reserve(next.size());
    for (qsizetype n = 0; n < next.size(); ++n)
        placeOf.insert(keyOf(next.at(n)), n);
    QList<qsizetype> place(size);
    QList<bool> held(next.size(), false);
    for (qsizetype i = 0; i < size; ++i) {
        const qsizetype n = placeOf.value(keyOf(rows.at(from + i)), -1);
        place[i] = n;
        if (n >= 0)
            held[n] = true;
    }
    // Rows that left, from the back so that the indexes before them stay valid.
    for (qsizetype i = size - 1; i >= 0; --i) {
        if (place.at(i) >= 0)
            continue;
        const qsizetype last = i;
        while (i - 1 >= 0 && place.at(i - 1) < 0)
            --i;
        beginRemoveRows({}, int(from + i), int(from + last));
        rows.remove(from + i, last - i + 1);
        place.remove(i, last - i + 1);
        endRemoveRows();
    }
    qsizetype at = 0; // in place, and from + at in rows
    for (qsizetype n = 0; n < next.size();) {
        if (!held.at(n)) {
            flush();
            // A run of new rows goes in as one insert.
            qsizetype run = n + 1;
            while (run < next.size() && !held.at(run))
                ++run;
            beginInsertRows({}, int(from + at), int(from + at + run - n - 1));
            rows.insert(from + at, run - n, Row());
            place.insert(at, run - n, -1);
            for (qsizetype k = n; k < run; ++k) {
                rows[from + at + k - n] = next.at(k);
                place[at + k - n] = k;
            }
            endInsertRows();
            at += run - n;
            n = run;
            continue;
        }
        if (place.at(at) != n) {
            const qsizetype found = place.indexOf(n, at + 1);
            beginMoveRows({}, int(from + found), int(from + found), {}, int(from + at));
            rows.move(from + found, from + at);
            place.move(found, at);
            endMoveRows();
        }
        settle(from + at, n);
        ++at;
        ++n;
    }
    flush();
    if (rows.size() != before)
        emit countChanged();
}

} // namespace osvara::chat
