#pragma once

#include "render/text_geometry.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <vector>

namespace rillmark {

// Mouse selection across the blocks of one Rillmark view. A drag from a point to a point selects
// from the text position under the first to the one under the second, through every block text in
// between (paragraphs, headings, list and quote paragraphs, code, table cells); each touched text item
// gets the rectangles of its part drawn behind its glyphs by a marker made from `marker` (a component
// with a `rects` property). A table is read row by row, its cells left to right; a point in a row
// selects in the cell under it, found by the cell's place in the row, so cells scrolled out of sight
// still count. Copying joins the parts' plain text: blocks with a blank line between them, the cells
// of a row with a tab, the rows of a table (and the pieces of one code block) with a line break, the
// pieces of one paragraph with nothing.
// Nothing is laid out or made until a drag begins. A selection that begins clears the one of any
// other view.
class TextSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The item whose block texts are selected (the view's column of blocks).
    Q_PROPERTY(QQuickItem *container READ container WRITE setContainer NOTIFY containerChanged FINAL)
    Q_PROPERTY(QQmlComponent *marker READ marker WRITE setMarker NOTIFY containerChanged FINAL)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged FINAL)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged FINAL)

public:
    explicit TextSelection(QObject *parent = nullptr);
    ~TextSelection() override;

    QQuickItem *container() const { return _container; }
    void setContainer(QQuickItem *item);
    QQmlComponent *marker() const { return _marker; }
    void setMarker(QQmlComponent *component);
    bool hasSelection() const;
    QString selectedText() const;

    // Points in the container's coordinates.
    Q_INVOKABLE void begin(QPointF point);
    Q_INVOKABLE void extend(QPointF point);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void selectAll();
    // Puts the selected text on the clipboard; false when nothing is selected.
    Q_INVOKABLE bool copy();

    // Object names of the text items a selection runs through, and of the ones among them whose
    // parts join with a single line break (the pieces of one code block).
    static constexpr auto kBlockTextName = "blockText";
    static constexpr auto kCodeTextName = "codeText";
    // A table (kTableName) holds rows (kTableRowName) of cell texts (kTableCellName, or
    // kTableHeaderCellName in the header row); each cell text's parent is its box in the row, as wide
    // as its column. The rows may stand in a sideways-scrolling area (kTableScrollerName).
    static constexpr auto kTableName = "tableBlock";
    static constexpr auto kTableRowName = "tableRow";
    static constexpr auto kTableCellName = "tableCell";
    static constexpr auto kTableHeaderCellName = "tableHeaderCell";
    static constexpr auto kTableScrollerName = "tableScroller";
    // Left out of every selection (the program's first view draws it off screen for a moment).
    static constexpr auto kWarmUpName = "rillmarkWarmUp";

signals:
    void containerChanged();
    void selectionChanged();

private:
    struct End {
        int item = -1;
        int position = 0;
    };
    // A text the selection can run through; a table cell knows its table, row and scrolling area.
    struct Entry {
        QPointer<QQuickItem> item;
        QPointer<QQuickItem> table;
        QPointer<QQuickItem> row;
        QPointer<QQuickItem> scroller;
    };
    struct Part {
        QPointer<QQuickItem> item;
        int from = 0;
        int to = 0;
        QQuickItem *table = nullptr; // compared only, never dereferenced
        QQuickItem *row = nullptr;
    };

    void takeOver();
    void collect();
    void gather(QQuickItem *item, Entry context);
    int lengthOf(size_t entry);
    End endAt(QPointF point);
    End endInRow(size_t first, size_t last, QPointF point);
    static QString separator(const Part &previous, const Part &next);
    const TextGeometry &geometry(QQuickItem *item);
    void apply();
    void paint(QQuickItem *item, const QList<QRectF> &rects);

    QPointer<QQuickItem> _container;
    std::vector<Entry> _items; // block texts in reading order, gathered when a drag begins
    std::map<QQuickItem *, std::unique_ptr<TextGeometry>> _geometry;
    std::vector<Part> _parts;
    std::vector<QPointer<QQuickItem>> _painted;
    QPointer<QQmlComponent> _marker;
    std::map<QQuickItem *, QPointer<QQuickItem>> _markers;
    End _anchor;
    End _focus;
};

} // namespace rillmark
