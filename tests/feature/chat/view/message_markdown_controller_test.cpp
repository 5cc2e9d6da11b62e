#include "feature/chat/view/message_markdown_controller.h"
#include "wait.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::chat::MessageMarkdownController;

namespace {

class Controller : public ::testing::Test {
protected:
    void start(const QString &text, bool streaming)
    {
        c.classBegin();
        c.setText(text);
        c.setIsStreaming(streaming);
        c.componentComplete();
        c.flush();
    }
    void update(const QString &text, bool streaming)
    {
        c.setText(text);
        c.setIsStreaming(streaming);
        c.flush();
    }
    void TearDown() override { MessageMarkdownController::setUrlOpener({}); }

    MessageMarkdownController c;
};

TEST_F(Controller, GrowingAnswerIsFedAsIncrements)
{
    start(u"Hello"_s, true);
    const int generation = c.streamGeneration();
    update(u"Hello wor"_s, true);
    update(u"Hello world"_s, true);
    EXPECT_EQ(c.streamGeneration(), generation);
    EXPECT_EQ(c.document()->text(), u"Hello world"_s);
    EXPECT_FALSE(c.richLinksReady());
}

// The text read from a model's row follows that row's text role only, and the row it is told.
TEST_F(Controller, TextFromAModelRowFollowsThatRowsTextRole)
{
    constexpr int kTextRole = Qt::UserRole + 7;
    QStandardItemModel model;
    model.setItemRoleNames({{kTextRole, "text"}, {Qt::DisplayRole, "display"}});
    for (const QString &text : {u"First"_s, u"Second"_s}) {
        auto *item = new QStandardItem;
        item->setData(text, kTextRole);
        model.appendRow(item);
    }
    start(QString(), true);
    c.setTextModel(&model);
    c.setTextRow(1);
    c.flush();
    EXPECT_EQ(c.document()->text(), u"Second"_s);
    EXPECT_TRUE(c.hasText());

    model.item(1)->setData(u"Second, grown"_s, kTextRole);
    c.flush();
    EXPECT_EQ(c.document()->text(), u"Second, grown"_s);
    QSignalSpy input(&c, &MessageMarkdownController::inputChanged);
    model.item(0)->setData(u"First, grown"_s, kTextRole);
    model.item(1)->setData(u"shown"_s, Qt::DisplayRole);
    EXPECT_EQ(input.count(), 0) << "another row or role changed the text";

    c.setTextRow(0);
    c.flush();
    EXPECT_EQ(c.text(), u"First, grown"_s);
    c.setTextRow(5);
    EXPECT_FALSE(c.hasText());
}

TEST_F(Controller, TextThatStopsExtendingResetsTheStreamOnce)
{
    start(u"Look\n![a](https://a.co"_s, true);
    const int generation = c.streamGeneration();
    update(u"Look\n![a](https://a.co"_s, false);
    EXPECT_EQ(c.streamGeneration(), generation + 1);
    EXPECT_EQ(c.document()->text(), u"Look\nImage unavailable"_s);
    EXPECT_FALSE(c.document()->streaming());
}

TEST_F(Controller, EmptyStreamingTextOpensAStreamWithNothing)
{
    start(QString(), true);
    EXPECT_TRUE(c.hasStream());
    EXPECT_EQ(c.document()->text(), QString());
}

TEST_F(Controller, LinkRowsOnlyAfterTheAnswerSettles)
{
    start(u"Read this:\nhttps://example.com/a"_s, true);
    EXPECT_EQ(c.layout(), u"plain"_s);
    update(u"Read this:\nhttps://example.com/a"_s, false);
    EXPECT_EQ(c.layout(), u"plain"_s);
    EXPECT_TRUE(osvara::test::waitFor([&] { return c.richLinksReady(); }));
    EXPECT_EQ(c.layout(), u"rich"_s);
    ASSERT_EQ(c.segments().size(), 2);
    EXPECT_EQ(c.segments()[1].toMap().value(u"url"_s).toString(), u"https://example.com/a"_s);
}

TEST_F(Controller, StreamingAgainWithinTheSettleTimeKeepsThePlainLayout)
{
    start(u"x\nhttps://example.com/a"_s, true);
    update(u"x\nhttps://example.com/a"_s, false);
    update(u"x\nhttps://example.com/a\nmore"_s, true);
    QTest::qWait(300);
    EXPECT_FALSE(c.richLinksReady());
    EXPECT_EQ(c.layout(), u"plain"_s);
}

TEST_F(Controller, SourcesListForPreviews)
{
    c.setShowLinkPreviews(true);
    start(u"Report with [Docs](https://a.com/d)."_s, false);
    EXPECT_EQ(c.layout(), u"sources"_s);
    ASSERT_EQ(c.sources().size(), 1);
}

TEST_F(Controller, AnswerLinksOpenOnlyForWebAndMail)
{
    QList<QUrl> opened;
    MessageMarkdownController::setUrlOpener([&](const QUrl &u) { opened << u; });
    start(u"x"_s, false);
    EXPECT_TRUE(c.openLink(u"https://example.com"_s));
    EXPECT_TRUE(c.openLink(u"mailto:a@b.c"_s));
    EXPECT_FALSE(c.openLink(u"file:///etc/passwd"_s));
    EXPECT_FALSE(c.openLink(u"javascript:alert(1)"_s));
    EXPECT_FALSE(c.openLink(u"rillmark:incomplete-link"_s));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(Controller, UserLinksAlsoOpenTel)
{
    QList<QUrl> opened;
    MessageMarkdownController::setUrlOpener([&](const QUrl &u) { opened << u; });
    c.setIsUserContent(true);
    start(u"x"_s, false);
    EXPECT_TRUE(c.openLink(u"tel:+1234"_s));
    EXPECT_FALSE(c.openLink(u"https:///x"_s));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(Controller, ImagePreviewOpensAtTheFirstOccurrence)
{
    start(u"![a](https://x/1.png)\n\n![b](https://x/2.png)\n\n![c](https://x/1.png)"_s, false);
    EXPECT_EQ(c.imagePreviewUrls(u"https://x/2.png"_s).size(), 3);
    EXPECT_EQ(c.imagePreviewIndex(u"https://x/2.png"_s), 1);
    EXPECT_EQ(c.imagePreviewIndex(u"https://x/1.png"_s), 0);
    EXPECT_EQ(c.imagePreviewUrls(u"local.png"_s).size(), 3);
}

} // namespace
