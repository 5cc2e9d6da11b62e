#pragma once

#include "render/block_items_model.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace rillmark {

class BlockColumn;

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
    // In a BlockColumn, the items past the first `groupSize` stand in columns of that many each, placed
    // in the parent with its spacing, width and shown part: a column walks all its children whenever
    // one is added and its size then changes, so a long list or table walks a few tens of children per
    // chunk instead of every item. 0: every item stands in the parent.
    Q_PROPERTY(int groupSize READ groupSize WRITE setGroupSize NOTIFY groupSizeChanged FINAL)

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
    int groupSize() const { return _groupSize; }
    void setGroupSize(int size);
    Q_INVOKABLE QQuickItem *itemAt(int index) const;
    // Entries handed to items made before (for tests: which changes reached which items).
    int entriesSet() const { return _entriesSet; }

signals:
    void modelChanged();
    void delegateChanged();
    void countChanged();
    void groupSizeChanged();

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
    // Stands the item at index in its place: beside the item before it, or at the end of the last group.
    void place(int index, QQuickItem *item);
    BlockColumn *newGroup(BlockColumn *column, QQuickItem *after);
    void dropEmptyGroups();

    QPointer<BlockItemsModel> _model;
    QPointer<QQmlComponent> _delegate;
    QVariantMap _kindDelegates;
    std::vector<QPointer<QQuickItem>> _items;
    std::vector<QPointer<BlockColumn>> _groups;
    int _groupSize = 0;
    int _entriesSet = 0;
};

} // namespace rillmark
