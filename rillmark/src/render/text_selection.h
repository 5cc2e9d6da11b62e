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
// between (paragraphs, headings, list and quote paragraphs, code); each touched text item gets the
// rectangles of its part drawn behind its glyphs by a marker made from `marker` (a component with a
// `rects` property). Copying joins the parts' plain text, blocks with a blank line between them.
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

signals:
    void containerChanged();
    void selectionChanged();

private:
    struct End {
        int item = -1;
        int position = 0;
    };
    struct Part {
        QPointer<QQuickItem> item;
        int from = 0;
        int to = 0;
    };

    void takeOver();
    void collect();
    End endAt(QPointF point);
    const TextGeometry &geometry(QQuickItem *item);
    void apply();
    void paint(QQuickItem *item, const QList<QRectF> &rects);

    QPointer<QQuickItem> _container;
    std::vector<QPointer<QQuickItem>> _items; // block texts in reading order, gathered when a drag begins
    std::map<QQuickItem *, std::unique_ptr<TextGeometry>> _geometry;
    std::vector<Part> _parts;
    std::vector<QPointer<QQuickItem>> _painted;
    QPointer<QQmlComponent> _marker;
    std::map<QQuickItem *, QPointer<QQuickItem>> _markers;
    End _anchor;
    End _focus;
};

} // namespace rillmark
