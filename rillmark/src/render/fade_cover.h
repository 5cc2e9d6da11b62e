#pragma once

#include "render/reveal_words.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace rillmark {

class RillmarkDocument;

// Fades in a block's newest words without touching its text: laid over the Text that holds them
// (the block's last piece), it covers each word with the colour under the text, at the opacity the
// word has not reached yet. The words' rectangles are found when the words or the Text change; a
// tick of the document's reveal only changes the covers' colours.
class FadeCover : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rillmark::RevealWords words READ words WRITE setWords NOTIFY changed FINAL)
    // The Text holding the words; the cover becomes its child.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY changed FINAL)
    // Added to a unit of the words' rich text to give the same unit in the target's text.
    Q_PROPERTY(int shift READ shift WRITE setShift NOTIFY changed FINAL)
    Q_PROPERTY(rillmark::RillmarkDocument *document READ document WRITE setDocument NOTIFY changed FINAL)
    // The colour under the text; a transparent one covers nothing.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)

public:
    explicit FadeCover(QQuickItem *parent = nullptr);

    const RevealWords &words() const { return _words; }
    void setWords(const RevealWords &words);
    QQuickItem *target() const { return _target; }
    void setTarget(QQuickItem *target);
    int shift() const { return _shift; }
    void setShift(int shift);
    RillmarkDocument *document() const { return _document; }
    void setDocument(RillmarkDocument *document);
    QColor color() const { return _color; }
    void setColor(const QColor &color);

    // The rectangles covered now (in the target's coordinates) and each one's opacity, for tests.
    struct Patch {
        QRectF rect;
        int word = 0;
    };
    const QList<Patch> &patches() const { return _patches; }
    double coverOpacity(int word) const;

signals:
    void changed();

protected:
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private slots:
    void invalidate();

private:
    void tick();
    bool fading() const;

    RevealWords _words;
    QPointer<QQuickItem> _target;
    QPointer<RillmarkDocument> _document;
    QColor _color = Qt::transparent;
    int _shift = 0;
    QList<Patch> _patches;
    bool _dirty = false;
    QMetaObject::Connection _tick;
};

} // namespace rillmark
