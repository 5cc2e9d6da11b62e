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

BlockColumn::~BlockColumn()
{
    // The item's own destructor takes it out of its parent, which hides the children: their notices
    // must not reach this column's members, already gone by then.
    for (QQuickItem *child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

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
    // A growing child says so with every line: it is kept once.
    if (!_all && (_moved.empty() || _moved.back() != child))
        _moved.emplace_back(child);
    polish();
}

void BlockColumn::componentComplete()
{
    QQuickItem::componentComplete();
    // Placed at once, as Qt's positioners are: a block made now stands at its height before it is
    // first drawn, so a view that makes blocks by where they fall sees them as they will be.
    updatePolish();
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
    const qsizetype count = children.size();
    qsizetype from = 0;
    if (!_all) {
        // Children before the first moved one stand where they stood.
        from = std::min(count, qsizetype(_slots.size()));
        // Moved children are mostly the last ones: looked for from the end.
        for (const QPointer<QQuickItem> &child : _moved)
            if (child)
                from = std::min(from, children.lastIndexOf(child.data()));
        if (from < 0)
            from = 0;
    }
    _all = false;
    _moved.clear();
    _slots.resize(size_t(count));
    // Go on below the last child before `from` that takes place.
    Slot last;
    if (from > 0)
        last = _slots[size_t(from - 1)];
    qreal y = last.placed ? last.bottom + _spacing : 0;
    for (qsizetype k = from; k < count; ++k) {
        QQuickItem *child = children[k];
        Slot &slot = _slots[size_t(k)];
        if (takesPlace(this, child)) {
            child->setY(y);
            slot = {y, y + child->height(), std::max(last.widest, child->width()), true};
            y += child->height() + _spacing;
        } else {
            slot = {last.bottom, last.bottom, last.widest, last.placed};
        }
        last = slot;
    }
    _reach = count - from;
    // The bottom of the last child that takes place.
    setImplicitHeight(count > 0 ? _slots.back().bottom : 0);
    setImplicitWidth(count > 0 ? _slots.back().widest : 0);
    drawShown(children, from);
    emit positioningComplete();
}

void BlockColumn::setDrawn(QQuickItem *child, bool shown)
{
    const qreal opacity = shown ? 1.0 : 0.0;
    if (child->opacity() != opacity)
        child->setOpacity(opacity);
}

void BlockColumn::drawShown(const QList<QQuickItem *> &children, qsizetype from)
{
    const qsizetype count = children.size();
    const bool unbounded = !_viewport || (_viewportTop <= -1e8 && _viewportBottom >= 1e8);
    if (unbounded) {
        if (_hidesAny)
            for (QQuickItem *child : children)
                setDrawn(child, true);
        _hidesAny = false;
        _drawnFirst = 0;
        _drawnEnd = count;
        return;
    }
    const qreal origin = mapToItem(_viewport, QPointF(0, 0)).y();
    const qreal top = _viewportTop - origin - kDrawnMargin;
    const qreal bottom = _viewportBottom - origin + kDrawnMargin;
    qsizetype first = 0, end = count;
    if (_spacing >= 0) {
        // Tops and bottoms grow down the column, so the drawn children are one run of them.
        const auto begin = _slots.begin();
        first = std::partition_point(begin, _slots.end(), [top](const Slot &s) { return s.bottom < top; }) -
                begin;
        end = std::partition_point(begin, _slots.end(), [bottom](const Slot &s) { return s.top <= bottom; }) -
              begin;
        end = std::max(first, end);
    }
    const auto draw = [&](qsizetype lo, qsizetype hi) {
        hi = std::min(hi, count);
        for (qsizetype k = std::max<qsizetype>(lo, 0); k < hi; ++k) {
            const Slot &slot = _slots[size_t(k)];
            setDrawn(children[k], k >= first && k < end && slot.bottom >= top && slot.top <= bottom);
        }
        _reach += std::max<qsizetype>(0, hi - std::max<qsizetype>(lo, 0));
    };
    // Before the children placed anew, only those drawn before or drawn now change; the others stay
    // at opacity 0.
    const qsizetype settled = _spacing >= 0 ? from : 0;
    draw(_drawnFirst, std::min(_drawnEnd, settled));
    draw(std::max(first, _drawnEnd), std::min(end, settled));
    draw(first, std::min({end, _drawnFirst, settled}));
    draw(settled, count);
    _drawnFirst = first;
    _drawnEnd = end;
    _hidesAny = false;
    for (qsizetype k = 0; k < count && !_hidesAny && _spacing < 0; ++k)
        _hidesAny = children[k]->opacity() == 0;
    _hidesAny = _hidesAny || first > 0 || end < count;
}

} // namespace rillmark
