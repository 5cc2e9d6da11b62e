#pragma once
// PopupPlacement: where a menu or popover goes so that it stays inside the window. It opens on
// its preferred side of the anchor, flips to the other side when that one lacks the room, and,
// when neither side holds it, takes at most the window's height over the anchor (its content
// then scrolls).
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

class PopupPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // Below and Above: under or over the anchor, left edges aligned (right edges when the room
    // ends). Beside: right of the anchor, tops aligned (left of it when the room ends), as a
    // submenu. A point is an anchor of no size.
    enum Side { Below, Above, Beside };
    Q_ENUM(Side)

    explicit PopupPlacement(QObject *parent = nullptr) : QObject(parent) {}

    // The popup's rectangle, all in one coordinate system; `bounds` is the window's rectangle, a
    // margin already taken off. Its size is `size` cut to the bounds.
    static QRectF place(const QRectF &anchor, const QSizeF &size, const QRectF &bounds, Side side);

    // The same for QML (`side` a Side): `margin` comes off every edge of the bounds.
    Q_INVOKABLE static QRectF placed(const QRectF &anchor, const QSizeF &size, const QRectF &bounds, int side,
                                     double margin = 0);
};

} // namespace osvara::shared
