/*
 * Checks how many characters a piece of rich text shows, and the height estimated for a block from
 * its kind, its text and the width of the view. The counting cases are a table run through one
 * parameterised test. The heights are mostly compared with one another, and are exact only where
 * the sum can be done by hand.
 */
#include "render/block_estimate.h"

#include <QVariantList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rillmark::BlockEstimate;

namespace {

struct Visible {
    const char *name;
    QString html;
    qsizetype characters;
};

class VisibleCharacters : public ::testing::TestWithParam<Visible> {};

TEST_P(VisibleCharacters, CountsWhatTheTextShows)
{
    EXPECT_EQ(rillmark::visibleCharacters(GetParam().html), GetParam().characters);
}

// An entity counts as the one character it shows, so the third case reads as "a < b && c", which
// is 10.
const Visible kVisible[] = {
    {"plain", u"Hello"_s, 5},
    {"tags", u"<b>Hel</b><span style=\"color:#fff\">lo</span>"_s, 5},
    {"entities", u"a &lt; b &amp;&amp; c"_s, 10},
    {"lone ampersand", u"a & b"_s, 5},
    {"empty", QString(), 0},
};
std::string visibleName(const ::testing::TestParamInfo<Visible> &param)
{
    // GoogleTest allows no spaces in test names, so "lone ampersand" becomes lone_ampersand.
    return QString::fromLatin1(param.param.name).replace(u' ', u'_').toStdString();
}
INSTANTIATE_TEST_SUITE_P(Html, VisibleCharacters, ::testing::ValuesIn(kVisible), visibleName);

QVariantMap paragraph(int characters)
{
    return {{u"kind"_s, u"paragraph"_s}, {u"html"_s, QString(characters, u'x')}};
}

TEST(BlockEstimate, GrowsWithTheTextAndTheNarrowingOfTheView)
{
    BlockEstimate wide;
    wide.width = 720;
    BlockEstimate narrow = wide;
    narrow.width = 360;
    // One line for a short paragraph, at the body's pitch; a long one wraps onto more lines.
    EXPECT_DOUBLE_EQ(wide.heightOf(paragraph(20)), 14 * 1.5);
    EXPECT_GT(wide.heightOf(paragraph(2000)), 10 * wide.heightOf(paragraph(20)));
    EXPECT_GT(narrow.heightOf(paragraph(2000)), 1.8 * wide.heightOf(paragraph(2000)));

    const QVariantMap code{{u"kind"_s, u"code"_s}, {u"code"_s, u"a\nb\nc"_s}};
    const QVariantMap longer{{u"kind"_s, u"code"_s}, {u"code"_s, u"a\nb\nc\nd\ne\nf"_s}};
    EXPECT_GT(wide.heightOf(longer), wide.heightOf(code));

    // A quote is its children, 8 apart; an unknown kind takes no room.
    const QVariantMap quote{{u"kind"_s, u"quote"_s},
                            {u"children"_s, QVariantList{paragraph(20), paragraph(20)}}};
    // Two one-line paragraphs of 21 each and one gap of 8 between them make 50.
    EXPECT_DOUBLE_EQ(wide.heightOf(quote), 2 * 14 * 1.5 + 8);
    EXPECT_EQ(wide.heightOf({{u"kind"_s, u"empty"_s}}), 0);
}

} // namespace
