#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace rillmark {

// The parts of one block (list items, quote children, table rows, code line chunks) as a list model
// that a Repeater draws: a new list is compared with the last one by index, so unchanged parts keep
// their delegates, a changed part is updated by dataChanged and new parts are inserted. A growing
// block re-lays out only its changed tail instead of rebuilding every delegate. A block entry's kind is
// a role of its own, so a view can pick its delegate by kind; an entry that changes kind is removed and
// inserted again, so its delegate is made for the new kind.
class BlockItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY countChanged FINAL) // notified with count
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { EntryRole = Qt::UserRole + 1, KindRole };

    explicit BlockItemsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QVariantList &items() const { return _items; }
    void setItems(const QVariantList &items) { setItems(items, 0); }
    // The same, when the first `unchanged` entries are known to be the ones shown: only the rest are
    // compared.
    void setItems(const QVariantList &items, qsizetype unchanged);
    // The first `kept` entries stand as they are and `tail` follows them: only the tail is compared,
    // so a growing block's settled parts cost nothing. `kept` past the shown entries keeps them all.
    void setTail(qsizetype kept, const QVariantList &tail);
    int count() const { return int(_items.size()); }

signals:
    void countChanged();

private:
    // Entries from `from` on become `tail`: changed ones are updated, the rest removed or inserted.
    void replaceFrom(qsizetype from, const QVariantList &tail, qsizetype tailFrom);

    QVariantList _items;
};

} // namespace rillmark
