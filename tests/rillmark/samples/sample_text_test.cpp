// A sample text keeps its bytes: the benchmarks' figures stay comparable from one change to the next,
// and the streaming tests keep the cases they were seen to catch.
#include "samples/sample_text.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace rillmark::samples;

namespace {

// The first 16 hex digits of the SHA-256 of the text's UTF-8.
std::string digest(const QString &text)
{
    // The full hash has 64 hex digits; the leading 16 keep 64 bits of it, which makes an unnoticed
    // change of the text very unlikely while the tables stay readable.
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

// One generated text and its expected result. The requested size and the resulting length are
// separate because a whole-line end may stop short: answer_table asks for 61440 characters and
// gets 61415, while the atSize cases get exactly what they ask for.
struct SampleCase {
    // Shown on a failure and used as the test's name suffix, so it must be unique and a valid
    // identifier part.
    const char *use;
    SampleKind kind;
    qsizetype size;
    SampleEnd end;
    // Counted in QString's UTF-16 units, not in the UTF-8 bytes that the digest is taken from.
    qsizetype length;
    const char *digest;
};

// Has to be in the namespace of SampleCase for GoogleTest to find it; otherwise a failing case is
// printed as bytes.
void PrintTo(const SampleCase &c, std::ostream *os)
{
    *os << c.use;
}

// The demo's finished answers, the benchmarks' streams cut at 60 KB, the streaming tests' at 24 KB.
const SampleCase kSamples[] = {
    {"answer_table", SampleKind::table, 60 * 1024, SampleEnd::wholeLine, 61415, "388b701a8d4bf774"},
    {"answer_list", SampleKind::list, 60 * 1024, SampleEnd::wholeLine, 61399, "12cc29380b5287a2"},
    {"answer_code", SampleKind::code, 60 * 1024, SampleEnd::wholeLine, 61403, "b8b933a38fd126e5"},
    {"answer_quote", SampleKind::quote, 60 * 1024, SampleEnd::wholeLine, 61433, "842e72992a9c5178"},
    {"stream_table", SampleKind::table, 60 * 1024, SampleEnd::atSize, 61440, "460437952b627709"},
    {"stream_list", SampleKind::list, 60 * 1024, SampleEnd::atSize, 61440, "7b1dbc79599a82af"},
    {"stream_code", SampleKind::code, 60 * 1024, SampleEnd::atSize, 61440, "bc4f2c4228264f8c"},
    {"stream_quote", SampleKind::quote, 60 * 1024, SampleEnd::atSize, 61440, "9886eb982cae4a96"},
    {"stream_emphasis", SampleKind::emphasis, 60 * 1024, SampleEnd::atSize, 61440, "18d3bdd86be2500d"},
    {"stream_fences", SampleKind::fences, 60 * 1024, SampleEnd::atSize, 61440, "4454e8f66916ccaf"},
    {"stream_pipes", SampleKind::pipes, 60 * 1024, SampleEnd::atSize, 61440, "c5169666dea620a1"},
    {"short_table", SampleKind::table, 24 * 1024, SampleEnd::atSize, 24576, "62ded91221165d07"},
    {"short_list", SampleKind::list, 24 * 1024, SampleEnd::atSize, 24576, "5ed927ac278b0d58"},
    {"short_code", SampleKind::code, 24 * 1024, SampleEnd::atSize, 24576, "b89043b4637c655f"},
    {"short_quote", SampleKind::quote, 24 * 1024, SampleEnd::atSize, 24576, "1d02af5460937ea7"},
    {"short_emphasis", SampleKind::emphasis, 24 * 1024, SampleEnd::atSize, 24576, "6c1d2429c378c690"},
    {"short_fences", SampleKind::fences, 24 * 1024, SampleEnd::atSize, 24576, "e5fb6be21f32e03a"},
    {"short_pipes", SampleKind::pipes, 24 * 1024, SampleEnd::atSize, 24576, "0cbbf68de8ef3945"},
};

class SampleTexts : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleTexts, KeepTheirBytes)
{
    const SampleCase &c = GetParam();
    const QString text = SampleText::make(c.kind, c.size, c.end);
    // Checked before the digest, so a failure shows whether the text has another length or just
    // other characters.
    EXPECT_EQ(text.size(), c.length);
    EXPECT_EQ(digest(text), c.digest);
}

INSTANTIATE_TEST_SUITE_P(Uses, SampleTexts, ::testing::ValuesIn(kSamples),
                         [](const auto &param) { return std::string(param.param.use); });

// A whole-line end stops after the last line the size holds; a code block gets its closing fence.
TEST(SampleText, AWholeLineEndStopsAfterTheLastWholeLine)
{
    // Without an end argument the text is cut at the size. A quote line takes 56 characters with
    // its break, so two lines fill 112 and the cut falls 18 characters into the third.
    const QString cut = SampleText::make(SampleKind::quote, 130);
    EXPECT_EQ(cut.size(), 130);
    EXPECT_FALSE(cut.endsWith(u'\n'));
    // The third line would end at 168, beyond 130, so the text stops at 112.
    const QString whole = SampleText::make(SampleKind::quote, 130, SampleEnd::wholeLine);
    EXPECT_EQ(whole, u"> line 1 of the quote, with *emphasis* and `code` in it\n"
                     u"> line 2 of the quote, with *emphasis* and `code` in it\n"_s);
    EXPECT_EQ(SampleText::make(SampleKind::code, 80, SampleEnd::wholeLine),
              u"```cpp\n    int value1 = compute(items[1], *ptr, `tick`); // _note_ <b>\n```\n"_s);
}

TEST(SampleText, KindsGoByTheirNames)
{
    // name and named must undo each other for each listed kind; the kind's name is printed because
    // the enum value alone would say little.
    for (SampleKind kind : SampleText::kinds)
        EXPECT_EQ(SampleText::named(QString::fromLatin1(SampleText::name(kind))), kind)
            << SampleText::name(kind);
    // An unknown or empty name gives no kind at all, so a caller can tell it from a valid choice.
    EXPECT_EQ(SampleText::named(u"paragraphs"), std::nullopt);
    EXPECT_EQ(SampleText::named(u""), std::nullopt);
    // One enum holds both sorts of sample, and isBlock tells them apart: a quote is a block,
    // emphasis is not.
    EXPECT_TRUE(SampleText::isBlock(SampleKind::quote));
    EXPECT_FALSE(SampleText::isBlock(SampleKind::emphasis));
}

} // namespace
