#include "feature/chat/view/markdown_sanitizer.h"
#include "feature/chat/view/markdown_text.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::chat::MarkdownSanitizer;
using osvara::chat::sanitizeMarkdownText;

namespace {

const QString kAnswer = u"Intro with `https://example.com/a` and `not a url` and ``https://x.example/``.\n"
                        "![ok](https://example.com/a.png)\n"
                        "![bad](relative.png)\n"
                        "```md\n"
                        "![inside a fence](relative.png)\n"
                        "`https://stays.example/in/fence`\n"
                        "```\n"
                        "  ![indented bad](data:image/png;base64,AAAA) tail\n"
                        "~~~\n"
                        "![tilde fence](x)\n"
                        "~~~\n"
                        "Last line ![partial](https://exam"_s;

// Lines that clean to themselves, then the first that does not.
const QString kLateChange = u"# Notes\n"
                            "Plain words on a line.\n"
                            "\n"
                            "- a list item with `code`\n"
                            "![bad](relative.png)\n"
                            "More text after it.\n"
                            "Last `https://example.com/b`"_s;

TEST(MarkdownSanitizer, FedInAnyPiecesItCleansAsTheWholeTextIsCleaned)
{
    QRandomGenerator random(7);
    for (const QString &answer : {kAnswer, kLateChange}) {
        for (int round = 0; round < 40; ++round) {
            MarkdownSanitizer sanitizer;
            qsizetype at = 0;
            while (at < answer.size()) {
                at = std::min(answer.size(), at + 1 + qsizetype(random.bounded(12)));
                const QString prefix = answer.left(at);
                ASSERT_EQ(sanitizer.clean(prefix, true), sanitizeMarkdownText(prefix, true)) << "at " << at;
            }
            // The end of the stream cleans the last line too.
            EXPECT_EQ(sanitizer.clean(answer, false), sanitizeMarkdownText(answer, false));
        }
    }
}

TEST(MarkdownSanitizer, ATextNothingChangesComesBackAsTheSameStringNotACopy)
{
    MarkdownSanitizer sanitizer;
    const QString unchanged = kLateChange.left(kLateChange.indexOf(u"![bad]"_s) + 3);
    for (qsizetype at = 1; at <= unchanged.size(); ++at) {
        const QString prefix = unchanged.left(at);
        const QString cleaned = sanitizer.clean(prefix, true);
        ASSERT_EQ(cleaned, prefix) << "at " << at;
        ASSERT_EQ(cleaned.constData(), prefix.constData()) << "copied at " << at;
    }
    // Once a line changes the result is a text of its own.
    const QString changed = kLateChange.left(kLateChange.indexOf(u"More"_s));
    EXPECT_EQ(sanitizer.clean(changed, true), sanitizeMarkdownText(changed, true));
    EXPECT_NE(sanitizer.clean(changed, true), changed);
}

TEST(MarkdownSanitizer, ATextThatStopsExtendingThePreviousOneStartsAgain)
{
    MarkdownSanitizer sanitizer;
    EXPECT_EQ(sanitizer.clean(u"```\n![x](y)\n"_s, true), u"```\n![x](y)\n"_s);
    // The fence line was rewritten: the image line is outside any fence now.
    EXPECT_EQ(sanitizer.clean(u"text\n![x](y)\nmore"_s, true), u"text\nImage unavailable\nmore"_s);
}

// A long text whose complete lines change far before its end (a fence opened on its first line, an
// image line made whole) is cleaned as the whole text is, not from the lines kept for the old one.
TEST(MarkdownSanitizer, ALongTextChangedFarBeforeItsEndIsCleanedAgain)
{
    QString lines;
    for (int i = 0; i < 30; ++i)
        lines += u"A line of words number %1 that cleans to itself.\n"_s.arg(i);
    const QString text = u"Intro\n"_s + lines + u"![x](y)\nopen"_s;
    const QString edits[] = {u"```\n"_s + lines + u"![x](y)\nopen more"_s,
                             u"Intro\n"_s + lines + u"![x](https://example.com/y.png)\nopen more"_s,
                             u"Intrx\n"_s + lines + u"![x](y)\nopen"_s};
    for (const QString &edited : edits) {
        SCOPED_TRACE(edited.left(8).toStdString());
        MarkdownSanitizer sanitizer;
        ASSERT_EQ(sanitizer.clean(text, true), sanitizeMarkdownText(text, true));
        EXPECT_EQ(sanitizer.clean(edited, true), sanitizeMarkdownText(edited, true));
    }
}

// A text growing over one buffer (each revision a longer string over the same characters) is cleaned
// as the whole text is and, while nothing changes, comes back as that string.
TEST(MarkdownSanitizer, ATextGrowingOverOneBufferCleansAsTheWholeText)
{
    for (const QString &answer : {kAnswer, kLateChange}) {
        MarkdownSanitizer sanitizer;
        for (qsizetype at = 1; at <= answer.size(); at += 3) {
            const QString prefix = QString::fromRawData(answer.constData(), at);
            ASSERT_EQ(sanitizer.clean(prefix, true), sanitizeMarkdownText(prefix, true)) << "at " << at;
        }
    }
}

TEST(MarkdownSanitizer, TheLastLineIsSparedOnlyWhileStreaming)
{
    MarkdownSanitizer sanitizer;
    EXPECT_EQ(sanitizer.clean(u"a\n![half](https://ex"_s, true), u"a\n![half](https://ex"_s);
    EXPECT_EQ(sanitizer.clean(u"a\n![half](https://ex"_s, false), u"a\nImage unavailable"_s);
}

} // namespace
