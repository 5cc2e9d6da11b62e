// The chat page and the sidebar in the light and the dark theme, under the real theme wrapper: the
// page background, the user's bubble, the composer's surface, an answer's source chip, the work
// icons' tiles and the strongest pixel of the user's text are the theme's colours, and every sampled
// text stands out from its ground.
#include "core/theme/app_colors.h"
#include "core/theme/color_tokens.h"
#include "core/theme/qent_theme_manager.h"
#include "fake_chat_controller.h"
#include "feature/chat/controller/history/work_history_icon_resolver.h"
#include "qml_test.h"
#include "render/rillmark_palette.h"
#include "theme_pixels.h"
#include "wait.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

using namespace osvara;
using namespace osvara::chat;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

// One run of each test: `name` ends up in the test's name and in the saved picture's file name, so
// it must be unique and keep to letters, digits and underscores; `dark` picks the tokens to
// expect.
struct ThemeCase {
    const char *name;
    bool dark;
};

// GoogleTest finds this by argument lookup and prints the case as "light" or "dark" instead of
// dumping the struct's bytes.
void PrintTo(const ThemeCase &c, std::ostream *os)
{
    *os << c.name;
}

ChatMessage message(const QString &id, MessageSender sender, const QString &text, qint64 second)
{
    ChatMessage m;
    // Seconds scaled by a million: second 1 gives 1'760'000'001'000'000. `second` is a qint64, so
    // the sum and the product are worked out in 64 bits.
    m.createdAt = ChatDateTime{(1'760'000'000 + second) * 1'000'000, true};
    m.id = id;
    m.conversationId = u"conv-1"_s;
    m.sender = sender;
    m.content.text = text;
    return m;
}

Conversation conversation(const QString &id, const QString &name)
{
    Conversation c;
    c.id = id;
    c.conversationName = name;
    // Every conversation made here has the same preview text. The work icon test resolves its icon
    // from title and preview together, so changing these words can change which rule matches
    // there.
    c.lastMessage = u"Flights and hotels"_s;
    c.messageCount = 3;
    return c;
}

class ChatThemes : public test::QmlTest, public ::testing::WithParamInterface<ThemeCase> {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        // A failed assertion here skips the test's body, but TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        // The database lives in this test's own temporary directory, so no theme mode carries over
        // from an earlier run. It is opened before the mode is stored below.
        ASSERT_TRUE(QentStorage::instance().initializeDataBase(dir.filePath(u"kv.db"_s)).hasValue());
        // The theme manager is one instance for the whole process, so what the previous case left
        // in it is dropped before this case's mode is stored.
        QentThemeManager::instance().resetForTest();
        test::storeThemeMode(GetParam().dark);
    }
    void TearDown() override
    {
        // The base goes first, while the theme manager and the storage its views may use are still
        // up; the storage closes last, before `dir` is destroyed and removes the database file.
        test::QmlTest::TearDown();
        QentThemeManager::instance().resetForTest();
        QentStorage::instance().close();
    }

    // The view under a theme wrapper, once the stored mode is in force.
    QQuickItem *loadThemed(const QByteArray &view, QSize size,
                           const QString &answer = u"The train is cheaper."_s)
    {
        return loadThemed(view, size, ChatUiState::of(seeded(answer), false, {}));
    }
    // Publishes the state first, so the view is built with its rows already there, then puts
    // `view` inside a wrapper whose id is `root`; that is why the snippets can say
    // `root.controller` and `root.QentTheme`. Returns null if the QML does not load or the theme
    // does not come into force in time, so callers assert on the result.
    QQuickItem *loadThemed(const QByteArray &view, QSize size, const ChatUiState &ui)
    {
        controller.publish(ui);
        const QByteArray qml = "import QtQuick\nimport Osvara.Shared\nimport Osvara.Chat\n"
                               "import Osvara.Chat.Controller\nQentThemeModeWrapper { id: root\n"
                               "required property ChatControllerBase controller\n" +
                               view + "\n}";
        // The wrapper declares `controller` as required, so it has to be handed over at creation.
        // The cast makes the variant hold the base pointer type that the property is declared
        // with.
        QQuickItem *root = load(
            qml, {{u"controller"_s, QVariant::fromValue(static_cast<ChatControllerBase *>(&controller))}},
            size);
        if (!root)
            return nullptr;
        const bool dark = GetParam().dark;
        // Both conditions are needed: before the stored mode is read, `dark` may already equal the
        // wanted value by default in one of the two cases.
        if (!test::waitFor(
                [&] { return root->property("loaded").toBool() && root->property("dark").toBool() == dark; }))
            return nullptr;
        return root;
    }

    // A state with conv-1 open and conv-2 beside it in the sidebar. The question is stamped a
    // second before the answer, and only the answer's text varies between tests.
    static ChatState seeded(const QString &answer)
    {
        ChatState::Changes s;
        s.conversationId = u"conv-1"_s;
        s.conversations = QList<Conversation>{conversation(u"conv-1"_s, u"Compare fares"_s),
                                              conversation(u"conv-2"_s, u"Travel budget"_s)};
        s.messages = QList<ChatMessage>{message(u"u1"_s, MessageSender::user, u"Compare the fares"_s, 1),
                                        message(u"a1"_s, MessageSender::agent, answer, 2)};
        return ChatState::initial(true, false).copyWith(s);
    }

    // Polls until an item of that name exists and is visible, since delegates can appear some
    // frames after the load. Null means the last poll found no such item.
    QQuickItem *visual(const QString &name)
    {
        QQuickItem *found = nullptr;
        test::waitFor([&] {
            return (found = findVisual(window().contentItem(), name)) != nullptr && found->isVisible();
        });
        return found;
    }

    // Writes below the working directory, for example theme_fixtures/chat_page_dark.png. The
    // theme's suffix keeps the two runs from overwriting each other's picture.
    void saveFixture(const QString &name)
    {
        QDir().mkpath(u"theme_fixtures"_s);
        EXPECT_TRUE(
            screenshot(u"theme_fixtures/"_s + name + u'_' + QString::fromUtf8(GetParam().name) + u".png"_s));
    }

    QTemporaryDir dir;
    // The loaded view holds a plain pointer to this, so it is a member that lasts through TearDown
    // and not a local of the test.
    test::FakeChatController controller;
};

// Checks each surface twice, by the colour its item holds and by the pixel really drawn, because a
// right property can still be covered or blended on screen.
TEST_P(ChatThemes, TheChatPageWearsTheThemesTokens)
{
    const bool dark = GetParam().dark;
    const ColorStyles palette = AppColors::getThemeColor(dark);
    const ColorTokens &tokens = ColorTokens::of(dark);
    ASSERT_TRUE(loadThemed("ChatPage { anchors.fill: parent; controller: root.controller }", {1280, 800}));
    QQuickItem *bubble = visual(u"userBubble"_s);
    QQuickItem *text = visual(u"userPlainText"_s);
    QQuickItem *card = visual(u"composerCard"_s);
    QQuickItem *body = visual(u"conversationBody"_s);
    ASSERT_TRUE(bubble && text && card && body);
    QCoreApplication::processEvents();
    // All samples come from this one frame, so the colours compared with each other belong to the
    // same moment.
    const QImage frame = window().grabWindow();

    // Values first: each surface is bound to its token.
    EXPECT_EQ(bubble->property("color").value<QColor>(), tokens.userBubble);
    // Two tokens are accepted for the composer, so the one found is kept: the pixel check below
    // needs to know which colour was laid over the page.
    const QColor cardColor = card->property("color").value<QColor>();
    EXPECT_TRUE(cardColor == tokens.neutral12f || cardColor == tokens.neutral12Alpha80)
        << cardColor.name(QColor::HexArgb).toStdString();

    // Near the left edge and a third of the way down; a body 600 high is sampled at (6, 200). The
    // page is a flat fill, so the match must be exact.
    const QColor page = test::pixelOf(frame, body, {6, body->height() / 3});
    EXPECT_EQ(page, palette.background) << page.name().toStdString();
    // Five pixels in at half height lies inside the bubble's edge and away from its corners.
    const QColor bubblePixel = test::pixelOf(frame, bubble, {5, bubble->height() / 2});
    EXPECT_LE(test::channelDistance(bubblePixel, tokens.userBubble), 1) << bubblePixel.name().toStdString();
    const QColor cardPixel = test::pixelOf(frame, card, {5, card->height() / 2});
    // The card may be translucent, so the expected pixel is its colour composed over the page
    // background; the tolerance of 2 leaves room for rounding in the blend.
    EXPECT_LE(test::channelDistance(cardPixel, test::over(cardColor, palette.background)), 2)
        << cardPixel.name().toStdString();
    // Glyph edges are smoothed into the ground, so even the strongest pixel may fall short of the
    // pure foreground colour; hence the wide tolerance of 48.
    const QColor ink = test::strongestInk(frame, text, bubblePixel);
    EXPECT_LE(test::channelDistance(ink, palette.foreground), 48) << ink.name().toStdString();
    // Being near the foreground token does not show that the text can be read, so its contrast
    // with the bubble pixel really drawn is checked as well.
    EXPECT_GE(test::contrast(ink, bubblePixel), 4.5)
        << ink.name().toStdString() << " on " << bubblePixel.name().toStdString();
    // No surface of the other theme: the page and the composer are on the same side of the middle grey.
    EXPECT_EQ(page.lightness() < 128, dark);
    EXPECT_EQ(cardPixel.lightness() < 128, dark);
    EXPECT_EQ(bubblePixel.lightness() < 128, dark);
    saveFixture(u"chat_page"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The source chip inside an answer is a picture drawn for the theme: the window shows its pill in
// the theme's token.
TEST_P(ChatThemes, TheAnswersSourceChipIsDrawnInTheThemesTokens)
{
    const QColor pill = ColorTokens::of(GetParam().dark).neutral18f;
    ASSERT_TRUE(loadThemed(
        "ChatPage { anchors.fill: parent; controller: root.controller }", {1280, 800},
        u"The train is cheaper, says [The Daily Planet News](https://dailyplanet.example/story)."_s));
    ASSERT_TRUE(visual(u"userBubble"_s));
    // Takes a new frame on each call and counts the pixels that equal the pill colour exactly;
    // each match adds 1. Blended edge pixels do not count.
    const auto pillPixels = [&] {
        const QImage frame = window().grabWindow();
        int count = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                count += frame.pixelColor(x, y) == pill;
        return count;
    };
    // Polled because the chip's picture may be drawn after the bubble shows. A hundred exact
    // matches, the area of a 20 by 5 patch, rules out a few stray pixels.
    EXPECT_TRUE(test::waitFor([&] { return pillPixels() >= 100; })) << pillPixels();
    saveFixture(u"chat_source_chip"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Loads the history list alone on a plain rectangle of the theme's background, so both the row's
// ground and the bare margin around the list can be sampled.
TEST_P(ChatThemes, TheSidebarWearsTheThemesTokens)
{
    const bool dark = GetParam().dark;
    const ColorStyles palette = AppColors::getThemeColor(dark);
    ASSERT_TRUE(
        loadThemed("Rectangle { anchors.fill: parent; color: root.QentTheme.colors.background\n"
                   "ConversationHistory { objectName: \"history\"; anchors.fill: parent; anchors.margins: 8;"
                   " controller: root.controller; dense: true } }",
                   {320, 560}));
    // conv-2 is not the open conversation, so this row is measured without any mark for the
    // current one.
    QQuickItem *row = visual(u"conversation-row-conv-2"_s);
    ASSERT_TRUE(row);
    // Searched inside the row, because every row has a title item of this name.
    QQuickItem *title = findVisual(row, u"conversationTitle"_s);
    ASSERT_TRUE(title);
    QCoreApplication::processEvents();
    const QImage frame = window().grabWindow();
    EXPECT_EQ(title->property("text").toString(), u"Travel budget"_s);
    // The row's ground just after the title's words.
    const QColor ground =
        test::pixelOf(frame, title, {title->property("contentWidth").toReal() + 4, title->height() / 2});
    EXPECT_EQ(ground.lightness() < 128, dark) << ground.name().toStdString();
    const QColor ink = test::strongestInk(frame, title, ground);
    EXPECT_GE(test::contrast(ink, ground), 4.5)
        << ink.name().toStdString() << " on " << ground.name().toStdString();
    // The list is inset by 8, so (2, 2) falls in the margin and shows the rectangle's own fill.
    EXPECT_EQ(test::pixelOf(frame, window().contentItem(), {2, 2}), palette.background);
    saveFixture(u"sidebar"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The renderer's own colours are a dark ground's: an answer on the light theme shows none of them,
// in its text, links, copy buttons, selection or the rich text its document builds.
TEST_P(ChatThemes, TheAnswerSetsEveryColourOfTheRenderer)
{
    if (GetParam().dark)
        GTEST_SKIP() << "the renderer's defaults are the dark ground's own";
    ASSERT_TRUE(
        loadThemed("ChatPage { anchors.fill: parent; controller: root.controller }", {1280, 800},
                   u"See [the fares](https://fares.example).\n\n| Train | Plane |\n|---|---|\n| 40 | 90 |"
                   "\n\n```\nfare = 40\n```\n"_s));
    // The walk below sees only items that exist, so it waits until both the table and the code
    // block have been built.
    ASSERT_TRUE(visual(u"tableCopyButton"_s) && visual(u"codeCopyButton"_s));
    const QList<QColor> defaults = {rillmark::RillmarkPalette::text(), rillmark::RillmarkPalette::link(),
                                    rillmark::RillmarkPalette::muted(), rillmark::RillmarkPalette::copyIcon(),
                                    rillmark::RillmarkPalette::selectionMark()};
    static const char *const names[] = {"textColor", "linkColor",   "mutedColor",    "iconColor",
                                        "doneColor", "accentColor", "selectionColor"};
    int checked = 0;
    const auto check = [&](const QObject *object) {
        for (const char *name : names) {
            // An object without the property gives an invalid variant, which the type test skips
            // along with values of other types, so `check` can be run on any object.
            const QVariant value = object->property(name);
            if (value.metaType() != QMetaType::fromType<QColor>())
                continue;
            ++checked;
            EXPECT_FALSE(defaults.contains(value.value<QColor>()))
                << object->metaObject()->className() << '.' << name << ' '
                << value.value<QColor>().name(QColor::HexArgb).toStdString();
        }
    };
    // A `std::function`, since a lambda held in `auto` cannot call itself by name.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        check(item);
        // The document is a QObject and not a visual item, so `childItems()` would never reach it.
        if (auto *document = item->property("document").value<QObject *>())
            check(document);
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window().contentItem());
    // Keeps the test from passing on nothing: if the properties were renamed, no colour would be
    // compared and the checks above would all be silent.
    EXPECT_GE(checked, 12);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The organizer's work icons: a row's tile and a folder's badge show the pair of the theme in force,
// the glyph reading on its tile.
TEST_P(ChatThemes, TheWorkIconsWearTheThemesPairs)
{
    const bool dark = GetParam().dark;
    ChatUiState ui;
    ui.active = true;
    Conversation filed = conversation(u"conv-1"_s, u"Compare fares"_s);
    // Must equal the folder's id below; this conversation gives the folder its content, while
    // conv-3 stays unfiled and is the row measured.
    filed.folderId = u"f1"_s;
    ui.conversations = {filed, conversation(u"conv-3"_s, u"Fix API client"_s)};
    ConversationFolder travel;
    travel.id = u"f1"_s;
    travel.name = u"Travel"_s;
    ui.folders = {travel};
    ASSERT_TRUE(
        loadThemed("Rectangle { anchors.fill: parent; color: root.QentTheme.colors.background\n"
                   "ConversationHistory { objectName: \"history\"; anchors.fill: parent; anchors.margins: 8;"
                   " controller: root.controller; organizer: true } }",
                   {420, 560}, ui));
    QQuickItem *row = visual(u"conversation-row-conv-3"_s);
    QQuickItem *section = visual(u"folder-section-f1"_s);
    ASSERT_TRUE(row && section);
    QQuickItem *tile = findVisual(row, u"conversationIconTile"_s);
    QQuickItem *glyph = findVisual(row, u"conversationIcon"_s);
    QQuickItem *badge = findVisual(section, u"folderBadge"_s);
    ASSERT_TRUE(tile && glyph && badge);
    // The row's card has faded to the theme in force (its colour eases when the theme changes).
    QQuickItem *card = findVisual(row, u"sectionFrame"_s);
    ASSERT_TRUE(card);
    // A frame grabbed during the easing would show a colour between two themes, so this wait comes
    // before the grab.
    EXPECT_TRUE(test::waitFor([&] {
        return card->property("color").value<QColor>() == ColorTokens::of(dark).neutral12g;
    })) << card->property("color").value<QColor>().name().toStdString();
    const WorkHistoryIconPresentation work = WorkHistoryIconResolver::resolve(
        row->property("title").toString() + u' ' + row->property("preview").toString());
    // Pins the text to the second rule's icon; without it, a fallback icon on both sides would
    // satisfy the colour checks below.
    ASSERT_EQ(work, WorkHistoryIconResolver::rules().at(1).presentation);
    const WorkHistoryIconPresentation travelBadge = WorkHistoryIconResolver::resolve(u"Travel"_s);
    QCoreApplication::processEvents();
    const QImage frame = window().grabWindow();

    EXPECT_EQ(tile->property("color").value<QColor>(), work.backgroundIn(dark));
    EXPECT_EQ(glyph->property("color").value<QColor>(), work.foregroundIn(dark));
    EXPECT_EQ(badge->property("color").value<QColor>(), travelBadge.backgroundIn(dark));
    // Four pixels in from the tile's left edge, to sample the tile and not the glyph drawn on it.
    const QColor tilePixel = test::pixelOf(frame, tile, {4, tile->height() / 2});
    EXPECT_LE(test::channelDistance(tilePixel, work.backgroundIn(dark)), 1) << tilePixel.name().toStdString();
    EXPECT_EQ(tilePixel.lightness() < 128, dark) << tilePixel.name().toStdString();
    const QColor ink = test::strongestInk(frame, glyph, tilePixel);
    EXPECT_LE(test::channelDistance(ink, work.foregroundIn(dark)), 40) << ink.name().toStdString();
    EXPECT_GE(test::contrast(ink, tilePixel), 4.5)
        << ink.name().toStdString() << " on " << tilePixel.name().toStdString();
    QQuickItem *title = findVisual(row, u"conversationTitle"_s);
    ASSERT_TRUE(title);
    EXPECT_TRUE(test::readsOnItsTheme(frame, title, dark));
    saveFixture(u"sidebar_work_icons"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Five tests in two themes make ten runs, named like
// Themes/ChatThemes.TheSidebarWearsTheThemesTokens/dark; the renderer's colour test skips its dark
// run.
INSTANTIATE_TEST_SUITE_P(Themes, ChatThemes,
                         ::testing::Values(ThemeCase{"light", false}, ThemeCase{"dark", true}),
                         [](const auto &entry) { return std::string(entry.param.name); });

} // namespace
