#pragma once
// KeyedListModel: a list model whose rows are matched by a key. Each sync inserts, moves, updates
// and removes single rows so that views keep their delegates and scroll position; it never resets.
#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariantMap>

namespace osvara::chat {

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)
public:
    struct Row {
        QString key;
        QVariantMap values; // role name -> value
        bool operator==(const Row &) const = default;
    };

    // The role names the rows carry; "key" is always one of them.
    explicit KeyedListModel(const QList<QByteArray> &roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return _roleNames; }

    int count() const { return int(_rows.size()); }
    const QList<Row> &rows() const { return _rows; }
    // The row's values, or an empty map past the end (for views and tests).
    Q_INVOKABLE QVariantMap get(int index) const;

    // Makes the rows equal to `next` (keys must be unique) with single-row changes.
    void sync(const QList<Row> &next);

signals:
    void countChanged();

private:
    int indexOf(const QString &key, int from) const;

    QHash<int, QByteArray> _roleNames;
    QHash<QByteArray, int> _roleByName;
    QList<Row> _rows;
};

} // namespace osvara::chat
