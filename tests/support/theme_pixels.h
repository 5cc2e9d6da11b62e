#pragma once
// Reading a view's pixels against the theme: the stored theme mode a wrapper loads, one pixel of the
// window at an item's point, the strongest ink of a text over its ground, the contrast of two
// colours as screen readers measure it, and whether a shown text reads on a ground of its theme.
#include "core/storage/qent_storage.h"
#include "core/theme/theme_keys.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace osvara::test {

// What the theme wrapper loads next: light (1) or dark (2).
inline void storeThemeMode(bool dark)
{
    core::QentStorage::instance().store(core::theme_keys::appThemeMode,
                                        dark ? QStringLiteral("2") : QStringLiteral("1"));
}

// The window's pixel at a point of the item (item coordinates), from a grabbed frame.
inline QColor pixelOf(const QImage &frame, const QQuickItem *item, QPointF at)
{
    const QPointF p = item->mapToScene(at) * (qreal(frame.width()) / item->window()->width());
    return frame.pixelColor(int(p.x()), int(p.y()));
}

inline int channelDistance(const QColor &a, const QColor &b)
{
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The pixel of the item's area that lies farthest from its ground: a text's fullest stroke.
inline QColor strongestInk(const QImage &frame, const QQuickItem *item, const QColor &ground)
{
    const qreal scale = qreal(frame.width()) / item->window()->width();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect px = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect() & frame.rect();
    QColor best = ground;
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x) {
            const QColor c = frame.pixelColor(x, y);
            if (channelDistance(c, ground) > channelDistance(best, ground))
                best = c;
        }
    return best;
}

// The contrast ratio of two opaque colours, 1 … 21.
inline double contrast(const QColor &a, const QColor &b)
{
    auto lum = [](const QColor &c) {
        auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour drawn over an opaque ground.
inline QColor over(const QColor &top, const QColor &ground)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

// The first visible text item at or below `from` that shows exactly this text, or null.
inline QQuickItem *textShowing(QQuickItem *from, const QString &text)
{
    if (!from || !from->isVisible())
        return nullptr;
    if (from->inherits("QQuickText") && from->property("text").toString() == text)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = textShowing(child, text))
            return found;
    return nullptr;
}

// A text reads in its theme: the ground just after its words lies on the theme's side of the middle
// grey, and its fullest stroke stands out from that ground by at least `least`.
inline ::testing::AssertionResult readsOnItsTheme(const QImage &frame, const QQuickItem *text, bool dark,
                                                  double least = 4.5)
{
    const QColor ground =
        pixelOf(frame, text, {text->property("contentWidth").toReal() + 4, text->height() / 2});
    const QColor ink = strongestInk(frame, text, ground);
    const QString what = text->property("text").toString() + QStringLiteral(": ") + ink.name() +
                         QStringLiteral(" on ") + ground.name();
    if ((ground.lightness() < 128) != dark)
        return ::testing::AssertionFailure() << "a ground of the other theme, " << what.toStdString();
    if (contrast(ink, ground) < least)
        return ::testing::AssertionFailure() << "too faint, " << what.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace osvara::test
