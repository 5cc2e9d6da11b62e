// The adversarial texts keep their bytes: their random choices come from a fixed seed, not from the
// platform's generator.
#include "sample_digest.h"
#include "samples/adversarial_text.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace rillmark::samples;

namespace {

// One text to generate and what it must be; use is the label that names the case in the test
// output.
struct AdversarialCase {
    const char *use;
    AdversarialKind kind;
    qsizetype size;
    const char *digest;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct;
// without it a failure would show the case as raw bytes.
void PrintTo(const AdversarialCase &c, std::ostream *os)
{
    *os << c.use;
}

// The benchmark's streams of 60 KB, the streaming tests' of 24 KB.
const AdversarialCase kAdversarial[] = {
    {"stream_emphasis", AdversarialKind::emphasis, 60 * 1024, "18d3bdd86be2500d"},
    {"stream_fences", AdversarialKind::fences, 60 * 1024, "4454e8f66916ccaf"},
    {"stream_pipes", AdversarialKind::pipes, 60 * 1024, "c5169666dea620a1"},
    {"short_emphasis", AdversarialKind::emphasis, 24 * 1024, "6c1d2429c378c690"},
    {"short_fences", AdversarialKind::fences, 24 * 1024, "e5fb6be21f32e03a"},
    {"short_pipes", AdversarialKind::pipes, 24 * 1024, "0cbbf68de8ef3945"},
};

class AdversarialTexts : public ::testing::TestWithParam<AdversarialCase> {};

TEST_P(AdversarialTexts, KeepTheirBytes)
{
    const AdversarialCase &c = GetParam();
    const QString text = AdversarialText::make(c.kind, c.size);
    // The length is compared on its own, so a text of the wrong size is reported as such and not
    // just as another digest.
    EXPECT_EQ(text.size(), c.size);
    EXPECT_EQ(test::digest(text), c.digest);
}

// The label becomes part of the test's name, so each one must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Uses, AdversarialTexts, ::testing::ValuesIn(kAdversarial),
                         [](const auto &param) { return std::string(param.param.use); });

TEST(AdversarialText, KindsGoByTheirNames)
{
    // Goes through the generator's own list, so a kind added there is covered without a change
    // here.
    for (AdversarialKind kind : AdversarialText::kinds)
        EXPECT_EQ(AdversarialText::named(QString::fromLatin1(AdversarialText::name(kind))), kind)
            << AdversarialText::name(kind);
    EXPECT_EQ(AdversarialText::named(u"table"), std::nullopt);
}

} // namespace
