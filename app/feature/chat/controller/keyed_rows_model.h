#pragma once
// KeyedRowsModel: the base of the chat's list models. Rows are matched by a key, so a new list
// reaches the view as removals, inserts, moves and changed rows (contiguous runs as one step);
// it never resets, and views keep their delegates and scroll position.
#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

namespace osvara::chat {

class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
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
    // changed row is replaced and reported by one dataChanged.
    template <typename Row, typename KeyOf>
    void syncRows(QList<Row> &rows, qsizetype from, qsizetype size, const QList<Row> &next, KeyOf keyOf);
};

template <typename Row, typename KeyOf>
void KeyedRowsModel::syncRows(QList<Row> &rows, qsizetype from, qsizetype size, const QList<Row> &next,
                              KeyOf keyOf)
{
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
            rows[at] = next.at(n);
            emit dataChanged(index(int(at)), index(int(at)));
        }
        ++at;
        ++n;
    }
    if (rows.size() != before)
        emit countChanged();
}

} // namespace osvara::chat
