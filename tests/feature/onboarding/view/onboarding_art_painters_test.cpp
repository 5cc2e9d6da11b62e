// The onboarding illustrations' painters rendered into pictures at fixed motion values, with the
// pixels that tell what is drawn sampled: the welcome staircase and flag, the milestone path and
// the rays, the card stack and its labels, the store grid's loop, the portraits and the laurel.
#include "feature/onboarding/view/art/laurel_painter.h"
#include "feature/onboarding/view/art/onboarding_path_painter.h"
#include "feature/onboarding/view/art/portrait_painter.h"
#include "feature/onboarding/view/art/store_grid_painter.h"
#include "feature/onboarding/view/art/subscription_stack_painter.h"
#include "feature/onboarding/view/art/welcome_figure_painter.h"
#include "feature/onboarding/view/art/welcome_steps_painter.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

const QColor background(0x11, 0x12, 0x14);
// A line of the ink, 1.3 to 1.6 wide, lights the pixels it crosses at least this much.
constexpr int lit = 120;

// The painter's picture in a box of that size, over the onboarding background.
QImage render(QQuickPaintedItem &item, QSize box)
{
    item.setSize(box);
    QImage image(box, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    return image;
}

int brightness(const QImage &image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return std::max({c.red(), c.green(), c.blue()});
}

// The brightest pixel within `radius` of the point.
int brightestNear(const QImage &image, QPointF at, int radius = 1)
{
    int best = 0;
    for (int y = int(at.y()) - radius; y <= int(at.y()) + radius; ++y)
        for (int x = int(at.x()) - radius; x <= int(at.x()) + radius; ++x)
            if (image.rect().contains(x, y))
                best = std::max(best, brightness(image, x, y));
    return best;
}

// How many pixels of the area are brighter than the threshold.
int brightPixels(const QImage &image, const QRect &area, int threshold = 128)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.rect().contains(x, y) && brightness(image, x, y) > threshold;
    return count;
}

// Pixels at the centre of a fully covered 3 x 3 block in the ink: filled areas, never the
// 1.5-wide lines or the glyphs' strokes.
int filledPixels(const QImage &image)
{
    int count = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x) {
            bool solid = true;
            for (int dy = -1; dy <= 1 && solid; ++dy)
                for (int dx = -1; dx <= 1 && solid; ++dx)
                    solid = brightness(image, x + dx, y + dy) >= 0xF0;
            count += solid;
        }
    return count;
}

bool isBackground(const QImage &image, QPointF at)
{
    return brightestNear(image, at) <= background.blue() + 2;
}

TEST(WelcomeStepsPainter, TheStaircaseIsDrawnOverFourFifthsThenTheFlagRises)
{
    WelcomeStepsPainter steps;
    const QSize box(300, 190);

    const QImage start = render(steps, box);
    steps.setT(0);
    const QImage none = render(steps, box);
    EXPECT_EQ(brightPixels(none, none.rect()), 0);

    // Half way up its length (0.4 of the motion): the ground line and the first riser's foot.
    steps.setT(0.4);
    const QImage half = render(steps, box);
    EXPECT_GT(brightestNear(half, {100, 176}), lit);
    EXPECT_GT(brightestNear(half, {187, 174}), lit);
    EXPECT_TRUE(isBackground(half, {202, 150}));
    EXPECT_TRUE(isBackground(half, {270, 98}));

    // The whole staircase, and still no flag, pole or glint.
    steps.setT(0.8);
    const QImage stairs = render(steps, box);
    EXPECT_GT(brightestNear(stairs, {270, 98}), lit);
    EXPECT_TRUE(isBackground(stairs, {266, 55}));
    EXPECT_TRUE(isBackground(stairs, {259, 80}));
    EXPECT_TRUE(isBackground(stairs, {38, 55}));

    steps.setT(0.9);
    const QImage rising = render(steps, box);
    const int halfFlag = brightness(rising, 266, 55);
    EXPECT_GT(halfFlag, 90);
    EXPECT_LT(halfFlag, 200);
    EXPECT_GT(brightestNear(rising, {259, 80}), lit); // the pole is 25.5 up
    EXPECT_TRUE(isBackground(rising, {259, 68}));

    steps.setT(1);
    const QImage full = render(steps, box);
    EXPECT_EQ(full, start); // t starts at the final frame
    EXPECT_EQ(brightness(full, 266, 55), 255);
    EXPECT_GT(brightestNear(full, {259, 50}), lit);
    for (const QPointF glint : {QPointF(38, 55), QPointF(224, 28), QPointF(287, 132)}) {
        EXPECT_GT(brightestNear(full, glint + QPointF(4, 0)), lit);
        EXPECT_GT(brightestNear(full, glint + QPointF(0, -4)), lit);
        EXPECT_TRUE(isBackground(full, glint + QPointF(4, 4)));
    }
}

TEST(WelcomeStepsPainter, TheSceneKeepsItsProportionsInAWiderBox)
{
    WelcomeStepsPainter steps;
    // 600 x 190: the scene stays 300 x 190, centred.
    const QImage wide = render(steps, {600, 190});
    EXPECT_EQ(brightness(wide, 150 + 266, 55), 255);
    EXPECT_EQ(brightPixels(wide, QRect(0, 0, 150, 190)), 0);
}

TEST(WelcomeStepsPainter, RepaintsOnlyWhenTChanges)
{
    WelcomeStepsPainter steps;
    QSignalSpy changed(&steps, &WelcomeStepsPainter::tChanged);
    steps.setT(1);
    EXPECT_EQ(changed.size(), 0);
    steps.setT(0.5);
    steps.setT(0.5);
    EXPECT_EQ(changed.size(), 1);
}

TEST(WelcomeFigurePainter, StandsOnTheGroundLineInTheLinePaint)
{
    WelcomeFigurePainter figure;
    const QImage image = render(figure, {168, 178});
    EXPECT_GT(brightestNear(image, {96, 15}), lit);  // the top of the head
    EXPECT_GT(brightestNear(image, {62, 172}), lit); // a foot on the ground line
    EXPECT_TRUE(isBackground(image, {96, 30}));      // the head is hollow
    EXPECT_TRUE(isBackground(image, {10, 10}));
}

TEST(OnboardingPathPainter, MilestonesPopInOverTheGridAndThePath)
{
    OnboardingPathPainter path;
    path.setMilestone(true);
    const QSize box(300, 230);

    path.setT(0);
    const QImage start = render(path, box);
    // The grid alone: its lines are faint, and the path's end has no disc yet.
    EXPECT_GT(brightestNear(start, {150, 110}), background.blue() + 8);
    EXPECT_LT(brightestNear(start, {150, 110}), 0x31);
    EXPECT_TRUE(isBackground(start, {261 + 15, 51}));
    EXPECT_TRUE(isBackground(start, {38 + 15, 182}));

    path.setT(1);
    const QImage end = render(path, box);
    for (const QPointF m : {QPointF(38, 182), QPointF(150, 119), QPointF(261, 51)}) {
        EXPECT_GT(brightestNear(end, m + QPointF(15, 0)), lit); // the disc's outline
        EXPECT_GT(brightestNear(end, m + QPointF(-1, 4)), lit); // the check mark's corner
    }
    // The disc hides the grid line under it.
    EXPECT_TRUE(isBackground(end, {150, 109}));
    // Half way between two milestones the path is drawn.
    EXPECT_GT(brightestNear(end, {94, 150}, 3), lit);

    // At 0.5 the second milestone has popped in and the third has not.
    path.setT(0.5);
    const QImage middle = render(path, box);
    EXPECT_GT(brightestNear(middle, {150 + 15, 119}, 2), lit);
    EXPECT_TRUE(isBackground(middle, {261 + 15, 51}));
    EXPECT_DOUBLE_EQ(OnboardingPathPainter::milestoneScale(2, 0.72), 0.0);
    EXPECT_GT(OnboardingPathPainter::milestoneScale(2, 0.8), 0.0);
    // ease-out-back overshoots before it settles.
    EXPECT_GT(OnboardingPathPainter::milestoneScale(0, 0.2), 1.0);
    EXPECT_DOUBLE_EQ(OnboardingPathPainter::milestoneScale(0, 0.25), 1.0);
}

TEST(OnboardingPathPainter, StretchesOnlyVertically)
{
    OnboardingPathPainter path;
    path.setMilestone(true);
    // 400 x 460: 50 to the right, twice as tall; the disc's radius stays 15.
    const QImage image = render(path, {400, 460});
    EXPECT_EQ(OnboardingPathPainter::place({261, 51}, {400, 460}), QPointF(311, 102));
    EXPECT_GT(brightestNear(image, {311 + 15, 102}), lit);
    EXPECT_TRUE(isBackground(image, {311 + 22, 102}));
    EXPECT_GT(brightestNear(image, {311, 102 - 15}), lit);
}

TEST(OnboardingPathPainter, RaysGrowOutOfThePortraitOneAfterAnother)
{
    OnboardingPathPainter path;
    const QSize box(300, 230);

    path.setT(0);
    const QImage start = render(path, box);
    // The portrait stands from the start; no ray does.
    EXPECT_GT(brightestNear(start, {115, 115}), lit);
    EXPECT_GT(brightestNear(start, {150, 95}), lit);
    EXPECT_LT(brightestNear(start, {225, 115}), 0x1A);

    // At 0.3 the first ray has reached 60 % of its length: 79 from the centre.
    path.setT(0.3);
    const QImage early = render(path, box);
    EXPECT_GT(brightestNear(early, {150 + 65, 115}), 0x22);
    EXPECT_LT(brightestNear(early, {150 + 92, 115}), 0x1A);

    path.setT(1);
    const QImage end = render(path, box);
    // The rays run from dark grey (ray 0, to the right) towards white: the right, the bottom, the
    // left and the top one ever brighter.
    const int right = brightestNear(end, {150 + 75, 115});
    const int down = brightestNear(end, {150, 115 + 75});
    const int left = brightestNear(end, {150 - 75, 115});
    const int up = brightestNear(end, {150, 115 - 75});
    EXPECT_GT(right, 0x24);
    EXPECT_LT(right, down);
    EXPECT_LT(down, left);
    EXPECT_LT(left, up);
    // Each ray's tip carries a dot of radius 3.
    EXPECT_GT(brightestNear(end, {150 + 98 + 3, 115}), 0x22);
    // The portrait's square hides the grid line behind it.
    EXPECT_TRUE(isBackground(end, {130, 85}));
    EXPECT_TRUE(isBackground(start, {130, 85}));
}

TEST(SubscriptionStackPainter, TheFrontCardCarriesTheMonthlyLabelOnlyWhenThereIsOne)
{
    SubscriptionStackPainter stack;
    stack.setCountLabel(u"×4"_s);
    const QSize box(300, 245);
    const QRect labelArea(160, 129, 66, 16);

    const QImage without = render(stack, box);
    EXPECT_EQ(brightPixels(without, labelArea), 0);
    EXPECT_GT(brightPixels(without, QRect(130, 18, 40, 20)), 10); // the count label
    EXPECT_GT(brightestNear(without, {150, 59}), lit);            // the front card's top edge
    EXPECT_GT(brightestNear(without, {100, 88}), lit);            // its avatar circle

    stack.setMonthlyLabel(u"~$75/mo"_s);
    const QImage with = render(stack, box);
    EXPECT_GT(brightPixels(with, labelArea), 20);
    // Right-aligned to 226: nothing beyond it.
    EXPECT_EQ(brightPixels(with, QRect(229, 129, 14, 16)), 0);
}

TEST(SubscriptionStackPainter, TheCardsFanOutBelowTheFrontCardOverTime)
{
    SubscriptionStackPainter stack;
    stack.setCountLabel(u"×3–5"_s);
    stack.setMonthlyLabel(u"~$75/mo"_s);
    const QSize box(300, 245);
    // The lowest card's bottom edge at its final place (card 1, turned by -0.13).
    const QRect lowestEdge(150, 226, 18, 10);

    stack.setT(0);
    const QImage none = render(stack, box);
    EXPECT_EQ(brightPixels(none, none.rect()), 0);

    stack.setT(0.5);
    const QImage rising = render(stack, box);
    EXPECT_EQ(brightPixels(rising, lowestEdge), 0);
    EXPECT_GT(brightestNear(rising, {150, 59}), lit);

    stack.setT(1);
    const QImage end = render(stack, box);
    EXPECT_GT(brightPixels(end, lowestEdge), 3);
    // The front card's fill hides the cards behind it.
    EXPECT_EQ(brightPixels(end, QRect(180, 110, 40, 10)), 0);
}

TEST(SubscriptionStackPainter, RepaintsOnlyWhenAnInputChanges)
{
    SubscriptionStackPainter stack;
    QSignalSpy t(&stack, &SubscriptionStackPainter::tChanged);
    QSignalSpy count(&stack, &SubscriptionStackPainter::countLabelChanged);
    QSignalSpy monthly(&stack, &SubscriptionStackPainter::monthlyLabelChanged);
    stack.setT(1);
    stack.setCountLabel(u"×4"_s);
    stack.setCountLabel(u"×4"_s);
    stack.setMonthlyLabel(QString());
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(count.size(), 1);
    EXPECT_EQ(monthly.size(), 0);
}

TEST(StoreGridPainter, TheStillFrameHasTheFrameAndTheToolsInTheGridWithoutTags)
{
    StoreGridPainter grid;
    EXPECT_DOUBLE_EQ(grid.value(), 0.75);
    const QImage still = render(grid, {280, 280});

    // The frame's four sides, at its settled size.
    EXPECT_GT(brightestNear(still, {62, 140}), lit);
    EXPECT_GT(brightestNear(still, {218, 140}), lit);
    EXPECT_GT(brightestNear(still, {140, 62}), lit);
    EXPECT_GT(brightestNear(still, {140, 218}), lit);
    for (int i = 0; i < StoreGridPainter::toolCount; ++i) {
        const QRectF tile = StoreGridPainter::toolTile(i, 0.75);
        const int row = i / 3;
        const int column = i % 3;
        EXPECT_EQ(tile.topLeft(), QPointF(120 + (column - 1) * 48, 120 + (row - 1) * 48)) << i;
        EXPECT_DOUBLE_EQ(StoreGridPainter::toolTilt(i, 0.75), 0.0);
        EXPECT_GT(brightestNear(still, {tile.center().x(), tile.top()}), lit) << i;
        EXPECT_GT(brightestNear(still, {tile.left(), tile.center().y()}), lit) << i;
        EXPECT_TRUE(isBackground(still, tile.topLeft() + QPointF(5, 20))) << i;
        // The icon's glyph in the middle of the tile.
        EXPECT_GT(brightPixels(still, tile.adjusted(10, 10, -10, -10).toRect()), 8) << i;
    }
    EXPECT_EQ(filledPixels(still), 0);
}

TEST(StoreGridPainter, TheLoopStartsScatteredWithPriceTagsAndNoFrame)
{
    StoreGridPainter grid;
    grid.setValue(0);
    const QImage start = render(grid, {280, 280});
    EXPECT_TRUE(isBackground(start, {62, 140}));
    EXPECT_TRUE(isBackground(start, {140, 218}));
    // The pills are filled; the tiles and glyphs are only drawn in lines.
    EXPECT_GT(filledPixels(start), 20);
    for (int i = 0; i < StoreGridPainter::toolCount; ++i) {
        const StoreGridPainter::Tool &tool = StoreGridPainter::tool(i);
        EXPECT_EQ(StoreGridPainter::toolTile(i, 0).topLeft(), QPointF(120, 120) + tool.scattered) << i;
        EXPECT_DOUBLE_EQ(StoreGridPainter::toolTilt(i, 0), tool.tilt) << i;
        EXPECT_EQ(tool.price == nullptr, i == 4) << i;
    }
}

TEST(StoreGridPainter, ALoopRoundGathersAndScattersAgain)
{
    struct Moment {
        double x;
        double gather;
        double tags;
        double frame;
    };
    // Tags fade out 0.12..0.26, the tools gather 0.27..0.58, the frame settles 0.51..0.63, fades
    // 0.88..0.98, the tools scatter 0.91..1 and the tags return 0.93..1.
    const Moment moments[] = {
        {0, 0, 1, 0},           {0.12, 0, 1, 0},           {0.26, 0, 0, 0}, {0.27, 0, 0, 0},
        {0.425, 0.5, 0, 0},     {0.58, 1, 0, 0.5833},      {0.63, 1, 0, 1}, {0.88, 1, 0, 1},
        {0.93, 0.9561, 0, 0.5}, {0.98, 0.0439, 0.7143, 0}, {1, 0, 1, 0}};
    for (const Moment &m : moments) {
        EXPECT_NEAR(StoreGridPainter::gather(m.x), m.gather, 1e-3) << m.x;
        EXPECT_NEAR(StoreGridPainter::tagLevel(m.x), m.tags, 1e-3) << m.x;
        EXPECT_NEAR(StoreGridPainter::frameLevel(m.x), m.frame, 1e-3) << m.x;
    }
}

TEST(PortraitPainter, EachIndexHasItsSkinToneHairAndOnlyTheFourthWearsGlasses)
{
    const QColor tones[] = {QColor(0x9D, 0x9D, 0x9D), QColor(0xD8, 0xD8, 0xD8), QColor(0x77, 0x77, 0x77),
                            QColor(0xB4, 0xB4, 0xB4)};
    for (int index = 0; index < 4; ++index) {
        PortraitPainter portrait;
        portrait.setIndex(index);
        // Twice the design size: each design point lands on (2x, 2y).
        const QImage image = render(portrait, {130, 164});
        EXPECT_EQ(image.pixelColor(80, 96), tones[index]) << index;
        EXPECT_EQ(image.pixelColor(44, 90), tones[index]) << index;
        EXPECT_EQ(image.pixelColor(4, 80), QColor(0x20, 0x20, 0x20)) << index; // the card
        EXPECT_EQ(image.pixelColor(1, 1), background) << index;                // its rounded corner
        // A glasses rim between the eyes, only on index 3.
        EXPECT_EQ(brightness(image, 64, 66) < 0x40, index == 3) << index;
        // Odd indices wear the fringe line across the forehead at 20.
        EXPECT_EQ(brightestNear(image, {66, 40}) > 0xE0 - 8, index % 2 == 1) << index;
        // The shoulders in the light outline.
        EXPECT_GT(brightestNear(image, {64, 110}), 0xD0) << index;
    }
}

TEST(PortraitPainter, RepaintsOnlyWhenItsIndexChanges)
{
    PortraitPainter portrait;
    QSignalSpy changed(&portrait, &PortraitPainter::indexChanged);
    portrait.setIndex(0);
    portrait.setIndex(2);
    portrait.setIndex(2);
    EXPECT_EQ(changed.size(), 1);
}

TEST(LaurelPainter, SevenLeavesOnEachSideMirroredAboutTheCentreLine)
{
    LaurelPainter laurel;
    const QImage image = render(laurel, {280, 135});
    const QColor leaf(0xBD, 0xBD, 0xBD);
    for (int j = 0; j < LaurelPainter::leavesPerSide; ++j) {
        const QPointF right = LaurelPainter::leafCentre(j);
        const QPointF left(280 - right.x(), right.y());
        EXPECT_EQ(image.pixelColor(right.toPoint()), leaf) << j;
        EXPECT_EQ(image.pixelColor(left.toPoint()), leaf) << j;
    }
    EXPECT_NEAR(LaurelPainter::leafCentre(0).x(), 251, 1e-9);
    EXPECT_NEAR(LaurelPainter::leafCentre(3).x(), 261, 1e-9);
    EXPECT_NEAR(LaurelPainter::leafCentre(6).y(), 22, 1e-9);
    // The middle, where the score stands, is bare.
    EXPECT_EQ(brightPixels(image, QRect(60, 10, 160, 115)), 0);
    // The picture is symmetric.
    const QImage mirror = image.mirrored(true, false);
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            worst = std::max(worst, std::abs(brightness(image, x, y) - brightness(mirror, x, y)));
    EXPECT_LE(worst, 16);
}

} // namespace
