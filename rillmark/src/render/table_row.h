#pragma once

#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace rillmark {

// One body row of a table: a rule along its top, then one cell per column made from `cell`, side by
// side, each as wide as it makes itself. A cell is given its `column` and its `entry` (the row's entry
// at that column) when made, and later only the entries that changed: a growing last row updates the
// one cell being written. The row has no positioner, repeater or model of its own, so a new row costs
// its cells and one item. Its height is the tallest cell's plus the rule.
class TableRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList cells READ cells WRITE setCells NOTIFY cellsChanged FINAL)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged FINAL)
    Q_PROPERTY(QQmlComponent *cell READ cell WRITE setCell NOTIFY cellChanged FINAL)
    Q_PROPERTY(QColor ruleColor READ ruleColor WRITE setRuleColor NOTIFY ruleColorChanged FINAL)

public:
    // The rule's height above the cells.
    static constexpr qreal kRule = 1;

    explicit TableRow(QQuickItem *parent = nullptr);

    const QVariantList &cells() const { return _cells; }
    void setCells(const QVariantList &cells);
    int columns() const { return _columns; }
    void setColumns(int columns);
    QQmlComponent *cell() const { return _cell; }
    void setCell(QQmlComponent *cell);
    QColor ruleColor() const { return _ruleColor; }
    void setRuleColor(const QColor &color);

    // The cells made, left to right.
    QList<QQuickItem *> cellItems() const;

signals:
    void cellsChanged();
    void columnsChanged();
    void cellChanged();
    void ruleColorChanged();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &next, const QRectF &previous) override;

private:
    // Makes or drops cells to match the columns, then places them.
    void makeCells();
    void place();
    QVariant entryAt(qsizetype column) const { return column < _cells.size() ? _cells[column] : QVariant(); }

    QVariantList _cells;
    int _columns = 0;
    QPointer<QQmlComponent> _cell;
    QColor _ruleColor;
    std::vector<QPointer<QQuickItem>> _items;
};

} // namespace rillmark
