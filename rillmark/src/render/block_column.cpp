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

void BlockColumn::setViewport(QQuickItem *viewport)
{
    if (_viewport == viewport)
        return;
    _viewport = viewport;
    polish();
    emit viewportChanged();
}

void BlockColumn::setViewportTop(qreal top)
{
    if (qFuzzyCompare(top, _viewportTop))
        return;
    _viewportTop = top;
    polish();
    emit viewportChanged();
}

void BlockColumn::setViewportBottom(qreal bottom)
{
    if (qFuzzyCompare(bottom, _viewportBottom))
        return;
    _viewportBottom = bottom;
    polish();
    emit viewportChanged();
}

void BlockColumn::placeAll()
{
    _all = true;
    _moved.clear();
    polish();
}

void BlockColumn::childMoved(QQuickItem *child)
{
    if (!_all)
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
        // A new child may stand anywhere in the stacking order: the children from where it stands
        // when the column is polished on are placed again.
        childMoved(child);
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
    qreal widest = 0;
    for (const QQuickItem *child : children)
        if (takesPlace(this, child))
            widest = std::max(widest, child->width());
    setImplicitWidth(widest);
    drawShown(children);
}

void BlockColumn::drawShown(const QList<QQuickItem *> &children)
{
    const bool unbounded = !_viewport || (_viewportTop <= -1e8 && _viewportBottom >= 1e8);
    if (unbounded && !_hidesAny)
        return;
    qreal top = 0, bottom = 0;
    if (!unbounded) {
        const qreal origin = mapToItem(_viewport, QPointF(0, 0)).y();
        top = _viewportTop - origin - kDrawnMargin;
        bottom = _viewportBottom - origin + kDrawnMargin;
    }
    _hidesAny = false;
    for (QQuickItem *child : children) {
        const bool shown = unbounded || (child->y() + child->height() >= top && child->y() <= bottom);
        const qreal opacity = shown ? 1.0 : 0.0;
        if (child->opacity() != opacity)
            child->setOpacity(opacity);
        _hidesAny = _hidesAny || !shown;
    }
}

} // namespace rillmark
