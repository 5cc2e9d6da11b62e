#pragma once
// RillmarkPalette in QML: the renderer's own colours, a dark ground's, for hosts that set none. A
// themed host sets each on the view (text, link and muted colours; the copy buttons and the selection
// follow them), so none of these shows over a light ground.
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace rillmark {

class RillmarkPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor text READ text CONSTANT FINAL)
    Q_PROPERTY(QColor link READ link CONSTANT FINAL)
    Q_PROPERTY(QColor muted READ muted CONSTANT FINAL)
    Q_PROPERTY(QColor copyIcon READ copyIcon CONSTANT FINAL)
    Q_PROPERTY(QColor selectionMark READ selectionMark CONSTANT FINAL)
public:
    explicit RillmarkPalette(QObject *parent = nullptr) : QObject(parent) {}

    static QColor text() { return QColor::fromRgba(0xFFC5C9D2); }
    static QColor link() { return QColor::fromRgba(0xFF7CC4FF); }
    static QColor muted() { return QColor::fromRgba(0xFF8E939C); }
    static QColor copyIcon() { return QColor::fromRgba(0xFFABB2BF); }
    static QColor selectionMark() { return QColor::fromRgba(0x557CC4FF); }
};

} // namespace rillmark
