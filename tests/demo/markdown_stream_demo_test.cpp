#include "demo/markdown_stream_demo.h"
#include "feature/chat/view/message_markdown_controller.h"
#include "qml_test.h"
#include "wait.h"

#include <QQuickItem>
#include <algorithm>

using namespace Qt::StringLiterals;
using osvara::demo::MarkdownStreamDemo;

namespace {

const QString kAnswer = u"# Title\n\nA paragraph with **bold** text and a [link](https://example.com).\n\n"
                        "- one\n- two\n\n```python\nprint('hi')\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                        "> a quote\n\nThe end.\n"_s;

class MarkdownStreamDemoPage : public osvara::test::QmlTest {};

TEST_F(MarkdownStreamDemoPage, StreamsTheWholeAnswerIntoTheChatViewAndReportsItsFrames)
{
    QQuickItem *page =
        load("import QtQuick\nimport Osvara.Demo\nMarkdownStreamDemoPage {}\n", {}, {1280, 820});
    ASSERT_NE(page, nullptr);
    auto *content = qvariant_cast<QQuickItem *>(page->property("content"));
    ASSERT_NE(content, nullptr);
    auto *controller =
        qvariant_cast<osvara::chat::MessageMarkdownController *>(content->property("controller"));
    ASSERT_NE(controller, nullptr);

    MarkdownStreamDemo demo(&window(), content, kAnswer, {24, 200});
    demo.start();
    EXPECT_TRUE(content->property("isStreaming").toBool());
    ASSERT_TRUE(osvara::test::waitFor([&] { return demo.finished(); }, 20000));

    // Every chunk was fed, then the end of the stream; the view holds the settled answer.
    const qsizetype chunks = (kAnswer.size() + 23) / 24;
    EXPECT_EQ(qsizetype(demo.updateMs().size()), chunks + 1);
    // The UI thread's clock read at every feed, in order: each chunk's CPU time runs to the next.
    ASSERT_EQ(qsizetype(demo.cpuAtFeed().size()), chunks + 1);
    EXPECT_TRUE(std::is_sorted(demo.cpuAtFeed().begin(), demo.cpuAtFeed().end()));
    EXPECT_FALSE(content->property("isStreaming").toBool());
    EXPECT_EQ(content->property("text").toString(), kAnswer);
    EXPECT_EQ(controller->document()->text(), kAnswer);
    EXPECT_FALSE(controller->document()->streaming());
    EXPECT_EQ(controller->document()->count(), 7);
    EXPECT_FALSE(demo.samples().empty());
    for (const auto &sample : demo.samples())
        EXPECT_GE(sample.busyMs, 0.0);
    EXPECT_DOUBLE_EQ(demo.samples().back().progress, 1.0);

    const QString report = demo.report();
    EXPECT_TRUE(report.startsWith(
        u"markdown-stream: %1 characters, 24 per chunk, 200 chunks per second"_s.arg(kAnswer.size())))
        << qPrintable(report);
    EXPECT_TRUE(report.contains(u"last 10 % of the answer: median"_s)) << qPrintable(report);
    EXPECT_TRUE(
        report.contains(u"UI thread CPU per chunk (its own clock, feed to feed, %1 chunks)"_s.arg(chunks)))
        << qPrintable(report);
}

} // namespace

namespace {

TEST(MarkdownStreamDemoAnswer, PlainCodeTakesTheLanguagesOffTheFencesOnly)
{
    const QString answer =
        u"Use ```python``` here.\n\n```python\nx = 1\n```\n\n  ~~~ rust title\nfn f() {}\n  ~~~\n"_s;
    EXPECT_EQ(MarkdownStreamDemo::withoutCodeLanguages(answer),
              u"Use ```python``` here.\n\n```\nx = 1\n```\n\n  ~~~\nfn f() {}\n  ~~~\n"_s);
}

// The long-block answers are one table, one closed code block, one list or one quote of about 60 KB,
// ending on a whole line.
TEST(MarkdownStreamDemoAnswer, LongBlocksAreOneBlockOfSixtyKilobytes)
{
    const QString table = MarkdownStreamDemo::longBlockAnswer(u"table"_s);
    EXPECT_GT(table.size(), 60 * 1024 - 200);
    EXPECT_TRUE(table.startsWith(u"| Step | Value | Notes |\n|:-----|"_s));
    EXPECT_TRUE(table.endsWith(u") |\n"_s));
    EXPECT_FALSE(table.contains(u"\n\n"_s));
    const QString code = MarkdownStreamDemo::longBlockAnswer(u"code"_s);
    EXPECT_GT(code.size(), 60 * 1024 - 200);
    EXPECT_TRUE(code.startsWith(u"```cpp\n"_s));
    EXPECT_TRUE(code.endsWith(u"\n```\n"_s));
    EXPECT_EQ(code.count(u"```"_s), 2);
    // The quote is one paragraph: every line quoted, no blank line between them.
    const QString quote = MarkdownStreamDemo::longBlockAnswer(u"quote"_s);
    EXPECT_GT(quote.size(), 60 * 1024 - 200);
    EXPECT_EQ(quote.count(u'\n'), quote.count(u"\n> line "_s) + 1);
    EXPECT_TRUE(quote.startsWith(u"> line 1 of"_s));
    EXPECT_TRUE(quote.endsWith(u" in it\n"_s));
    // The list is one list: items and a nested point every fifth item, no blank line between them.
    const QString list = MarkdownStreamDemo::longBlockAnswer(u"list"_s);
    EXPECT_GT(list.size(), 60 * 1024 - 200);
    EXPECT_TRUE(list.startsWith(u"- item 1 says"_s));
    EXPECT_EQ(list.count(u'\n'), list.count(u"\n- item "_s) + list.count(u"\n  - nested point "_s) + 1);
    EXPECT_TRUE(list.contains(u"\n  - nested point 5 with"_s));
    EXPECT_TRUE(MarkdownStreamDemo::longBlockAnswer(u"paragraphs"_s).isEmpty());
}

} // namespace
