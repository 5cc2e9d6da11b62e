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

TEST(MarkdownSanitizer, TheLastLineIsSparedOnlyWhileStreaming)
{
    MarkdownSanitizer sanitizer;
    EXPECT_EQ(sanitizer.clean(u"a\n![half](https://ex"_s, true), u"a\n![half](https://ex"_s);
    EXPECT_EQ(sanitizer.clean(u"a\n![half](https://ex"_s, false), u"a\nImage unavailable"_s);
}

} // namespace
