#pragma once
// The agent chip drawn inside the composer's text: a cube (or the agent's loaded logo) of 15 px, a
// 4 px gap and the name in the theme's mention blue, at most 190 px wide, with 2 px free on each side.
#include <QImage>
#include <QSizeF>
#include <QString>

namespace osvara::chat {

class MentionChipPainter {
public:
    static constexpr double maxWidth = 190;
    static constexpr double logoSize = 15;
    static constexpr double sideSpace = 2;
    static constexpr double height = 20;

    // The chip's size with its side space.
    static QSizeF size(const QString &name);
    static QImage paint(const QString &name, const QImage &logo, double ratio, bool dark);
    // The filled cube that stands in for a missing logo, its faces shaded from one colour.
    static void paintCube(class QPainter &painter, const QRectF &box, const QColor &face);
};

} // namespace osvara::chat
