#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace rillmark {

// A column for the view's blocks and the long parts of a block (a list's items, a table's rows):
// its children stacked top to bottom with `spacing` between them, as a Column stacks them (children
// that are hidden or have no width or height take no place). Where a Column places every child again
// when one changes, this one places only those from the first child that changed on: a growing last
// item costs the same at any length. Its implicit width is its widest child's.
//
// Children wholly outside the part of `viewport` its scrolling container shows (viewportTop to
// viewportBottom, in the viewport's coordinates), with a margin, are laid out but drawn at opacity 0,
// which the scene graph skips: a long block costs the render thread the part near the screen only.
class BlockColumn : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)
    Q_PROPERTY(QQuickItem *viewport READ viewport WRITE setViewport NOTIFY viewportChanged FINAL)
    Q_PROPERTY(qreal viewportTop READ viewportTop WRITE setViewportTop NOTIFY viewportChanged FINAL)
    Q_PROPERTY(qreal viewportBottom READ viewportBottom WRITE setViewportBottom NOTIFY viewportChanged FINAL)

public:
    // How far beyond the shown part children are still drawn.
    static constexpr qreal kDrawnMargin = 400;

    explicit BlockColumn(QQuickItem *parent = nullptr);
    ~BlockColumn() override;

    qreal spacing() const { return _spacing; }
    void setSpacing(qreal spacing);
    QQuickItem *viewport() const { return _viewport; }
    void setViewport(QQuickItem *viewport);
    qreal viewportTop() const { return _viewportTop; }
    void setViewportTop(qreal top);
    qreal viewportBottom() const { return _viewportBottom; }
    void setViewportBottom(qreal bottom);
    // Children the last polish looked at (for tests: a growing last child costs the same at any length).
    qsizetype lastPolishReach() const { return _reach; }

signals:
    void spacingChanged();
    void viewportChanged();
    // Every polish that placed the children, as a Column says it.
    void positioningComplete();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;

private:
    // Where a child stood at the last polish: children before the first one moved since are where
    // they were, so a polish reads and writes the moved ones and the shown part only.
    struct Slot {
        qreal top = 0; // a child that takes no place stands at the bottom of the one before
        qreal bottom = 0;
        qreal widest = 0;    // the widest child up to this one
        bool placed = false; // some child up to this one takes place
    };

    void childMoved(QQuickItem *child);
    void placeAll();
    // Draws the children near the shown part, hides the others; those from `from` on were placed anew.
    void drawShown(const QList<QQuickItem *> &children, qsizetype from);
    void setDrawn(QQuickItem *child, bool shown);

    qreal _spacing = 0;
    bool _all = true;                         // every child is placed again
    std::vector<QPointer<QQuickItem>> _moved; // children whose size or visibility changed
    QPointer<QQuickItem> _viewport;
    qreal _viewportTop = -1e9;
    qreal _viewportBottom = 1e9;
    bool _hidesAny = false; // some child is drawn at opacity 0
    std::vector<Slot> _slots;
    // The children drawn at the last polish, [first, end): all others are at opacity 0.
    qsizetype _drawnFirst = 0;
    qsizetype _drawnEnd = 0;
    qsizetype _reach = 0; // children the last polish read
};

} // namespace rillmark
