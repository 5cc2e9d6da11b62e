// Server, model and page strings that look like markup: every view that shows one draws it as
// text, and a picture it names is never fetched. A local server stands in for the tracker.
#include "feature/chat/view/chat_inline_image_provider.h"
#include "local_http_server.h"
#include "qml_test.h"
#include "wait.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

struct HostileCase {
    const char *name;
    // One view of the case; `hostile` is the string under test.
    const char *qml;
};

class HostileText : public osvara::test::QmlTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    osvara::test::LocalHttpServer server;
};

// Items that draw text and hold the raw tag: each must draw it as plain text.
QList<QQuickItem *> textsWithTag(QQuickItem *from)
{
    QList<QQuickItem *> out;
    const QList<QQuickItem *> children = from->childItems();
    for (QQuickItem *child : children) {
        if (child->inherits("QQuickText") && child->property("text").toString().contains(u"<img"_s))
            out << child;
        out << textsWithTag(child);
    }
    return out;
}

TEST_P(HostileText, DrawsTheTagAsTextAndFetchesNothing)
{
    ASSERT_TRUE(server.listening());
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    dot.save(&out, "PNG");
    for (const QString &path : {u"/beacon.png"_s, u"/control-1"_s, u"/control-2"_s})
        server.answer(path, png, "image/png");
    const QString beacon = server.url(u"/beacon.png"_s).toString();
    const QString hostile = u"Hi <img src=\""_s + beacon + u"\"> there"_s;
    const QByteArray qml = "import QtQuick\nimport Osvara.Chat\nimport Osvara.Shared\nItem {\n"
                           " width: 600; height: 500\n"
                           " property string hostile\n"
                           " property string control\n"
                           " Text { textFormat: Text.StyledText; text: parent.control }\n"
                           " Item { width: 560; height: 480; x: 20; y: 10\n" +
                           QByteArray(GetParam().qml) + "\n }\n}";
    osvara::chat::ChatInlineImageProvider::install(&engine());
    QQuickItem *root = load(qml, {{u"hostile"_s, hostile}}, {600, 500});
    ASSERT_NE(root, nullptr);
    // From the window's content: a popup's items live in its overlay, not under the view.
    QQuickItem *shown = root->window() ? root->window()->contentItem() : root;
    ASSERT_TRUE(osvara::test::waitFor([&] { return !textsWithTag(shown).isEmpty(); }))
        << "the case shows no text with the string";
    for (QQuickItem *text : textsWithTag(shown)) {
        EXPECT_EQ(text->property("textFormat").toInt(), 0) // Text.PlainText
            << text->objectName().toStdString() << ": " << text->property("text").toString().toStdString();
    }
    // A picture the test itself names in styled text, twice in turn: by the second one's arrival
    // any request the views made has reached the server too.
    for (const QString &path : {u"/control-1"_s, u"/control-2"_s}) {
        root->setProperty("control", QString(u"<img src=\""_s + server.url(path).toString() + u"\">"_s));
        ASSERT_TRUE(osvara::test::waitFor([&] { return server.requests().contains(path); }));
    }
    EXPECT_EQ(server.requests(), (QStringList{u"/control-1"_s, u"/control-2"_s}));
}

INSTANTIATE_TEST_SUITE_P(
    Views, HostileText,
    ::testing::Values(
        HostileCase{"linkRowLabel",
                    "RichLinkRow { width: 500; url: 'https://example.test/a'; label: hostile }"},
        HostileCase{"toolSectionTitle", "ToolActivitySection { width: 500; title: hostile }"},
        HostileCase{"galleryTitles", "MarkdownImageGallery { width: 500; complete: true;"
                                     " items: [{ url: '', alt: hostile, title: hostile, caption: '' }] }"},
        HostileCase{"codeBlockLanguage", "MessageMarkdownContent { width: 500;"
                                         " text: '```' + hostile + '\\nlet x = 1\\n```\\n' }"},
        HostileCase{
            "toolTip",
            "Item { width: 200; height: 40; AppToolTip { delay: 0; visible: true; text: hostile } }"}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
