#pragma once

#include "render/block_items_model.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace rillmark {

// Makes one item per entry of a BlockItemsModel, as a Repeater does (the items stand in the
// repeater's parent, after it, in the model's order), giving each its `entry` when made and again
// when that entry changes. A Repeater goes through a delegate model that visits every item it made on
// each change or insert, so a chunk into a long table cost time in proportion to its rows; here a
// change touches the changed items and an insert the new ones only.
class EntryRepeater : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rillmark::BlockItemsModel *model READ model WRITE setModel NOTIFY modelChanged FINAL)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged FINAL)
    // A delegate per entry kind (the model's kind role), by kind; an entry of a kind not named here
    // takes `delegate`. An entry that changes kind is removed and inserted again by the model, so its
    // item is made for the new kind.
    Q_PROPERTY(
        QVariantMap kindDelegates READ kindDelegates WRITE setKindDelegates NOTIFY delegateChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    explicit EntryRepeater(QQuickItem *parent = nullptr);
    ~EntryRepeater() override;

    BlockItemsModel *model() const { return _model; }
    void setModel(BlockItemsModel *model);
    QQmlComponent *delegate() const { return _delegate; }
    void setDelegate(QQmlComponent *delegate);
    QVariantMap kindDelegates() const { return _kindDelegates; }
    void setKindDelegates(const QVariantMap &delegates);
    int count() const { return int(_items.size()); }
    Q_INVOKABLE QQuickItem *itemAt(int index) const;
    // Entries handed to items made before (for tests: which changes reached which items).
    int entriesSet() const { return _entriesSet; }

signals:
    void modelChanged();
    void delegateChanged();
    void countChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void clear();
    void makeAll();
    void insert(int first, int last);
    void remove(int first, int last);
    void change(int first, int last);
    QQuickItem *make(int index);
    QQmlComponent *delegateAt(int index) const;

    QPointer<BlockItemsModel> _model;
    QPointer<QQmlComponent> _delegate;
    QVariantMap _kindDelegates;
    std::vector<QPointer<QQuickItem>> _items;
    int _entriesSet = 0;
};

} // namespace rillmark
