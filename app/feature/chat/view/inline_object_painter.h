#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace osvara::chat {

// Draws the pictures that sit inside lines of answer text: source chips and answer images, at the
// screens' pixel ratio so they stay sharp, in the colours of the dark or the light theme.
class InlineObjectPainter {
public:
    static constexpr double chipInset = 3;
    static constexpr double chipHeight = 18;
    static constexpr double inlineImageWidth = 180;
    static constexpr double inlineImageMaxHeight = 160;
    static constexpr double inlineImageLoadingHeight = 120;

    // The largest pixel ratio of the screens, at least 1.
    static double deviceRatio();
    static QFont chipFont();

    // The pill with its left inset: margins 6 across and 2 down, icon 14, gap 4, then the label.
    static QSizeF sourceChipSize(const QString &label);
    // A null icon draws the globe placeholder.
    static QImage paintSourceChip(const QString &label, const QImage &icon, double ratio, bool dark);

    // 180 wide; the image's height when it is fitted inside 180 by 160.
    static QSizeF inlineImageSize(const QSize &natural);
    static QImage paintInlineImage(const QImage &image, const QSizeF &box, double ratio);
    static QImage paintImageLoading(const QSizeF &box, double ratio, bool dark);
    // The "Image unavailable" tile.
    static QImage paintImageUnavailable(const QSizeF &box, double ratio, bool dark);
    // The broken-image icon alone, edge by edge, in a colour.
    static QImage paintBrokenImageIcon(double edge, const QColor &color, double ratio);
};

} // namespace osvara::chat
