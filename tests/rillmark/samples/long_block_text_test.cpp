// A long block's text keeps its bytes: the benchmarks' figures stay comparable from one change to the
// next, and the streaming tests keep the cases they were seen to catch.
#include "sample_digest.h"
#include "samples/long_block_text.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace rillmark::samples;

namespace {

struct LongBlockCase {
    const char *use;
    LongBlockKind kind;
    qsizetype size;
    LongBlockEnd end;
    qsizetype length;
    const char *digest;
};

void PrintTo(const LongBlockCase &c, std::ostream *os)
{
    *os << c.use;
}

// The demo's finished answers, the benchmarks' streams cut at 60 KB, the streaming tests' at 24 KB.
const LongBlockCase kLongBlocks[] = {
    {"answer_table", LongBlockKind::table, 60 * 1024, LongBlockEnd::wholeLine, 61415, "388b701a8d4bf774"},
    {"answer_list", LongBlockKind::list, 60 * 1024, LongBlockEnd::wholeLine, 61399, "12cc29380b5287a2"},
    {"answer_code", LongBlockKind::code, 60 * 1024, LongBlockEnd::wholeLine, 61403, "b8b933a38fd126e5"},
    {"answer_quote", LongBlockKind::quote, 60 * 1024, LongBlockEnd::wholeLine, 61433, "842e72992a9c5178"},
    {"stream_table", LongBlockKind::table, 60 * 1024, LongBlockEnd::atSize, 61440, "460437952b627709"},
    {"stream_list", LongBlockKind::list, 60 * 1024, LongBlockEnd::atSize, 61440, "7b1dbc79599a82af"},
    {"stream_code", LongBlockKind::code, 60 * 1024, LongBlockEnd::atSize, 61440, "bc4f2c4228264f8c"},
    {"stream_quote", LongBlockKind::quote, 60 * 1024, LongBlockEnd::atSize, 61440, "9886eb982cae4a96"},
    {"short_table", LongBlockKind::table, 24 * 1024, LongBlockEnd::atSize, 24576, "62ded91221165d07"},
    {"short_list", LongBlockKind::list, 24 * 1024, LongBlockEnd::atSize, 24576, "5ed927ac278b0d58"},
    {"short_code", LongBlockKind::code, 24 * 1024, LongBlockEnd::atSize, 24576, "b89043b4637c655f"},
    {"short_quote", LongBlockKind::quote, 24 * 1024, LongBlockEnd::atSize, 24576, "1d02af5460937ea7"},
};

class LongBlockTexts : public ::testing::TestWithParam<LongBlockCase> {};

TEST_P(LongBlockTexts, KeepTheirBytes)
{
    const LongBlockCase &c = GetParam();
    const QString text = LongBlockText::make(c.kind, c.size, c.end);
    EXPECT_EQ(text.size(), c.length);
    EXPECT_EQ(test::digest(text), c.digest);
}

INSTANTIATE_TEST_SUITE_P(Uses, LongBlockTexts, ::testing::ValuesIn(kLongBlocks),
                         [](const auto &param) { return std::string(param.param.use); });

// A whole-line end stops after the last line the size holds; a code block gets its closing fence.
TEST(LongBlockText, AWholeLineEndStopsAfterTheLastWholeLine)
{
    const QString cut = LongBlockText::make(LongBlockKind::quote, 130);
    EXPECT_EQ(cut.size(), 130);
    EXPECT_FALSE(cut.endsWith(u'\n'));
    const QString whole = LongBlockText::make(LongBlockKind::quote, 130, LongBlockEnd::wholeLine);
    EXPECT_EQ(whole, u"> line 1 of the quote, with *emphasis* and `code` in it\n"
                     u"> line 2 of the quote, with *emphasis* and `code` in it\n"_s);
    EXPECT_EQ(LongBlockText::make(LongBlockKind::code, 80, LongBlockEnd::wholeLine),
              u"```cpp\n    int value1 = compute(items[1], *ptr, `tick`); // _note_ <b>\n```\n"_s);
}

TEST(LongBlockText, KindsGoByTheirNames)
{
    for (LongBlockKind kind : LongBlockText::kinds)
        EXPECT_EQ(LongBlockText::named(QString::fromLatin1(LongBlockText::name(kind))), kind)
            << LongBlockText::name(kind);
    EXPECT_EQ(LongBlockText::named(u"paragraphs"), std::nullopt);
    EXPECT_EQ(LongBlockText::named(u""), std::nullopt);
}

} // namespace
