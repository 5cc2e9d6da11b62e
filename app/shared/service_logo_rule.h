#pragma once
// The one rule for an agent's logo address: a vector logo (the path ends in ".svg", in any case,
// whatever the query says) is drawn by Qt SVG at the size shown; any other address is a raster
// image; a blank text or one that is no address draws no logo. Stateless, so QML reads it as a
// singleton.
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace osvara::shared {

enum class LogoKind { none, raster, vector };

// What the address is, by the rule above.
LogoKind logoKindOf(const QString &address);
// The address as a URL, empty when it draws no logo.
QUrl logoSourceOf(const QString &address);

class ServiceLogoRule : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool isVector(const QString &address) const
    {
        return logoKindOf(address) == LogoKind::vector;
    }
    Q_INVOKABLE QUrl source(const QString &address) const { return logoSourceOf(address); }

    // The tile's geometry for a logo of the given size: the outer tile's corner radius, the inner
    // tile's (which the logo is clipped to as well), the logo's own side and the fallback cube's.
    Q_INVOKABLE static qreal outerRadius(qreal size) { return size * 0.14; }
    Q_INVOKABLE static qreal innerRadius(qreal size) { return size * 0.18; }
    Q_INVOKABLE static qreal imageSize(qreal size) { return size * 0.76; }
    Q_INVOKABLE static qreal iconSize(qreal size) { return size * 0.48; }
};

} // namespace osvara::shared
