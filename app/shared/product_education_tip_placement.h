#pragma once
// ProductEducationTipPlacement: where a tip bubble stands beside its control in an area of the
// window (the overlay): below the control when there is room (108 px, or more room than above),
// else above; 72 % of the area's width within 260 to 282 px and 12 px from each side; its arrow
// over the control's centre but never on the bubble's rounded corners; clear of the system areas
// at the top and bottom.
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

class ProductEducationTipPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // In: the control's box in the area's coordinates, the area, its insets, the bubble's height.
    Q_PROPERTY(QRectF anchorRect READ anchorRect WRITE setAnchorRect NOTIFY changed FINAL)
    Q_PROPERTY(qreal areaWidth READ areaWidth WRITE setAreaWidth NOTIFY changed FINAL)
    Q_PROPERTY(qreal areaHeight READ areaHeight WRITE setAreaHeight NOTIFY changed FINAL)
    Q_PROPERTY(qreal topInset READ topInset WRITE setTopInset NOTIFY changed FINAL)
    Q_PROPERTY(qreal bottomInset READ bottomInset WRITE setBottomInset NOTIFY changed FINAL)
    Q_PROPERTY(qreal bubbleHeight READ bubbleHeight WRITE setBubbleHeight NOTIFY changed FINAL)
    // Out.
    Q_PROPERTY(bool placeBelow READ placeBelow NOTIFY changed FINAL)
    Q_PROPERTY(qreal bubbleWidth READ bubbleWidth NOTIFY changed FINAL)
    Q_PROPERTY(qreal maxBubbleHeight READ maxBubbleHeight NOTIFY changed FINAL)
    Q_PROPERTY(qreal bubbleX READ bubbleX NOTIFY changed FINAL)
    Q_PROPERTY(qreal bubbleY READ bubbleY NOTIFY changed FINAL)
    Q_PROPERTY(qreal arrowX READ arrowX NOTIFY changed FINAL)
public:
    struct Input {
        QRectF anchor;
        qreal width = 0;
        qreal height = 0;
        qreal topInset = 0;
        qreal bottomInset = 0;
        qreal bubbleHeight = 0;
    };
    struct Placement {
        bool placeBelow = true;
        qreal width = 0;
        qreal maxHeight = 0;
        qreal x = 0;
        qreal y = 0;
        qreal arrowX = 0; // the arrow's centre from the bubble's left edge
        bool operator==(const Placement &) const = default;
    };
    static Placement place(const Input &input);

    explicit ProductEducationTipPlacement(QObject *parent = nullptr);

    QRectF anchorRect() const { return _input.anchor; }
    void setAnchorRect(const QRectF &rect);
    qreal areaWidth() const { return _input.width; }
    void setAreaWidth(qreal width);
    qreal areaHeight() const { return _input.height; }
    void setAreaHeight(qreal height);
    qreal topInset() const { return _input.topInset; }
    void setTopInset(qreal inset);
    qreal bottomInset() const { return _input.bottomInset; }
    void setBottomInset(qreal inset);
    qreal bubbleHeight() const { return _input.bubbleHeight; }
    void setBubbleHeight(qreal height);

    bool placeBelow() const { return _placement.placeBelow; }
    qreal bubbleWidth() const { return _placement.width; }
    qreal maxBubbleHeight() const { return _placement.maxHeight; }
    qreal bubbleX() const { return _placement.x; }
    qreal bubbleY() const { return _placement.y; }
    qreal arrowX() const { return _placement.arrowX; }

signals:
    void changed();

private:
    void update(qreal Input::*field, qreal value);
    void recompute();

    Input _input;
    Placement _placement;
};

} // namespace osvara::shared
