/*
 * Parses short Markdown texts and checks that sameContent tells equal first blocks from unequal
 * ones. The parameterised cases take the first block of two separate streams, so both nodes stand
 * at the same place and a difference has to come from kind or content. The last test turns this
 * round: equal paragraphs at different places must not count as the same.
 */
#include "parser/incremental_stream.h"
#include "render/same_content.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

// The first block of the completed parse of a text.
AstNodePtr firstBlock(const QString &text)
{
    // The static list holds each stream until the process ends, so a returned node does not
    // outlive the parse it came from. Holding pointers also keeps the streams in place when the
    // vector grows.
    static std::vector<std::unique_ptr<IncrementalStream>> keep;
    keep.push_back(std::make_unique<IncrementalStream>());
    keep.back()->append(text);
    keep.back()->finish();
    // front() needs a non-empty list, so a text passed here must give at least one block.
    return keep.back()->document().children().front();
}

struct Case {
    const char *a;
    const char *b;
    bool same;
};

class SameContent : public testing::TestWithParam<Case> {};

TEST_P(SameContent, ComparesKindIdAndContentThroughTheTree)
{
    const Case c = GetParam();
    const AstNodePtr a = firstBlock(QString::fromUtf8(c.a));
    const AstNodePtr b = firstBlock(QString::fromUtf8(c.b));
    EXPECT_EQ(sameContent(*a, *b), c.same) << c.a << " / " << c.b;
    // Parses the first text a second time, so equality is shown between two separate trees, also
    // in the cases that expect a difference.
    EXPECT_TRUE(sameContent(*a, *firstBlock(QString::fromUtf8(c.a))));
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, SameContent,
    testing::Values(Case{"# Title\n", "# Title\n", true}, Case{"# Title\n", "## Title\n", false},
                    Case{"# Title\n", "# Titles\n", false}, Case{"Some *text*\n", "Some *text*\n", true},
                    Case{"Some *text*\n", "Some *test*\n", false}, Case{"Text\n", "# Text\n", false},
                    Case{"```py\nx = 1\n```\n", "```py\nx = 1\n```\n", true},
                    Case{"```py\nx = 1\n```\n", "```js\nx = 1\n```\n", false},
                    Case{"```py\nx = 1\n```\n", "```py\nx = 2\n```\n", false},
                    Case{"- a\n- b\n", "- a\n- b\n", true}, Case{"- a\n- b\n", "- a\n- c\n", false},
                    Case{"- a\n- b\n", "1. a\n2. b\n", false}, Case{"- [x] a\n", "- [ ] a\n", false},
                    Case{"- a\n  - deep\n", "- a\n  - deeper\n", false},
                    Case{"> a\n> - b\n", "> a\n> - b\n", true}, Case{"> a\n> - b\n", "> a\n> - c\n", false},
                    Case{"| a | b |\n|---|--:|\n| 1 | 2 |\n", "| a | b |\n|---|--:|\n| 1 | 2 |\n", true},
                    Case{"| a | b |\n|---|--:|\n| 1 | 2 |\n", "| a | b |\n|---|---|\n| 1 | 2 |\n", false},
                    Case{"| a | b |\n|---|--:|\n| 1 | 2 |\n", "| a | b |\n|---|--:|\n| 1 | 3 |\n", false},
                    Case{"---\n", "---\n", true}));

TEST(SameContentIds, BlocksAtOtherPlacesDiffer)
{
    // Same text, different ids (a block before it in the second document).
    IncrementalStream one, two;
    one.append(u"Hello\n"_s);
    one.finish();
    two.append(u"# Before\n\nHello\n"_s);
    two.finish();
    // Index 1 skips the heading, so both sides are the paragraph Hello.
    EXPECT_FALSE(sameContent(*one.document().children()[0], *two.document().children()[1]));
}

} // namespace
