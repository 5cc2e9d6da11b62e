/*
 * Keeps a row of cell items, made from a QML component, in step with a column count and a list of
 * entries, and draws the rule above them. Until the component is complete the setters store their
 * values; componentComplete() then makes the cells in one go. After that a column change adds or
 * drops cells at the right end, a new component remakes them, and new entries reach the existing
 * items as properties. Cell sizes drive place(), which sets the positions and the row's implicit
 * size.
 */
#include "render/table_row.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRectangleNode>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace rillmark {

TableRow::TableRow(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void TableRow::setCells(const QVariantList &cells)
{
    if (cells == _cells)
        return;
    // _cells must hold the new list before entryAt() reads it below.
    const QVariantList before = std::exchange(_cells, cells);
    // Only the cells whose entry changed hear of it.
    for (qsizetype k = 0; k < qsizetype(_items.size()); ++k) {
        const QVariant next = entryAt(k);
        // A missing entry reads as an invalid QVariant on both sides: going from [a, b] to [a, b,
        // c] touches the third cell alone, and a shorter list clears the entries it lost.
        if (!_items[size_t(k)] || (k < before.size() ? before[k] : QVariant()) == next)
            continue;
        _items[size_t(k)]->setProperty("entry", next);
    }
    emit cellsChanged();
}

void TableRow::setColumns(int columns)
{
    columns = std::max(columns, 0);
    if (columns == _columns)
        return;
    _columns = columns;
    if (isComponentComplete())
        makeCells();
    emit columnsChanged();
}

void TableRow::setCell(QQmlComponent *cell)
{
    if (cell == _cell)
        return;
    _cell = cell;
    // Cells of the old component can't be kept. A QPointer whose item is already gone gives null,
    // which delete ignores.
    for (QPointer<QQuickItem> &item : _items)
        delete item.data();
    _items.clear();
    if (isComponentComplete())
        makeCells();
    emit cellChanged();
}

void TableRow::setRuleColor(const QColor &color)
{
    if (color == _ruleColor)
        return;
    _ruleColor = color;
    update();
    emit ruleColorChanged();
}

QList<QQuickItem *> TableRow::cellItems() const
{
    QList<QQuickItem *> out;
    for (const QPointer<QQuickItem> &item : _items)
        if (item)
            out << item.data();
    return out;
}

void TableRow::componentComplete()
{
    QQuickItem::componentComplete();
    makeCells();
}

void TableRow::makeCells()
{
    // Dropping from the right keeps an item's index equal to its column.
    while (qsizetype(_items.size()) > _columns) {
        delete _items.back().data();
        _items.pop_back();
    }
    if (_cell && _columns > qsizetype(_items.size())) {
        QQmlContext *context = _cell->creationContext() ? _cell->creationContext() : qmlContext(this);
        for (qsizetype k = qsizetype(_items.size()); k < _columns; ++k) {
            QObject *made = _cell->createWithInitialProperties(
                {{u"column"_s, int(k)}, {u"entry"_s, entryAt(k)}}, context);
            auto *item = qobject_cast<QQuickItem *>(made);
            if (!item) {
                qWarning("TableRow: a cell could not be made: %s", qPrintable(_cell->errorString()));
                delete made;
                // The cells made so far stay, and a later call goes on from this column.
                break;
            }
            // The row owns the cell, so the QML engine must not collect it. The QObject parent
            // settles its lifetime, the parent item where it is shown.
            QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
            item->setParent(this);
            item->setParentItem(this);
            connect(item, &QQuickItem::widthChanged, this, &TableRow::place);
            connect(item, &QQuickItem::heightChanged, this, &TableRow::place);
            _items.emplace_back(item);
        }
    }
    place();
}

void TableRow::place()
{
    qreal x = 0, height = 0;
    for (const QPointer<QQuickItem> &item : _items) {
        if (!item)
            continue;
        // Cells 40 and 60 wide land at x 0 and 40 and give an implicit width of 100.
        item->setPosition({x, kRule});
        x += item->width();
        height = std::max(height, item->height());
    }
    setImplicitSize(x, kRule + height);
}

void TableRow::geometryChange(const QRectF &next, const QRectF &previous)
{
    QQuickItem::geometryChange(next, previous);
    // The rule's height is fixed, so only a new width needs a repaint.
    if (next.width() != previous.width())
        update();
}

QSGNode *TableRow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *rule = static_cast<QSGRectangleNode *>(old);
    // The first paint has no node yet; later ones get the same node back and update it.
    if (!rule)
        rule = window()->createRectangleNode();
    rule->setRect(QRectF(0, 0, width(), kRule));
    rule->setColor(_ruleColor);
    return rule;
}

} // namespace rillmark
