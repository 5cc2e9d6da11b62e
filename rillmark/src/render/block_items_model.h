#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace rillmark {

// The parts of one block (list items, quote children, table rows, code line chunks) as a list model
// that a Repeater draws: a new list is compared with the last one by index, so unchanged parts keep
// their delegates, a changed part is updated by dataChanged and new parts are inserted. A growing
// block re-lays out only its changed tail instead of rebuilding every delegate.
class BlockItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY countChanged FINAL) // notified with count
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum Role { EntryRole = Qt::UserRole + 1 };

    explicit BlockItemsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QVariantList &items() const { return _items; }
    void setItems(const QVariantList &items) { setItems(items, 0); }
    // The same, when the first `unchanged` entries are known to be the ones shown: only the rest are
    // compared.
    void setItems(const QVariantList &items, qsizetype unchanged);
    int count() const { return int(_items.size()); }

signals:
    void countChanged();

private:
    QVariantList _items;
};

} // namespace rillmark
