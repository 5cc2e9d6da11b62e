#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace rillmark {

// A column for the long parts of a block (a list's items, a table's rows): its children stacked top
// to bottom with `spacing` between them, as a Column stacks them (children that are hidden or have no
// width or height take no place). Where a Column places every child again when one changes, this one
// places only those from the first child that changed on: a growing last item costs the same at any
// length.
class BlockColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)

public:
    explicit BlockColumn(QQuickItem *parent = nullptr);

    qreal spacing() const { return _spacing; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;

private:
    void childMoved(QQuickItem *child);
    void placeAll();

    qreal _spacing = 0;
    bool _all = true;                         // every child is placed again
    std::vector<QPointer<QQuickItem>> _moved; // children whose size or visibility changed
};

} // namespace rillmark
