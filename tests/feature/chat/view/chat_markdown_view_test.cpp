#include "feature/chat/view/message_markdown_controller.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString screenshotPath(const QString &name)
{
    QDir().mkpath(u"screenshots"_s);
    return u"screenshots/"_s + name + u".png"_s;
}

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

class ChatMarkdownView : public osvara::test::QmlTest {
protected:
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
    {
        if (item->objectName() == name)
            out << item;
        for (QQuickItem *child : item->childItems())
            collect(child, name, out);
    }
    QList<QQuickItem *> all(const QString &name)
    {
        QList<QQuickItem *> out;
        collect(window().contentItem(), name, out);
        return out;
    }
    QQuickItem *content() { return find<QQuickItem>(u"content"_s); }
    osvara::chat::MessageMarkdownController *controller()
    {
        return qvariant_cast<osvara::chat::MessageMarkdownController *>(content()->property("controller"));
    }
    void settle()
    {
        controller()->flush();
        QCoreApplication::processEvents();
    }
};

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
    EXPECT_TRUE(all(u"richLinkRow"_s).isEmpty());
    ASSERT_TRUE(osvara::test::waitFor([&] { return !all(u"richLinkRow"_s).isEmpty(); }, 3000));
    auto *title = all(u"richLinkTitle"_s).value(0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), u"example.com"_s);
}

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
    EXPECT_EQ(gallery->property("cardWidth").toDouble(), 280.8);
    EXPECT_TRUE(all(u"nextImages"_s).value(0)->isVisible());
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
    auto *link = all(u"user-markdown-image-link-https://example.com/s.png"_s).value(0);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->property("safe").toBool());
    EXPECT_EQ(all(u"userImageLabel"_s).value(0)->property("text").toString(), u"shot"_s);
    EXPECT_TRUE(all(u"markdown-image-gallery"_s).isEmpty());
}

// A streamed answer half-way and finished, in both themes.
TEST_F(ChatMarkdownView, StreamedAnswerScreenshots)
{
    const QString answer = u"## Weekend in Lisbon\n\nA **relaxed** plan with *good food* and a bit of `history`.\n\n"
                           "1. Walk up to the **castle**\n2. Tram 28 to Graça\n3. Dinner in Alfama\n\n"
                           "> Tip: book the castle online.\n> - skip the queue\n> - go early\n\n"
                           "```bash\ncurl -s https://example.com/tickets | jq '.[] | .price'  # prices\n```\n\n"
                           "| Place | Hours | Price |\n|:--|:-:|--:|\n| Castle | 9–21 | €15 |\n| Tram 28 | all day | €3 |\n\n"
                           "More at [the guide](https://example.com/guide). Enjoy **the trip**!"_s;
    for (bool dark : {true, false}) {
        QQuickItem *root = load(kAnswer, {}, {760, 1000});
        ASSERT_NE(root, nullptr);
        root->setProperty("color", dark ? u"#16181C"_s : u"#F7F7F8"_s);
        content()->setProperty("isStreaming", true);
        const qsizetype half = answer.indexOf(u"jq"_s);
        for (qsizetype i = 5; i <= half; i += 9) {
            content()->setProperty("text", answer.left(i));
            settle();
        }
        const QString mid = controller()->displayText();
        EXPECT_TRUE(screenshot(screenshotPath(dark ? u"chat-mid-dark"_s : u"chat-mid-light"_s)));
        content()->setProperty("text", answer);
        content()->setProperty("isStreaming", false);
        settle();
        QTest::qWait(260);
        QCoreApplication::processEvents();
        EXPECT_EQ(all(u"tableBlock"_s).size(), 1);
        EXPECT_TRUE(screenshot(screenshotPath(dark ? u"chat-done-dark"_s : u"chat-done-light"_s)));
        TearDown();
        SetUp();
    }
}

} // namespace
