#include "render/block_column.h"

#include <algorithm>

namespace rillmark {
namespace {

// A child takes its place unless it is hidden itself, as in Qt's positioners: while an ancestor
// hides the column every child reads as hidden, and each keeps its place then.
bool takesPlace(const QQuickItem *column, const QQuickItem *item)
{
    return (item->isVisible() || !column->isVisible()) && item->width() > 0 && item->height() > 0;
}

} // namespace

BlockColumn::BlockColumn(QQuickItem *parent) : QQuickItem(parent) {}

void BlockColumn::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, _spacing))
        return;
    _spacing = spacing;
    placeAll();
    emit spacingChanged();
}

void BlockColumn::placeAll()
{
    _all = true;
    _moved.clear();
    polish();
}

void BlockColumn::childMoved(QQuickItem *child)
{
    if (_all)
        return;
    _moved.emplace_back(child);
    polish();
}

void BlockColumn::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemChildAddedChange) {
        QQuickItem *child = value.item;
        auto moved = [this, child] { childMoved(child); };
        connect(child, &QQuickItem::heightChanged, this, moved);
        connect(child, &QQuickItem::widthChanged, this, moved);
        connect(child, &QQuickItem::visibleChanged, this, moved);
        // A new child may stand anywhere in the stacking order: the rest is placed again.
        placeAll();
    } else if (change == ItemChildRemovedChange) {
        disconnect(value.item, nullptr, this, nullptr);
        placeAll();
    }
    QQuickItem::itemChange(change, value);
}

void BlockColumn::updatePolish()
{
    const QList<QQuickItem *> children = childItems();
    qsizetype from = 0;
    if (!_all) {
        from = children.size();
        for (const QPointer<QQuickItem> &child : _moved)
            if (child)
                from = std::min(from, children.indexOf(child.data()));
        if (from < 0)
            from = 0;
    }
    _all = false;
    _moved.clear();
    // Go on below the last child before `from` that takes place.
    qreal y = 0;
    for (qsizetype k = from - 1; k >= 0; --k) {
        if (takesPlace(this, children[k])) {
            y = children[k]->y() + children[k]->height() + _spacing;
            break;
        }
    }
    for (qsizetype k = from; k < children.size(); ++k) {
        QQuickItem *child = children[k];
        if (!takesPlace(this, child))
            continue;
        child->setY(y);
        y += child->height() + _spacing;
    }
    // The bottom of the last child that takes place.
    qreal bottom = 0;
    for (qsizetype k = children.size() - 1; k >= 0; --k) {
        if (takesPlace(this, children[k])) {
            bottom = children[k]->y() + children[k]->height();
            break;
        }
    }
    setImplicitHeight(bottom);
}

} // namespace rillmark
