/*
 * Drives the chat Markdown views in a real QML window and checks what a reader would see, click,
 * copy or hear from assistive technology. A test loads a small QML document, sets its text, lets
 * the controller and the event loop catch up, then looks up items by object name and inspects
 * their HTML, geometry or accessible interface. Pictures come from a canned network or are put
 * into the shared image cache beforehand, and opened links land in a list instead of a browser.
 * The opener, the image cache and the link store are shared beyond a single test, so what a test
 * installs there must be taken out again.
 */
#include "canned_image_network.h"
#include "core/theme/color_tokens.h"
#include "feature/chat/model/link/link_metadata_repository.h"
#include "feature/chat/model/link/link_metadata_store.h"
#include "feature/chat/view/chat_inline_objects.h"
#include "feature/chat/view/inline_object_painter.h"
#include "feature/chat/view/link_metadata_source.h"
#include "feature/chat/view/message_markdown_controller.h"
#include "feature/chat/view/remote_image_cache.h"
#include "qml_test.h"
#include "test_image_preview.h"
#include "wait.h"

#include <QAccessible>
#include <QDir>
#include <QPainter>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickImageProvider>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The path is relative to the working directory. mkpath also succeeds when the folder already
// exists, so each caller can go through here without checking.
QString screenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

// The root's colour decides the theme: #16181C has a lightness near 0.1, so dark is true, while
// the #F7F7F8 that a later test sets is near 0.97 and turns it false. The root also records each
// preview request, so a test can read back the addresses and index the view asked for.
const QByteArray kAnswer = R"(
import QtQuick
import Osvara.Chat
Rectangle {
    width: 760; height: 1000
    color: "#16181C"
    property alias content: content
    property var previews: []
    MessageMarkdownContent {
        id: content
        objectName: "content"
        x: 20; y: 20
        width: 720
        dark: parent.color.hslLightness < 0.5
        onImagePreviewRequested: (urls, index) => parent.previews.push({urls: urls, index: index})
    }
}
)";

// Serves the pictures that QML loads by itself. The engine may ask for more than one manager, so
// each call makes a new one, owned by the parent the engine passes in.
class CannedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        return new osvara::test::CannedImageNetwork(parent);
    }
};

// Pictures can be fetched by the QML engine or by RemoteImageCache, so both are pointed at a
// canned network before a test loads any QML. Tests may call TearDown and SetUp themselves to
// destroy the window half-way, as long as they end with SetUp, because the framework runs TearDown
// once more.
class ChatMarkdownView : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        // The engine needs its factory before it runs any QML; a factory set later may not reach a
        // manager that already exists.
        engine().setNetworkAccessManagerFactory(&_networks);
        osvara::chat::RemoteImageCache::instance().setNetwork(&_network);
        _preview.use(engine());
    }
    QQuickItem *content() { return find<QQuickItem>(u"content"_s); }
    osvara::chat::MessageMarkdownController *controller()
    {
        // The cast gives null when the property holds another type, so a renamed or retyped
        // property shows up as a null controller.
        return qvariant_cast<osvara::chat::MessageMarkdownController *>(content()->property("controller"));
    }
    // Call this after changing the text. The controller is flushed first, so that the events
    // processed next can carry its result to the items; work that takes timers or replies still
    // needs waitFor.
    void settle()
    {
        controller()->flush();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Tests install openers that capture their local lists by reference. Those lists are gone
        // once the test body returns, so the opener has to go before anything else runs.
        osvara::chat::MessageMarkdownController::setUrlOpener({});
        osvara::test::QmlTest::TearDown();
        // The cache is reached through a shared instance and lives longer than this fixture, so it
        // must drop its pointer before _network is destroyed.
        osvara::chat::RemoteImageCache::instance().setNetwork(nullptr);
    }
    osvara::chat::test::TestImagePreview _preview;
    CannedNetworkFactory _networks;
    osvara::test::CannedImageNetwork _network;
    // Gives the text of each block item in the order all() finds them. Chips and inline images
    // appear in it as img tags, which is how the tests see them without looking at pixels.
    QStringList htmlOfBlocks()
    {
        QStringList out;
        for (QQuickItem *t : all(u"blockText"_s))
            out << t->property("text").toString();
        return out;
    }
    // An item without an accessible interface gives an empty string, so comparing with the
    // expected name fails instead of crashing.
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    // Searches again on each call, so it can be polled while the preview is opening. Null means
    // that no preview is open.
    QObject *dialog() { return window().contentItem()->findChild<QObject *>(u"imageGalleryDialog"_s); }
    // The point is in the item's own coordinates and is mapped to the scene, then rounded to whole
    // pixels. The click goes to the window, so an item that is covered or clipped at that point
    // does not get it, just as with a real mouse.
    void click(QQuickItem *item, QPointF at)
    {
        QTest::mouseClick(&window(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }
};

// Answers every lookup with a title and an icon address.
class IconRepository : public osvara::chat::LinkMetadataRepository {
public:
    // Having no parent matters here: the test owns the repository through a shared_ptr, and a
    // QObject parent would delete it a second time.
    IconRepository() : LinkMetadataRepository(nullptr) {}
    osvara::core::Future<osvara::core::RestOutcome<QList<osvara::chat::LinkMetadata>>>
    resolve(const QStringList &links) override
    {
        QList<osvara::chat::LinkMetadata> items;
        for (const QString &l : links)
            items << osvara::chat::LinkMetadata{l, u"Planet story"_s, u"https://icons.test/planet.png"_s};
        // Keeps the links of all lookups in one list, so a test can tell both what was asked for
        // and whether it was asked twice.
        asked << links;
        osvara::core::Promise<osvara::core::RestOutcome<QList<osvara::chat::LinkMetadata>>> p;
        // The promise is resolved before its future is handed out, so the caller receives an
        // outcome that is already there.
        p.resolve(items);
        return p.future();
    }
    QStringList asked;
};

// Two links of the same Markdown form must part ways: the one labelled with a publication's name
// is drawn as a chip, the one labelled "click here" stays an ordinary link.
TEST_F(ChatMarkdownView, CitationBecomesAnInlineChipAndClickHereStaysALink)
{
    QList<QUrl> opened;
    osvara::chat::MessageMarkdownController::setUrlOpener([&](const QUrl &u) { opened << u; });
    load(kAnswer);
    content()->setProperty("text", u"[The Daily Planet News](https://dailyplanet.example/story) reported it; "
                                   "[click here](https://dailyplanet.example/more) for more."_s);
    settle();
    const QStringList html = htmlOfBlocks();
    ASSERT_EQ(html.size(), 1);
    EXPECT_EQ(html[0].count(u"image://osvarachat/chip"_s), 1) << html[0].toStdString();
    EXPECT_TRUE(html[0].contains(u">click here</a>"_s)) << html[0].toStdString();
    // The name must not stand as text beside the chip as well; it may appear only in the image's
    // alt attribute, checked next.
    EXPECT_FALSE(html[0].contains(u">The Daily Planet News<"_s));
    EXPECT_TRUE(html[0].contains(u"alt=\"The Daily Planet News\""_s));

    const auto objects = all(u"inlineObject"_s);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(accessibleName(objects[0]), u"Open source: The Daily Planet News"_s);

    // The pill sits at the start of the line, past its inset of 3: a click there opens the citation.
    QQuickItem *text = all(u"blockText"_s).value(0);
    const QSizeF pill = osvara::chat::InlineObjectPainter::sourceChipSize(u"The Daily Planet News"_s);
    // Across, the click lands in the middle of the pill. Down, half the height is right only for a
    // single line; when the text wraps, that could be a later line, so a fixed 12 keeps the click
    // on the first.
    click(text, {osvara::chat::InlineObjectPainter::chipInset + pill.width() / 2,
                 text->property("lineCount").toInt() == 1 ? text->height() / 2 : 12});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(u"https://dailyplanet.example/story"_s));
    EXPECT_TRUE(screenshot(screenshotPath(u"chat-source-chip"_s)));

    // A copy of the selected answer holds the citation's name where the pill is drawn.
    QObject *selection = qvariant_cast<QObject *>(all(u"markdownStatic"_s).value(0)->property("selection"));
    ASSERT_NE(selection, nullptr);
    // Selects through the view's own selection object, so the test needs no drag over the pill. An
    // image in a text document is a single placeholder character, so the name has to be put back
    // when the text is copied.
    QMetaObject::invokeMethod(selection, "selectAll");
    EXPECT_EQ(selection->property("selectedText").toString(),
              u"The Daily Planet News reported it; click here for more."_s);
}

// Chips and inline images in table cells are named for assistive technology as in running text, and
// their press action opens them through the view: a citation through the safe link opener, an image
// in the preview.
struct CellObjectCase {
    const char *name;
    const char *markdown;
    // Object name of the kind of cell to search; body cells and header cells have different ones.
    const char *cellName;
    const char *accessibleName;
    QAccessible::Role role;
    const char *opens; // the address handed to the opener; none: the image preview opens
};

// GoogleTest finds this by argument type and uses it in failure messages; without it the struct
// would be printed as raw bytes.
void PrintTo(const CellObjectCase &c, std::ostream *os)
{
    *os << c.name;
}

class ChatMarkdownCellObjects : public ChatMarkdownView,
                                public ::testing::WithParamInterface<CellObjectCase> {};

TEST_P(ChatMarkdownCellObjects, AnObjectInACellHasItsNameRoleAndPressAction)
{
    const CellObjectCase &c = GetParam();
    QImage wide(400, 100, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    // The picture is in the cache before the view loads, so the image case does not depend on a
    // download. The chip cases simply leave it unused.
    osvara::chat::RemoteImageCache::instance().insert(u"https://pics.test/wide.png"_s, wide);
    QList<QUrl> opened;
    osvara::chat::MessageMarkdownController::setUrlOpener([&](const QUrl &u) { opened << u; });
    load(kAnswer);
    content()->setProperty("text", QString::fromUtf8(c.markdown));
    settle();
    QQuickItem *cell = nullptr;
    // The cells of a row share one object name, so the img tag is what tells the cell with the
    // object from its plain neighbour.
    for (QQuickItem *candidate : all(QString::fromUtf8(c.cellName)))
        if (candidate->property("text").toString().contains(u"<img"_s))
            cell = candidate;
    ASSERT_NE(cell, nullptr);
    const auto objects = visualDescendants(cell, u"inlineObject"_s);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(all(u"inlineObject"_s).size(), 1); // and none anywhere else
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(objects[0]);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.accessibleName));
    EXPECT_EQ(iface->role(), c.role);
    // A missing action interface must stop the test here, since the next line calls through it.
    ASSERT_NE(iface->actionInterface(), nullptr);
    // Presses through the accessible interface, as a screen reader would, so the outcome does not
    // depend on where the object is drawn in the cell.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    if (c.opens) {
        // Comparing the whole list also proves that one press opens the address once.
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromUtf8(c.opens))});
    } else {
        // An image must go to the preview alone, without also reaching the link opener.
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(osvara::test::waitFor([&] { return dialog() != nullptr; }));
    }
}

// A null last field selects the preview branch of the test. Chips are expected to be links because
// they lead to an address, the image a button because it opens a dialog.
const CellObjectCase kCellObjects[] = {
    {"ChipInABodyCell",
     "| Story | Seen |\n|---|---|\n| [The Daily Planet News](https://dailyplanet.example/story) | today |\n",
     "tableCell", "Open source: The Daily Planet News", QAccessible::Link,
     "https://dailyplanet.example/story"},
    {"ChipInAHeaderCell",
     "| Per [The Daily Planet](https://dailyplanet.example/a) | Seen |\n|---|---|\n| x | today |\n",
     "tableHeaderCell", "Open source: The Daily Planet", QAccessible::Link, "https://dailyplanet.example/a"},
    {"ImageInACell", "| Picture | Note |\n|---|---|\n| ![wide](https://pics.test/wide.png) | green |\n",
     "tableCell", "Open image: wide", QAccessible::Button, nullptr},
};

// The case name becomes part of the test name, so it may hold only letters, digits and underscores
// and must be unique in the table.
INSTANTIATE_TEST_SUITE_P(Cells, ChatMarkdownCellObjects, ::testing::ValuesIn(kCellObjects),
                         [](const auto &param) { return std::string(param.param.name); });

// The same kind of citation that becomes a chip in an answer must stay a plain link in a user's
// message.
TEST_F(ChatMarkdownView, UserContentNeverShowsChips)
{
    const QByteArray qml = R"(
import QtQuick
import Osvara.Chat
UserMessageMarkdownContent { width: 600 }
)";
    load(qml);
    // The loaded root is the first visual child of the window's content item. It has no object
    // name in this document, so it is taken by position.
    auto *view = window().contentItem()->childItems().value(0);
    view->setProperty("text", u"Read [The Daily Planet News](https://dailyplanet.example/story)"_s);
    // This document names no item "content", which settle() would look up, so the events are
    // processed directly.
    QCoreApplication::processEvents();
    const QStringList html = htmlOfBlocks();
    ASSERT_EQ(html.size(), 1);
    // Ruling out every img tag is stricter than ruling out the chip address alone.
    EXPECT_FALSE(html[0].contains(u"<img"_s)) << html[0].toStdString();
    EXPECT_TRUE(html[0].contains(u">The Daily Planet News</a>"_s)) << html[0].toStdString();
    EXPECT_TRUE(all(u"inlineObject"_s).isEmpty());
}

TEST_F(ChatMarkdownView, ChipHoldsItsLinkInTheStoreAndShowsTheSiteIcon)
{
    auto repository = std::make_shared<IconRepository>();
    auto store = std::make_shared<osvara::chat::LinkMetadataStore>(repository);
    // The store is provided before the QML loads, so the view has it from its first text on.
    osvara::chat::provideLinkMetadataStore(store);
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0));
    // Stored under the same address that IconRepository returns. Plain red makes the icon easy to
    // recognise by a single pixel in the painted chip.
    osvara::chat::RemoteImageCache::instance().insert(u"https://icons.test/planet.png"_s, icon);

    load(kAnswer);
    content()->setProperty("text", u"Per [The Daily Planet News](https://dailyplanet.example/story)."_s);
    settle();
    // The chip is first shown without its icon, and its address gains s=ready later, so the HTML
    // is polled instead of read once.
    ASSERT_TRUE(osvara::test::waitFor([&] { return htmlOfBlocks().value(0).contains(u"s=ready"_s); }))
        << htmlOfBlocks().value(0).toStdString();
    // The exact list shows that one link shown once leads to a single lookup.
    EXPECT_EQ(repository->asked, QStringList{u"https://dailyplanet.example/story"_s});
    EXPECT_TRUE(store->hasCell(u"https://dailyplanet.example/story"_s));

    // The provider paints the pill with the icon where the globe was.
    const QString html = htmlOfBlocks().value(0);
    const qsizetype from = html.indexOf(u"image://osvarachat/"_s) + 19;
    const QString id = html.mid(from, html.indexOf(u'"', from) - from).replace(u"&amp;"_s, u"&"_s);
    auto *provider = dynamic_cast<QQuickImageProvider *>(engine().imageProvider(u"osvarachat"_s));
    ASSERT_NE(provider, nullptr);
    QSize size;
    // Asks the provider directly with an invalid requested size, which leaves the chip at its own
    // size.
    const QImage chip = provider->requestImage(id, &size, {});
    const QSizeF logical = osvara::chat::InlineObjectPainter::sourceChipSize(u"The Daily Planet News"_s);
    // The logical width may be fractional, while an image has whole pixels: it is rounded up so
    // that the right edge is not cut off.
    EXPECT_EQ(chip.size(), QSize(int(std::ceil(logical.width())), 18));
    // The sum gives column 16, and row 9 is the middle of the 18 pixel height. That point lies on
    // the icon, so it must have the icon's red.
    EXPECT_EQ(chip.pixelColor(3 + 6 + 7, 9), QColor(255, 0, 0));

    // Held while shown: other links crowding the store do not push it out; once the view is gone they do.
    for (int i = 0; i < osvara::chat::LinkMetadataStore::pruneAbove + 10; ++i)
        store->watch(u"https://crowd.test/%1"_s.arg(i));
    EXPECT_TRUE(store->hasCell(u"https://dailyplanet.example/story"_s));
    // Destroys the window, and with it the view that held the link. The store itself lives on
    // through the test's shared_ptr, so it can still be questioned afterwards.
    TearDown();
    // The "more" in the path keeps these addresses apart from the first crowd, so each one is new
    // to the store.
    for (int i = 0; i < osvara::chat::LinkMetadataStore::pruneAtMost + 10; ++i)
        store->watch(u"https://crowd.test/more/%1"_s.arg(i));
    EXPECT_FALSE(store->hasCell(u"https://dailyplanet.example/story"_s));
    // Later tests must not find this store, so it is withdrawn before SetUp prepares the fixture
    // for the framework's own TearDown.
    osvara::chat::provideLinkMetadataStore(nullptr);
    SetUp();
}

// A chip is drawn for the theme its view is in: a change of theme gives it a new address, and the
// provider paints that address in the new theme's colours.
TEST_F(ChatMarkdownView, ChipsFollowTheViewsTheme)
{
    load(kAnswer);
    content()->setProperty("text", u"Per [The Daily Planet News](https://dailyplanet.example/story)."_s);
    settle();
    // Reads the HTML anew on each call, because the address is expected to change. An empty string
    // means that no chip is shown, which makes the checks below fail with an empty message.
    const auto chipAddress = [&] {
        const QString html = htmlOfBlocks().value(0);
        const qsizetype from = html.indexOf(u"image://osvarachat/"_s);
        if (from < 0)
            return QString();
        return html.mid(from + 19, html.indexOf(u'"', from) - from - 19).replace(u"&amp;"_s, u"&"_s);
    };
    // The root's #16181C makes the view dark, so the address must start out with the dark mark
    // before the switch means anything.
    ASSERT_TRUE(chipAddress().contains(u"m=d"_s)) << chipAddress().toStdString();
    content()->setProperty("dark", false);
    ASSERT_TRUE(osvara::test::waitFor([&] { return chipAddress().contains(u"m=l"_s); }))
        << chipAddress().toStdString();
    auto *provider = dynamic_cast<QQuickImageProvider *>(engine().imageProvider(u"osvarachat"_s));
    ASSERT_NE(provider, nullptr);
    QSize size;
    const QImage chip = provider->requestImage(chipAddress(), &size, {});
    ASSERT_FALSE(chip.isNull());
    // Four pixels in from the right edge at half height, the chip shows its fill and not its
    // label, so the colour can be compared exactly with the light theme's token.
    EXPECT_EQ(chip.pixelColor(chip.width() - 4, chip.height() / 2),
              osvara::core::ColorTokens::of(false).neutral18f);
}

TEST_F(ChatMarkdownView, InlineImageShowsAtItsSizeAndOpensThePreview)
{
    QImage wide(400, 100, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    osvara::chat::RemoteImageCache::instance().insert(u"https://pics.test/wide.png"_s, wide);
    load(kAnswer);
    content()->setProperty("text", u"Look: ![wide](https://pics.test/wide.png) is inline with text."_s);
    settle();
    ASSERT_TRUE(osvara::test::waitFor([&] { return htmlOfBlocks().value(0).contains(u"s=ready"_s); }))
        << htmlOfBlocks().join(u"\n"_s).toStdString();
    const QString html = htmlOfBlocks().value(0);
    // The 400 by 100 picture is scaled by 0.45 to 180 by 45, which keeps its four to one shape.
    EXPECT_TRUE(html.contains(u"width=\"180\" height=\"45\""_s)) << html.toStdString();
    QQuickItem *text = all(u"blockText"_s).value(0);
    // The line has to grow with the picture; at ordinary text height the picture would overlap its
    // neighbours or be cut.
    EXPECT_GE(text->height(), 45);
    const auto objects = all(u"inlineObject"_s);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(accessibleName(objects[0]), u"Open image: wide"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"chat-inline-image"_s)));

    // "Look: " comes first; the picture fills the middle of the tall line.
    click(text, {120, text->height() / 2});
    ASSERT_TRUE(osvara::test::waitFor([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->property("count").toInt(), 1);
    EXPECT_EQ(dialog()->property("currentIndex").toInt(), 0);
}

// Three image paragraphs in a row form one gallery, and tapping the second card must open all
// three images with that one in front.
TEST_F(ChatMarkdownView, GalleryOpensThePreviewAtTheTappedImage)
{
    load(kAnswer);
    content()->setProperty("text", u"![a](https://example.com/a.png)\n\n![b](https://example.com/b.png)\n\n"
                                   "![c](https://example.com/c.png)"_s);
    settle();
    QQuickItem *first = all(u"gallery-image-0"_s).value(0);
    QQuickItem *second = all(u"gallery-image-1"_s).value(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The strip places its cards and takes their height when the window next lays out: until then a
    // tap falls on an empty, clipped strip.
    QQuickItem *strip = all(u"galleryStrip"_s).value(0);
    ASSERT_NE(strip, nullptr);
    // Both conditions are needed: the strip must be tall enough to show the card, and the second
    // card must have moved to the right of the first, or the click could hit the wrong one.
    ASSERT_TRUE(osvara::test::waitFor([&] {
        return strip->height() >= second->height() && second->mapToScene({}).x() > first->mapToScene({}).x();
    }));
    click(second, {second->width() / 2, second->height() / 2});
    ASSERT_TRUE(osvara::test::waitFor([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->property("count").toInt(), 3);
    EXPECT_EQ(dialog()->property("currentIndex").toInt(), 1);
    // The index counts from 0 and the text from 1, so index 1 reads "2 of 3".
    EXPECT_EQ(dialog()->property("positionText").toString(), u"2 of 3"_s);
    auto *position = dialog()->findChild<QQuickItem *>(u"previewPosition"_s);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->property("text").toString(), u"2 of 3"_s);
    // Gives the preview time to finish drawing for the screenshot; no check after it relies on the
    // delay.
    QTest::qWait(300);
    EXPECT_TRUE(screenshot(screenshotPath(u"chat-image-preview"_s)));
}

// The address stands twice among the images. The preview must keep both entries, yet open at the
// first.
TEST_F(ChatMarkdownView, RepeatedImageOpensAtItsFirstOccurrence)
{
    load(kAnswer);
    content()->setProperty("text", u"See ![one](https://x.test/1.png) and ![two](https://x.test/2.png) "
                                   "and again ![one](https://x.test/1.png)."_s);
    settle();
    auto *rillmark = all(u"markdownStatic"_s).value(0);
    ASSERT_NE(rillmark, nullptr);
    // Activates the image link directly. The link carries only the address, not which occurrence
    // was tapped, so the first match, index 0, is the one that can be found.
    QMetaObject::invokeMethod(rillmark, "activate",
                              Q_ARG(QVariant, u"rillmark-image:https://x.test/1.png"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->property("count").toInt(), 3);
    EXPECT_EQ(dialog()->property("currentIndex").toInt(), 0);
    // Reads the requests recorded by the root of kAnswer: one activation must have led to one
    // request, with the repeated address still in its place.
    const QVariantList previews =
        window().contentItem()->childItems().value(0)->property("previews").toList();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0].toMap()[u"urls"_s].toStringList(),
              (QStringList{u"https://x.test/1.png"_s, u"https://x.test/2.png"_s, u"https://x.test/1.png"_s}));
}

TEST_F(ChatMarkdownView, PreviewPagesWithKeysSavesTheShownImageAndCloses)
{
    QStringList saved;
    // Left unresolved on purpose until later in the test, which keeps the preview busy for as long
    // as the test needs.
    osvara::core::Promise<osvara::core::Done> pendingSave;
    osvara::chat::MessageImagePreview::Actions actions;
    actions.save = [&](const QString &source) {
        saved << source;
        return pendingSave.future();
    };
    // Replaces the preview that SetUp installed with one whose save action is under the test's
    // control.
    _preview.use(engine(), actions);
    QQuickItem *root = load(kAnswer);
    // Index 12 lies beyond the three images and must be brought back to the last one, index 2.
    QObject *preview = _preview->show(
        root, {u"https://x.test/1.png"_s, u"https://x.test/2.png"_s, u"https://x.test/3.png"_s}, 12);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->property("currentIndex").toInt(), 2);
    // With no images there is nothing to show, so the result is null and no dialog is made.
    EXPECT_EQ(_preview->show(root, {}, 0), nullptr);

    // Left goes from 2 to 1, the first Right back to 2, and the second Right must stay there:
    // paging stops at the end and does not wrap around.
    QTest::keyClick(&window(), Qt::Key_Left);
    EXPECT_EQ(preview->property("currentIndex").toInt(), 1);
    QTest::keyClick(&window(), Qt::Key_Right);
    QTest::keyClick(&window(), Qt::Key_Right);
    EXPECT_EQ(preview->property("currentIndex").toInt(), 2);

    auto *save = preview->findChild<QQuickItem *>(u"saveCurrentImage"_s);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(accessibleName(save), u"Save current image"_s);
    click(save, {22, 22});
    EXPECT_EQ(saved, QStringList{u"https://x.test/3.png"_s});
    EXPECT_TRUE(preview->property("busy").toBool());
    // The first save is still pending, so this click must be ignored and the list must keep its
    // single entry.
    click(save, {22, 22});
    EXPECT_EQ(saved.size(), 1);
    pendingSave.resolve({});
    ASSERT_TRUE(osvara::test::waitFor([&] { return !preview->property("busy").toBool(); }));

    // The pointer clears itself when the dialog is deleted, so the wait below proves that closing
    // destroys the preview and does not merely hide it.
    QPointer<QObject> guard(preview);
    auto *close = preview->findChild<QQuickItem *>(u"closePreview"_s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(accessibleName(close), u"Close preview"_s);
    click(close, {22, 22});
    ASSERT_TRUE(osvara::test::waitFor([&] { return guard.isNull(); }));
}

TEST_F(ChatMarkdownView, OneImagePreviewHasNoStripAndNoSelect)
{
    QQuickItem *root = load(kAnswer);
    // Index -1 is below the range and must be brought up to the first image, shown as "1 of 1".
    QObject *preview = _preview->show(root, {u"https://x.test/1.png"_s}, -1);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->property("positionText").toString(), u"1 of 1"_s);
    // The strip and the select button exist even for one image, so the test checks that they are
    // hidden, not that they are missing.
    EXPECT_FALSE(preview->findChild<QQuickItem *>(u"previewThumbnails"_s)->isVisible());
    EXPECT_FALSE(preview->findChild<QQuickItem *>(u"previewSelect"_s)->isVisible());
    auto *pager = preview->findChild<QQuickItem *>(u"previewPager"_s);
    // Without the strip the pager reaches down to 18 pixels above the window's bottom edge, so no
    // empty band is left where the thumbnails would be.
    EXPECT_EQ(pager->y() + pager->height(), window().height() - 18);
}

TEST_F(ChatMarkdownView, SelectionSavesAndSharesTheChosenImagesInOrder)
{
    QList<QStringList> savedMany;
    QList<QStringList> sharedMany;
    osvara::chat::MessageImagePreview::Actions actions;
    // Both actions finish at once, so the preview is busy only until it has handled the result.
    // The lists record one entry for each call, which shows whether one click led to one batch.
    actions.saveMany = [&](QObject *, const QStringList &sources) {
        savedMany << sources;
        osvara::core::Promise<osvara::core::Done> p;
        p.resolve({});
        return p.future();
    };
    actions.shareMany = [&](QObject *, const QStringList &sources) {
        sharedMany << sources;
        osvara::core::Promise<osvara::core::Done> p;
        p.resolve({});
        return p.future();
    };
    _preview.use(engine(), actions);
    QQuickItem *root = load(kAnswer);
    QStringList images;
    // The addresses count from 1 but the list from 0, so images[1] is 2.png and images[4] is
    // 5.png.
    for (int i = 1; i <= 6; ++i)
        images << u"https://x.test/%1.png"_s.arg(i);
    QObject *preview = _preview->show(root, images, 0);
    ASSERT_NE(preview, nullptr);

    auto *select = preview->findChild<QQuickItem *>(u"previewSelect"_s);
    ASSERT_NE(select, nullptr);
    click(select, {select->width() / 2, select->height() / 2});
    EXPECT_EQ(preview->property("positionText").toString(), u"0 selected"_s);
    // Saving the current image makes way for saving the chosen ones while selecting.
    EXPECT_FALSE(preview->findChild<QQuickItem *>(u"saveCurrentImage"_s)->isVisible());
    auto *saveSelected = preview->findChild<QQuickItem *>(u"saveSelected"_s);
    auto *shareSelected = preview->findChild<QQuickItem *>(u"shareSelected"_s);
    EXPECT_EQ(saveSelected->property("text").toString(), u"Save 0"_s);
    EXPECT_EQ(shareSelected->property("text").toString(), u"Share 0"_s);
    // With nothing chosen, both buttons must be disabled as well as show a count of 0.
    EXPECT_FALSE(saveSelected->isEnabled());
    EXPECT_FALSE(shareSelected->isEnabled());

    // The thumbnails are tapped in reverse, 4 before 1, so the checks below can tell list order
    // from tapping order.
    for (int i : {4, 1}) {
        auto *thumb = all(u"previewThumbnail-%1"_s.arg(i)).value(0);
        ASSERT_NE(thumb, nullptr);
        click(thumb, {27, 27});
    }
    EXPECT_EQ(preview->property("positionText").toString(), u"2 selected"_s);
    EXPECT_TRUE(screenshot(screenshotPath(u"chat-image-preview-selecting"_s)));
    click(saveSelected, {saveSelected->width() / 2, saveSelected->height() / 2});
    ASSERT_EQ(savedMany.size(), 1);
    // The batch must follow the order of the images, 1 then 4, although 4 was tapped first.
    EXPECT_EQ(savedMany[0], (QStringList{images[1], images[4]}));
    // Sharing is tried only once the save has ended, because a busy preview may ignore the click.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !preview->property("busy").toBool(); }));
    click(shareSelected, {shareSelected->width() / 2, shareSelected->height() / 2});
    ASSERT_EQ(sharedMany.size(), 1);
    EXPECT_EQ(sharedMany[0], (QStringList{images[1], images[4]}));
    // Neither saving nor sharing clears the choice, so the reader can do both with the same
    // images.
    EXPECT_EQ(preview->property("positionText").toString(), u"2 selected"_s);

    ASSERT_TRUE(osvara::test::waitFor([&] { return !preview->property("busy").toBool(); }));
    // The same button leaves selecting and enters it again. The count must then be back at 0,
    // since leaving drops the choice.
    click(select, {select->width() / 2, select->height() / 2});
    EXPECT_FALSE(preview->property("selecting").toBool());
    click(select, {select->width() / 2, select->height() / 2});
    EXPECT_EQ(preview->property("positionText").toString(), u"0 selected"_s);
}

TEST_F(ChatMarkdownView, PullingThePreviewDownFarEnoughClosesIt)
{
    QQuickItem *root = load(kAnswer);
    QObject *preview = _preview->show(root, {u"https://x.test/1.png"_s, u"https://x.test/2.png"_s}, 0);
    ASSERT_NE(preview, nullptr);
    QPointer<QObject> guard(preview);
    const QPoint start(640, 300);
    // Presses and moves down in steps of 10, each 60 ms apart, but does not release. The caller
    // can then check the preview in mid-drag and must release at the same distance.
    auto pull = [&](int distance) {
        QTest::mousePress(&window(), Qt::LeftButton, {}, start);
        for (int d = 10; d <= distance; d += 10)
            QTest::mouseMove(&window(), start + QPoint(0, d), 60);
    };
    pull(100);
    // The offset may lag behind the pointer, since a drag is only recognised after the first few
    // pixels, so the check asks for more than 60 and not for exactly 100.
    EXPECT_GT(preview->property("dragOffset").toDouble(), 60);
    // Holding still for 200 ms before the release leaves no speed from the pull, so only the
    // distance decides. At 100 the preview must spring back to 0 and stay open.
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, start + QPoint(0, 100), 200);
    ASSERT_TRUE(osvara::test::waitFor([&] { return preview->property("dragOffset").toDouble() == 0; }));
    EXPECT_FALSE(guard.isNull());

    pull(150);
    EXPECT_GT(preview->property("dragOffset").toDouble(), 120);
    auto *backdrop = window().contentItem()->findChild<QQuickItem *>(u"previewBackdrop"_s);
    ASSERT_NE(backdrop, nullptr);
    // The backdrop fades as the image is pulled away, which must be visible before the button is
    // released.
    EXPECT_LT(backdrop->opacity(), 0.55);
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, start + QPoint(0, 150), 200);
    // The longer pull must end in the dialog's deletion, which clears the guard.
    ASSERT_TRUE(osvara::test::waitFor([&] { return guard.isNull(); }));
}

// The address on a line of its own is already complete while streaming, yet its row must wait
// until the answer has ended.
TEST_F(ChatMarkdownView, LinkRowsAppearAfterTheAnswerSettles)
{
    load(kAnswer);
    content()->setProperty("isStreaming", true);
    content()->setProperty("text", u"Worth reading:\nhttps://example.com/guide\nThat is all."_s);
    settle();
    EXPECT_TRUE(all(u"richLinkRow"_s).isEmpty());
    EXPECT_EQ(all(u"markdownStream"_s).size(), 1);
    content()->setProperty("isStreaming", false);
    settle();
    // Even right after the end the row is still missing: it comes a little later, so its absence
    // is checked first and then its arrival is awaited.
    EXPECT_TRUE(all(u"richLinkRow"_s).isEmpty());
    ASSERT_TRUE(osvara::test::waitFor([&] { return !all(u"richLinkRow"_s).isEmpty(); }));
    auto *title = all(u"richLinkTitle"_s).value(0);
    ASSERT_NE(title, nullptr);
    // This test provides no link store and so no page title; the row shows the host name in its
    // place.
    EXPECT_EQ(title->property("text").toString(), u"example.com"_s);
}

// The list markers must be parsed inside the quote: one quote block, with two bullets and no
// literal dashes.
TEST_F(ChatMarkdownView, QuoteWithAListInsideShowsTheList)
{
    load(kAnswer);
    content()->setProperty("text", u"> Remember:\n> - milk\n> - eggs\n"_s);
    settle();
    ASSERT_EQ(all(u"quoteBlock"_s).size(), 1);
    QStringList markers;
    for (QQuickItem *m : all(u"listMarker"_s))
        markers << m->property("text").toString();
    EXPECT_EQ(markers, (QStringList{u"\u2022"_s, u"\u2022"_s}));
}

TEST_F(ChatMarkdownView, ImageRunBecomesAGallery)
{
    load(kAnswer);
    content()->setProperty("text", u"![a](https://example.com/a.png)\n\n![b](https://example.com/b.png)\n\n"
                                   "![c](https://example.com/c.png)"_s);
    settle();
    auto *gallery = all(u"markdown-image-gallery"_s).value(0);
    ASSERT_NE(gallery, nullptr);
    // This is 0.39 of the content's width of 720.
    EXPECT_EQ(gallery->property("cardWidth").toDouble(), 280.8);
    // Three cards of 280.8 need over 842 pixels, more than the 720 there are, so the button for
    // moving on must show.
    EXPECT_TRUE(all(u"nextImages"_s).value(0)->isVisible());
    // The blank lines between the images must not split the run: all three titles belong to the
    // one gallery.
    EXPECT_EQ(all(u"galleryTitle"_s).size(), 3);
}

TEST_F(ChatMarkdownView, UserImagesStayLinksAndUnsafeOnesAreMuted)
{
    const QByteArray qml = R"(
import QtQuick
import Osvara.Chat
UserMessageMarkdownContent { width: 600 }
)";
    load(qml);
    auto *view = window().contentItem()->childItems().value(0);
    view->setProperty("text", u"![shot](https://example.com/s.png)"_s);
    QCoreApplication::processEvents();
    // The object name of a standalone image link ends with its address, which makes it possible to
    // look up one particular link.
    auto *link = all(u"user-markdown-image-link-https://example.com/s.png"_s).value(0);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->property("safe").toBool());
    // The label comes from the image's alt text.
    EXPECT_EQ(all(u"userImageLabel"_s).value(0)->property("text").toString(), u"shot"_s);
    // An image that would become a gallery card in an answer must not be shown as a picture here.
    EXPECT_TRUE(all(u"markdown-image-gallery"_s).isEmpty());
}

// A user's image link, alone in its paragraph or inside running text, is a link that opens only
// when its address is safe; an unsafe one is muted and inert.
struct UserImageLinkCase {
    const char *name;
    const char *markdown;
    // Needed only for standalone links, to build the object name; the inline cases leave it empty.
    const char *url;
    bool standalone;
    bool safe;
};

class ChatUserImageLinks : public ChatMarkdownView,
                           public ::testing::WithParamInterface<UserImageLinkCase> {};

// Standalone links are items of their own, while inline ones exist only within a block's HTML, so
// the two kinds are found and clicked in different ways but must agree on what opens.
TEST_P(ChatUserImageLinks, OnlyASafeAddressIsALinkThatOpens)
{
    const UserImageLinkCase &c = GetParam();
    QList<QUrl> opened;
    osvara::chat::MessageMarkdownController::setUrlOpener([&](const QUrl &u) { opened << u; });
    load("import QtQuick\nimport Osvara.Chat\nUserMessageMarkdownContent { width: 600 }\n");
    window().contentItem()->childItems().value(0)->setProperty("text", QString::fromUtf8(c.markdown));
    QCoreApplication::processEvents();
    QQuickItem *target = nullptr;
    if (c.standalone) {
        target = all(u"user-markdown-image-link-"_s + QString::fromUtf8(c.url)).value(0);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->property("safe").toBool(), c.safe);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(target);
        ASSERT_NE(iface, nullptr);
        // The role must follow the flag too: announcing an inert item as a link would promise
        // something that a press does not do.
        EXPECT_EQ(iface->role() == QAccessible::Link, c.safe);
        EXPECT_EQ(iface->text(QAccessible::Name), u"Image link: shot"_s);
        click(target, {target->width() / 2, target->height() / 2});
    } else {
        const QString html = htmlOfBlocks().value(0);
        // Each mark of a link, its target, its underline and its colour, must be there for a link
        // that opens and absent for one that does not. The label itself stays readable in both
        // cases.
        EXPECT_EQ(html.contains(u"href=\"rillmark-image:"_s), c.safe) << html.toStdString();
        EXPECT_EQ(html.contains(u"text-decoration:underline"_s), c.safe) << html.toStdString();
        EXPECT_TRUE(html.contains(u"shot"_s));
        EXPECT_EQ(html.contains(u"#9bcfff"_s), c.safe) << html.toStdString();
        QQuickItem *text = all(u"blockText"_s).value(0);
        ASSERT_NE(text, nullptr);
        // Clicks across the line: only a safe image link opens anything.
        for (int x = 5; x < text->width() && x < 200; x += 10)
            click(text, {double(x), text->height() / 2});
    }
    // A wide inline link can be hit by several of the clicks, so the check asks only whether
    // anything opened, not how often.
    EXPECT_EQ(opened.isEmpty(), !c.safe);
}

// The relative and the file address are the ones that must stay inert, the https ones must open.
const UserImageLinkCase kUserImageLinks[] = {
    {"standaloneHttps", "![shot](https://example.com/s.png)", "https://example.com/s.png", true, true},
    {"inlineHttps", "See ![shot](https://example.com/s.png) here", "", false, true},
    {"inlineRelative", "See ![shot](pics/s.png) here", "", false, false},
    {"inlineFile", "See ![shot](file:///etc/passwd) here", "", false, false},
};

INSTANTIATE_TEST_SUITE_P(Addresses, ChatUserImageLinks, ::testing::ValuesIn(kUserImageLinks),
                         [](const auto &param) { return std::string(param.param.name); });

// A gallery item without an address is an unavailable card: its title and ": image unavailable",
// the tile with its broken-image icon drawn, and no tap.
TEST_F(ChatMarkdownView, GalleryItemWithoutAddressShowsTheUnavailableTile)
{
    load(kAnswer);
    // The relative address gives the gallery nothing it can load, so this item has no usable
    // address. The bold line above it becomes its title, and the second image makes the run a
    // gallery.
    content()->setProperty("text", u"**Bridge**\n![](relative/b.png)\n\n![a](https://example.com/a.png)"_s);
    settle();
    auto *card = all(u"gallery-image-0"_s).value(0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(accessibleName(card), u"Bridge: image unavailable"_s);
    QQuickItem *tile = visualDescendants(card, u"imageUnavailable"_s).value(0);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isVisible());
    const auto icons = visualDescendants(tile, u"brokenImageIcon"_s);
    ASSERT_EQ(icons.size(), 1);
    // The icon loads asynchronously, so a visible tile alone does not prove that the icon was
    // drawn.
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return icons[0]->property("status").toInt() == 1; })); // Image.Ready
    click(card, {20, 20});
    // There is no event to wait for when nothing should happen, so the pending events are run once
    // before checking that no dialog appeared.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog(), nullptr);
}

// A gallery caption is Markdown drawn in the answer's own body style, not a smaller muted one.
TEST_F(ChatMarkdownView, GalleryCaptionIsMarkdownInTheAnswersBodyStyle)
{
    load(kAnswer);
    content()->setProperty(
        "text", u"![a](https://example.com/a.png)\nPhoto: by **Ann**\n\n![b](https://example.com/b.png)"_s);
    settle();
    const auto captions = all(u"galleryCaption"_s);
    // Both cards have a caption slot, but only the first image has text below it. The second
    // slot's item must therefore be empty, which is checked below.
    ASSERT_EQ(captions.size(), 2);
    auto *caption = qvariant_cast<QQuickItem *>(captions[0]->property("item"));
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(qvariant_cast<QQuickItem *>(captions[1]->property("item")));
    EXPECT_EQ(caption->property("fontPixelSize").toDouble(), 14);
    EXPECT_EQ(caption->property("textColor").value<QColor>(), QColor(u"#C5C9D2"_s));
    EXPECT_EQ(caption->property("fontFamily").toString(), u"InterDesktop"_s);
    const auto texts = visualDescendants(caption, u"blockText"_s);
    ASSERT_EQ(texts.size(), 1);
    // The bold name must arrive as weight 700 in the HTML, which shows that the caption was parsed
    // and not inserted as plain text.
    EXPECT_TRUE(texts[0]->property("text").toString().contains(u"font-weight:700;\">Ann"_s));
}

// A streamed answer half-way and finished, in both themes.
TEST_F(ChatMarkdownView, StreamedAnswerScreenshots)
{
    const QString answer =
        u"## Weekend in Lisbon\n\nA **relaxed** plan with *good food* and a bit of `history`.\n\n"
        "1. Walk up to the **castle**\n2. Tram 28 to Graça\n3. Dinner in Alfama\n\n"
        "> Tip: book the castle online.\n> - skip the queue\n> - go early\n\n"
        "```bash\ncurl -s https://example.com/tickets | jq '.[] | .price'  # prices\n```\n\n"
        "| Place | Hours | Price |\n|:--|:-:|--:|\n| Castle | 9–21 | €15 |\n| Tram 28 | all day | €3 |\n\n"
        "More at [the guide](https://example.com/guide). Enjoy **the trip**!"_s;
    for (bool dark : {true, false}) {
        // The window gets the same 760 by 1000 as the root, so the screenshots hold the whole
        // item.
        QQuickItem *root = load(kAnswer, {}, {760, 1000});
        ASSERT_NE(root, nullptr);
        // Setting the root's colour is enough to switch the theme, because the content's dark
        // property is bound to its lightness.
        root->setProperty("color", dark ? u"#16181C"_s : u"#F7F7F8"_s);
        content()->setProperty("isStreaming", true);
        // The first "jq" stands inside the code block, so the last partial text ends after the
        // opening fence and before the closing one.
        const qsizetype half = answer.indexOf(u"jq"_s);
        // Growing by 9 characters from 5 cuts the text at arbitrary places, also in the middle of
        // Markdown marks, as a real stream would.
        for (qsizetype i = 5; i <= half; i += 9) {
            content()->setProperty("text", answer.left(i));
            settle();
        }
        // Half-way: what has arrived before the open code block is shown, and nothing after it.
        const QString mid = controller()->displayText();
        EXPECT_TRUE(mid.startsWith(u"## Weekend in Lisbon\n\nA **relaxed** plan"_s)) << mid.toStdString();
        EXPECT_TRUE(mid.contains(u"3. Dinner in Alfama"_s)) << mid.toStdString();
        // The comparison is case-sensitive: "castle" in the list and the quote is written small,
        // so a capital "Castle" could only come from the table, which has not arrived yet.
        EXPECT_FALSE(mid.contains(u"Castle"_s)) << mid.toStdString();
        EXPECT_TRUE(all(u"tableBlock"_s).isEmpty());
        EXPECT_TRUE(screenshot(screenshotPath(dark ? u"chat-mid-dark"_s : u"chat-mid-light"_s)));
        // The full text is set while streaming is still on, and only then is the stream ended, in
        // the order in which a real answer finishes.
        content()->setProperty("text", answer);
        content()->setProperty("isStreaming", false);
        settle();
        ASSERT_TRUE(osvara::test::waitFor([&] { return all(u"tableBlock"_s).size() == 1; }));
        EXPECT_TRUE(controller()->displayText().contains(u"| Tram 28 | all day | €3 |"_s));
        EXPECT_TRUE(screenshot(screenshotPath(dark ? u"chat-done-dark"_s : u"chat-done-light"_s)));
        // The second theme starts with a new window and controller, so nothing streamed in the
        // first can carry over. After the last pass the fixture is set up again for the
        // framework's own TearDown.
        TearDown();
        SetUp();
    }
}

} // namespace

namespace {

// The Rillmark views a chat view shows (by their object names).
QList<QQuickItem *> rillmarkViews(QQuickItem *root)
{
    QList<QQuickItem *> out;
    // The lambda calls itself, so it needs a named std::function that it can capture by reference.
    // It follows the visual children, which can differ from the QObject children that findChild
    // searches.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == u"markdownStatic" || item->objectName() == u"markdownStream")
            out << item;
        // The walk goes on below a match too, so nested views are counted and the caller's check
        // for exactly one view means what it says.
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    return out;
}

// The texts used here hold no links or images, so the canned networks and the preview of the other
// fixture are not needed.
class ChatMarkdownSelection : public osvara::test::QmlTest {};

TEST_F(ChatMarkdownSelection, AnswersAndNotesAreSelectableUserMessagesAreNot)
{
    struct Case {
        QByteArray type;
        bool selectable;
    };
    for (const Case &c : {Case{"MessageMarkdownContent", true}, Case{"MessageNoteMarkdown", true},
                          Case{"UserMessageMarkdownContent", false}}) {
        // The type name is spliced into a fresh document for each case. The doubled backslashes
        // leave \n for QML to read, so the text has two paragraphs.
        load("import QtQuick\nimport Osvara.Chat\n" + c.type + " { width: 600; text: \"One.\\n\\nTwo.\" }\n");
        QCoreApplication::processEvents();
        const auto views = rillmarkViews(window().contentItem());
        // Two paragraphs must still give one view, since a selection that runs across both needs a
        // single owner.
        ASSERT_EQ(views.size(), 1) << c.type.constData();
        EXPECT_EQ(views[0]->property("selectable").toBool(), c.selectable) << c.type.constData();
    }
}

} // namespace
