#include "qml_test.h"
#include "render/block_column.h"
#include "render/rillmark_document.h"
#include "render/text_selection.h"
#include "wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <QSignalSpy>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A view told that its container shows only its part from `top` to `top + 600`.
const QByteArray kFarBlocksView = R"(
import QtQuick
import Rillmark
Rectangle {
    width: 760; height: 900
    color: "#16181C"
    property alias view: view
    property real shownTop: 0
    Rillmark {
        id: view
        objectName: "view"
        width: 720
        selectable: true
        visibleTop: parent.shownTop
        visibleBottom: parent.shownTop + 600
    }
}
)";

constexpr int kParagraphs = 240;

QString paragraph(int n)
{
    return u"Paragraph %1 says a few words, enough to wrap onto a second line of the view at this "
           "width, so that its height is more than one line's."_s.arg(n);
}

QString answer()
{
    QStringList parts;
    for (int n = 0; n < kParagraphs; ++n)
        parts << paragraph(n);
    return parts.join(u"\n\n"_s) + u"\n"_s;
}

class RillmarkFarBlocks : public osvara::test::QmlTest {
protected:
    void show()
    {
        _root = load(kFarBlocksView);
        ASSERT_NE(_root, nullptr);
        _view = find<QQuickItem>(u"view"_s);
        _view->setProperty("markdown", answer());
        ASSERT_TRUE(osvara::test::waitFor(
            [this] { return blockSlots().size() == kParagraphs && madeText(0) && settled(); }));
    }

    // Every block near the visible part is made (those near it come a few per frame) and the column
    // stands on its slots' heights, so nothing moves until the view is scrolled.
    bool settled() const
    {
        const qreal margin = _view->property("makeMargin").toReal();
        const qreal top = _view->property("visibleTop").toReal() - margin;
        const qreal bottom = _view->property("visibleBottom").toReal() + margin;
        const qreal spacing = _view->property("spacing").toReal();
        qreal y = 0;
        qreal end = 0;
        for (QQuickItem *slot : blockSlots()) {
            if (std::abs(slot->y() - y) > 1e-6)
                return false;
            if (slot->y() < bottom && slot->y() + slot->height() > top && !slot->property("made").toBool())
                return false;
            end = y + slot->height();
            y = end + spacing;
        }
        return std::abs(_view->height() - end) <= 1e-6;
    }

    QList<QQuickItem *> blockSlots() const { return visualDescendants(_view, u"blockSlot"_s); }

    // The text of the paragraph's view, or null while it is a placeholder.
    QQuickItem *madeText(int n) const
    {
        for (QQuickItem *text : visualDescendants(_view, u"blockText"_s))
            if (text->property("text").toString().contains(u"Paragraph %1 says"_s.arg(n)))
                return text;
        return nullptr;
    }

    void scrollTo(qreal top) { _root->setProperty("shownTop", top); }

    QQuickItem *_root = nullptr;
    QQuickItem *_view = nullptr;
};

TEST_F(RillmarkFarBlocks, OnlyBlocksNearTheViewAreMadeAndComeBackTheSameWhenScrolledTo)
{
    show();
    const int madeAtTop = int(visualDescendants(_view, u"blockText"_s).size());
    EXPECT_GT(madeAtTop, 3);
    EXPECT_LT(madeAtTop, kParagraphs / 3) << "blocks far below the view were made";
    EXPECT_EQ(madeText(kParagraphs - 1), nullptr);
    EXPECT_EQ(madeText(150), nullptr);

    // Scrolled to paragraph 150: it is made; the first paragraphs, far above, are released.
    QQuickItem *slot = blockSlots().at(150);
    scrollTo(slot->y());
    ASSERT_TRUE(osvara::test::waitFor([&] { return madeText(150) && !madeText(0) && settled(); }));
    QQuickItem *text = madeText(150);
    const QString shown = text->property("text").toString();
    ASSERT_TRUE(osvara::test::waitFor([&] { return slot->height() == text->height() && settled(); }));
    const qreal measured = slot->height();
    const qreal column = _view->height();
    EXPECT_GT(measured, 30);

    // Back at the top: paragraph 150 is a placeholder that keeps its measured height; nothing moves.
    scrollTo(0);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !madeText(150) && madeText(0) && settled(); }));
    EXPECT_EQ(slot->height(), measured);
    EXPECT_EQ(_view->height(), column);

    // And again at it: the same text at the same height and place.
    const qreal at = slot->y();
    scrollTo(at);
    ASSERT_TRUE(osvara::test::waitFor([&] { return madeText(150) != nullptr && settled(); }));
    EXPECT_EQ(madeText(150)->property("text").toString(), shown);
    EXPECT_EQ(slot->height(), measured);
    EXPECT_EQ(slot->y(), at);
}

// A streamed answer growing in its last block places that block alone again, at any length: the
// blocks before it stay where they stand.
TEST_F(RillmarkFarBlocks, AGrowingLastBlockIsPlacedAloneAgain)
{
    _root = load(kFarBlocksView);
    ASSERT_NE(_root, nullptr);
    _view = find<QQuickItem>(u"view"_s);
    auto *column = qobject_cast<rillmark::BlockColumn *>(_view);
    ASSERT_NE(column, nullptr) << "the view's blocks stand in a column that places every one again";
    _view->setProperty("useMarkdown", false);
    auto *doc = qvariant_cast<rillmark::RillmarkDocument *>(_view->property("document"));
    ASSERT_NE(doc, nullptr);
    doc->append(answer() + u"\nThe last paragraph grows"_s);
    ASSERT_TRUE(
        osvara::test::waitFor([this] { return blockSlots().size() == kParagraphs + 1 && settled(); }));
    // Shown: the end, with room below the last block to grow into.
    scrollTo(_view->height() - 300);
    QQuickItem *last = blockSlots().back();
    ASSERT_TRUE(osvara::test::waitFor([&] { return last->property("made").toBool() && settled(); }));
    QList<qreal> before;
    for (QQuickItem *slot : blockSlots())
        before << slot->y();
    before.removeLast();
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE(step);
        const qreal height = last->height();
        doc->append(
            u" and grows by some more words, enough of them to fill another line of the view"_s.repeated(3));
        ASSERT_TRUE(osvara::test::waitFor([&] { return last->height() > height && settled(); }));
        // The last slot and the repeater after it.
        EXPECT_LE(column->lastPolishReach(), 2);
        QList<qreal> now;
        for (QQuickItem *slot : blockSlots())
            now << slot->y();
        now.removeLast();
        EXPECT_EQ(now, before);
    }
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Told to show a part where nothing is made yet, the view makes every block there at once and of
// the blocks near it only the nearest few; the rest follow in later updates.
TEST_F(RillmarkFarBlocks, BlocksInViewAreMadeAtOnceAndThoseNearItAFewAtATime)
{
    show();
    const QList<QQuickItem *> all = blockSlots();
    const qreal top = all.at(150)->y();
    const qreal bottom = top + 600;
    ASSERT_FALSE(all.at(150)->property("wanted").toBool());
    scrollTo(top);
    QMetaObject::invokeMethod(_view, "updateBlocks");

    const int perUpdate = _view->property("makeAheadPerUpdate").toInt();
    ASSERT_GT(perUpdate, 0);
    int inView = 0;
    std::vector<int> ahead;   // made near the visible part
    std::vector<int> waiting; // near it, not made yet
    for (int i = 0; i < all.size(); ++i) {
        QQuickItem *slot = all.at(i);
        const bool shown = slot->y() < bottom && slot->y() + slot->height() > top;
        const bool near = slot->y() < bottom + 1200 && slot->y() + slot->height() > top - 1200;
        const bool wanted = slot->property("wanted").toBool();
        if (shown) {
            ++inView;
            EXPECT_TRUE(wanted) << "block " << i << " in view is not made";
        } else if (near && wanted) {
            ahead.push_back(i);
        } else if (near) {
            waiting.push_back(i);
        }
    }
    EXPECT_GT(inView, 5);
    // The nearest blocks: the one just above the visible part and those just below it.
    ASSERT_EQ(int(ahead.size()), perUpdate);
    ASSERT_FALSE(waiting.empty());
    for (int i : ahead)
        for (int j : waiting) {
            const auto distance = [&](int k) {
                QQuickItem *slot = all.at(k);
                return slot->y() >= bottom ? slot->y() - bottom : top - slot->y() - slot->height();
            };
            EXPECT_LE(distance(i), distance(j)) << "block " << i << " was made before block " << j;
        }

    // The rest near the visible part follow.
    EXPECT_TRUE(osvara::test::waitFor([&] {
        for (int j : waiting)
            if (!all.at(j)->property("made").toBool())
                return false;
        return true;
    }));
}

// A move of the visible part reaches only the slots that hold a view: a slot without one tells
// nothing about its nearness as the view passes over it.
TEST_F(RillmarkFarBlocks, AMoveOfTheViewReachesOnlySlotsWithAView)
{
    show();
    const QList<QQuickItem *> all = blockSlots();
    std::vector<std::unique_ptr<QSignalSpy>> nearness;
    std::vector<int> unmade;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i)->property("wanted").toBool())
            continue;
        unmade.push_back(i);
        nearness.push_back(std::make_unique<QSignalSpy>(all.at(i), SIGNAL(nearChanged())));
    }
    ASSERT_GT(unmade.size(), 100u);
    // Small steps over the whole answer, each taken before the view makes anything for it.
    const qreal end = all.last()->y();
    for (qreal top = 0; top < end; top += 150)
        scrollTo(top);
    int told = 0;
    for (size_t k = 0; k < unmade.size(); ++k)
        if (!all.at(unmade[k])->property("wanted").toBool())
            told += nearness[k]->count();
    EXPECT_EQ(told, 0);
    // The made ones still show and hide as the view passes.
    scrollTo(0);
    ASSERT_TRUE(osvara::test::waitFor([this] { return madeText(0) && madeText(0)->isVisible(); }));
}

TEST_F(RillmarkFarBlocks, SelectAllCopiesEveryBlockAndReleasesTheFarOnesWhenCleared)
{
    show();
    auto *selection = qvariant_cast<rillmark::TextSelection *>(_view->property("selection"));
    ASSERT_NE(selection, nullptr);
    QMetaObject::invokeMethod(_view, "selectAll");
    ASSERT_TRUE(selection->hasSelection());
    QGuiApplication::clipboard()->setText(u"untouched"_s);
    ASSERT_TRUE(selection->copy());
    QStringList expected;
    for (int n = 0; n < kParagraphs; ++n)
        expected << paragraph(n);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected.join(u"\n\n"_s));

    // Scrolling while the selection stands keeps it whole; clearing it releases the far blocks.
    scrollTo(blockSlots().at(120)->y());
    ASSERT_NE(madeText(0), nullptr);
    ASSERT_TRUE(selection->copy());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected.join(u"\n\n"_s));
    selection->clear();
    EXPECT_TRUE(
        osvara::test::waitFor([&] { return !madeText(0) && !madeText(kParagraphs - 1) && madeText(120); }));
}

QString mixedAnswer(int from, int to)
{
    QString text;
    for (int n = from; n < to; ++n) {
        switch (n % 6) {
        case 0:
            text += u"## Heading %1\n\n"_s.arg(n);
            break;
        case 1:
            text += u"- item %1 one\n- item %1 two\n  1. nested %1\n\n"_s.arg(n);
            break;
        case 2:
            text += u"| A | B |\n|---|---|\n| cell %1 | **b** |\n| more | `c` |\n\n"_s.arg(n);
            break;
        case 3:
            text += u"> Quote %1\n>\n> - with a list\n\n"_s.arg(n);
            break;
        case 4:
            text += u"```\ncode %1\n```\n\n"_s.arg(n);
            break;
        default:
            text += paragraph(n) + u"\n\n---\n\n"_s;
            break;
        }
    }
    return text;
}

// A made block far from the visible part is hidden, out of the scene graph, at the height it has
// when shown: lists and tables (placed by the view's own column) as much as text.
TEST_F(RillmarkFarBlocks, MadeBlocksFarFromTheViewAreHiddenAtTheHeightTheyShowWith)
{
    _root = load(kFarBlocksView);
    ASSERT_NE(_root, nullptr);
    _view = find<QQuickItem>(u"view"_s);
    _view->setProperty("markdown", mixedAnswer(0, 60));
    // Every block within 1,200 px of the visible part is made, a few per frame.
    ASSERT_TRUE(osvara::test::waitFor([this] {
        const QList<QQuickItem *> all = blockSlots();
        if (all.isEmpty())
            return false;
        for (QQuickItem *slot : all)
            if (slot->y() < 600 + 1200 && !slot->property("made").toBool())
                return false;
        return true;
    }));
    // A frame lays out what was made.
    ASSERT_FALSE(window().grabWindow().isNull());

    struct Hidden {
        QQuickItem *slot;
        qreal height;
    };
    std::vector<Hidden> hidden;
    QSet<QString> kinds;
    for (QQuickItem *slot : blockSlots()) {
        auto *block = slot->property("blockView").value<QQuickItem *>();
        const bool far = slot->y() > 600 + 400;
        if (!block)
            continue;
        EXPECT_EQ(block->isVisible(), !far) << "block at " << slot->y();
        if (far) {
            hidden.push_back({slot, slot->height()});
            kinds << block->property("kind").toString();
        }
    }
    ASSERT_TRUE(kinds.contains(u"list"_s) && kinds.contains(u"table"_s) && kinds.contains(u"quote"_s))
        << "no hidden list, table and quote: " << QStringList(kinds.values()).join(u", "_s).toStdString();
    const qreal column = _view->height();

    // Shown, each stands at the height it had hidden, and the column keeps its height.
    scrollTo(hidden.front().slot->y() - 100);
    ASSERT_TRUE(osvara::test::waitFor([&] {
        for (const Hidden &h : hidden)
            if (!h.slot->property("blockView").value<QQuickItem *>() ||
                !h.slot->property("blockView").value<QQuickItem *>()->isVisible())
                return false;
        return true;
    }));
    // A frame lays out what was shown.
    ASSERT_FALSE(window().grabWindow().isNull());
    for (const Hidden &h : hidden)
        EXPECT_EQ(h.slot->height(), h.height)
            << h.slot->property("blockView").value<QQuickItem *>()->property("kind").toString().toStdString();
    EXPECT_EQ(_view->height(), column);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Blocks of every kind are made, released and made again while the answer still grows: each comes
// back reading as it did, and the far ones go again.
TEST_F(RillmarkFarBlocks, BlocksOfEveryKindAreMadeAndReleasedAgainAndAgain)
{
    _root = load(kFarBlocksView);
    ASSERT_NE(_root, nullptr);
    _view = find<QQuickItem>(u"view"_s);
    auto *document = qvariant_cast<rillmark::RillmarkDocument *>(_view->property("document"));
    ASSERT_NE(document, nullptr);
    constexpr int kBlocks = 120;
    document->restart();
    document->append(mixedAnswer(0, kBlocks / 2));
    const auto madeHeading = [this](int n) {
        for (QQuickItem *text : visualDescendants(_view, u"blockText"_s))
            if (text->property("text").toString().contains(u"Heading %1"_s.arg(n)))
                return true;
        return false;
    };
    ASSERT_TRUE(osvara::test::waitFor([&] { return madeHeading(0); }));
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1)
            document->append(mixedAnswer(kBlocks / 2, kBlocks));
        const int count = int(blockSlots().size());
        for (int i = 0; i < count; i += 10) {
            scrollTo(blockSlots().at(i)->y());
            ASSERT_TRUE(osvara::test::waitFor([&] {
                const QList<QQuickItem *> all = blockSlots();
                return all.at(i)->property("made").toBool() &&
                       (all.at(i)->y() < 4000 || !all.at(0)->property("made").toBool());
            })) << "pass "
                << pass << ", block " << i;
        }
        scrollTo(0);
        ASSERT_TRUE(osvara::test::waitFor([&] { return madeHeading(0); }));
    }
    document->finish();
    const QList<QQuickItem *> all = blockSlots();
    ASSERT_EQ(all.size(), document->count());
    scrollTo(all.last()->y());
    ASSERT_GT(all.last()->y(), 8000);
    ASSERT_TRUE(osvara::test::waitFor([&] { return madeHeading(kBlocks - 6) && !madeHeading(0); }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

} // namespace
