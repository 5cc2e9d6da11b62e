#pragma once
// ActivityShimmerPainter: the light sweep over a running step's text. Without a text it lays a band
// of the highlight colour (white at 10 %, black in the light theme) that fades in and out (a
// gradient brush) over what it covers. With a text it draws that text itself (one line, elided)
// with its glyphs painted by a grey, white, grey gradient (grey, near black, grey in the light
// theme) from 4p - 3 to 4p - 1 (-1 the left edge, 1 the right), so the peak passes once per cycle
// and nothing is painted beside the glyphs. The view animates the progress from 0 to 1, or holds it
// still when motion is reduced.
#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class ActivityShimmerPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged FINAL)
    // The theme it draws in.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY textChanged FINAL)
public:
    explicit ActivityShimmerPainter(QQuickItem *parent = nullptr);

    qreal progress() const { return _progress; }
    void setProgress(qreal progress);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    QString text() const { return _text; }
    void setText(const QString &text);
    QFont font() const { return _font; }
    void setFont(const QFont &font);
    // The band's colour at its middle, and the text gradient's grey and peak.
    static QColor highlight(bool dark);
    static QColor grey(bool dark);
    static QColor peak(bool dark);

    // Text mode: where the gradient starts and ends, in pixels of a text this wide.
    static QPair<qreal, qreal> gradientSpan(qreal progress, qreal width);
    // The text as drawn on one line this wide: what QFontMetricsF::elidedText gives for the whole
    // text, measuring only as much of it as can show (a streamed answer grows to many kilobytes).
    static QString shownText(const QString &text, const QFont &font, qreal width);
    // Band mode: whether the band at this progress lies on the item (it enters after the cycle's
    // first ninth and leaves before its last); off it nothing is painted, so a step there repaints
    // nothing.
    static bool bandOnItem(qreal progress);

    void paint(QPainter *painter) override;

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

signals:
    void progressChanged();
    void darkChanged();
    void textChanged();

private:
    qreal _progress = 0;
    bool _dark = true;
    QString _text;
    QFont _font;
    // The elided line and what it was made for; the sweep repaints every frame, the text changes
    // far less often.
    QString _shown;
    qreal _shownWidth = -1;
};

} // namespace osvara::chat
