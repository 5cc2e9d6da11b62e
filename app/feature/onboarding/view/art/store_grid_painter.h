#pragma once
// StoreGridPainter: the store introduction's loop at its value (0..1 over 5.2 seconds): nine
// scattered, tilted tools with price tags lose their tags, fly into a 3 x 3 grid and straighten,
// the store's frame settles around them, then it fades and the tools scatter back with their tags.
// The still frame at 0.75 shows the tools in the grid inside the frame without tags. The 280 x 280
// design space is scaled uniformly into the box and centred.
#include "feature/onboarding/view/art/onboarding_art_item.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::onboarding {

class StoreGridPainter : public osvara::onboarding::OnboardingArtItem {
    Q_OBJECT
    QML_ELEMENT
    // The loop's value x.
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged FINAL)
public:
    static constexpr double designSide = 280;
    static constexpr int toolCount = 9;
    static constexpr double stillValue = 0.75;

    struct Tool {
        char32_t glyph; // a glyph of the Lucide icon font
        QPointF scattered;
        double tilt; // degrees
        const char *price;
    };
    static const Tool &tool(int index);

    // Where the tools gather (0 scattered, 1 in the grid), how present the tags are and how settled
    // the frame is, at the loop's value.
    static double gather(double x);
    static double tagLevel(double x);
    static double frameLevel(double x);
    // Tool i's tile in design coordinates before its turn, and its turn in degrees, at x.
    static QRectF toolTile(int index, double x);
    static double toolTilt(int index, double x);

    explicit StoreGridPainter(QQuickItem *parent = nullptr);

    double value() const { return _value; }
    void setValue(double value);

    void paint(QPainter *painter) override;
    static void paintScene(QPainter &painter, double x, bool dark);

signals:
    void valueChanged();

private:
    double _value = stillValue;
};

} // namespace osvara::onboarding
