/*
 * Generates a text of each hostile kind and checks it in two steps. First come the rules the kinds
 * share: exact size, the same text on a second call, another text for another seed, and a name
 * that leads back to the kind. Then the switch looks for the construct that marks the kind, with
 * longestLine measuring those that depend on a line's length.
 */
#include "samples/hostile_text.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rillmark::samples::HostileKind;
using rillmark::samples::HostileText;

namespace {

qsizetype longestLine(const QString &text)
{
    qsizetype longest = 0, start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        // The loop runs one past the last character so that an unfinished last line counts too,
        // and the end is tested before text[i] is read. For "ab\ncde" it finds 2 at i = 2, then 6
        // - 3 = 3 at i = 6.
        if (i == text.size() || text[i] == u'\n') {
            longest = std::max(longest, i - start);
            start = i + 1;
        }
    }
    return longest;
}

// Each kind is its size, the same text for the same seed, another for another seed, and holds what
// makes it the kind.
TEST(HostileText, EachKindIsItsSizeFromItsSeedAndHoldsItsConstruct)
{
    for (HostileKind kind : HostileText::kinds) {
        const char *name = HostileText::name(kind);
        SCOPED_TRACE(name);
        const QString text = HostileText::make(kind, 40'000);
        EXPECT_EQ(text.size(), 40'000);
        EXPECT_EQ(HostileText::make(kind, 40'000), text);
        // Seed 7 has to stay different from the default seed, or both calls would give one text.
        EXPECT_NE(HostileText::make(kind, 40'000, 7), text);
        EXPECT_EQ(HostileText::named(QString::fromLatin1(name)), kind);
        // There is no default label: a kind without a case here gets the shared checks alone.
        switch (kind) {
        case HostileKind::angles:
            EXPECT_GT(text.count(u'<'), 500);
            EXPECT_FALSE(text.contains(u'>'));
            break;
        case HostileKind::longLine:
            EXPECT_FALSE(text.contains(u'\n'));
            break;
        case HostileKind::backticks:
            EXPECT_TRUE(text.contains(QString(20, u'`')));
            break;
        case HostileKind::emphasisRuns:
            EXPECT_TRUE(text.contains(QString(20, u'*')) || text.contains(QString(20, u'_')));
            break;
        case HostileKind::nesting:
            EXPECT_TRUE(text.contains(u"> - > "_s) || text.contains(u"- > - "_s));
            EXPECT_GT(longestLine(text), 100);
            break;
        case HostileKind::tableRows:
            EXPECT_TRUE(text.startsWith(u"| h0 |"_s));
            EXPECT_GT(longestLine(text), 1000);
            break;
        case HostileKind::brackets:
            EXPECT_GT(text.count(u'['), 1000);
            EXPECT_TRUE(text.contains(u"![alt "_s));
            break;
        case HostileKind::fenceLines:
            EXPECT_TRUE(text.contains(QString(100, u'`')) || text.contains(QString(100, u'~')));
            break;
        }
    }
    EXPECT_EQ(HostileText::named(u"unknown"_s), std::nullopt);
}

} // namespace
