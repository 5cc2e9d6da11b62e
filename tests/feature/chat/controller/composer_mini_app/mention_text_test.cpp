// Tokens, plain text, the append and merge helpers, the active "@" token, token replacement and
// the quick-action popover's placement.
#include "feature/chat/controller/composer_mini_app/mention_rules.h"
#include "feature/chat/controller/composer_mini_app/mini_app_text_editing_controller.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
namespace rules = osvara::chat::mention_rules;

namespace {

// Without a name the id serves as the name, so tests that only care about identity stay short.
SelectedMiniApp app(const QString &id, const QString &name = QString())
{
    return SelectedMiniApp{id, name.isEmpty() ? id : name, QString()};
}

// Characters are handed out in the order of first request, and asking again for the same id gives
// the same one, so text that already holds the token stays valid when the agent's name changes.
TEST(MiniAppTokens, IssuesOneCharacterPerAgentFromE100)
{
    MiniAppTextEditingController c;
    const QString a = c.tokenFor(app(u"research"_s));
    const QString b = c.tokenFor(app(u"calendar"_s));
    EXPECT_EQ(a, QString(QChar(0xE100)));
    EXPECT_EQ(b, QString(QChar(0xE101)));
    EXPECT_EQ(c.tokenFor(app(u"research"_s, u"Research Assistant"_s)), a);
    EXPECT_EQ(c.miniAppFor(0xE100)->name, u"Research Assistant"_s); // the latest record is kept
}

TEST(MiniAppTokens, PlainTextWritesTokensAndKeepsSurrogatePairs)
{
    MiniAppTextEditingController c;
    const QString r = c.tokenFor(app(u"research"_s));
    const QString cal = c.tokenFor(app(u"calendar"_s));
    // U+1F600 and U+1E100 (whose low half is not a token) around the tokens.
    const QString smile = QString::fromUcs4(U"\U0001F600", 1);
    // In UTF-16 this is the pair D838 DD00. Cutting the code point down to 16 bits would give
    // E100, the first token, so it catches a conversion that narrows instead of reading pairs.
    const QString highPlane = QString::fromUcs4(U"\U0001E100", 1);
    // Only E100 and E101 have been issued, so E105 is an ordinary character here. Research appears
    // twice to test the list of mentions below.
    c.setText(smile + u"see "_s + r + u" and "_s + cal + highPlane + r + QChar(0xE105));
    EXPECT_EQ(c.plainText(),
              smile + u"see @research and @calendar"_s + highPlane + u"@research"_s + QChar(0xE105));
    const auto mentioned = c.inlineMiniAppsInText();
    // Each agent is listed once, in the order of its first token, though the text holds three
    // tokens.
    ASSERT_EQ(mentioned.size(), 2);
    EXPECT_EQ(mentioned.at(0).packId, u"research"_s);
    EXPECT_EQ(mentioned.at(1).packId, u"calendar"_s);
    // A private-use character typed by the user that is no token stays as it is.
    EXPECT_FALSE(c.miniAppFor(0xE105));
}

// Appending leaves exactly one blank on each side of the token: the three after "hello" shrink to
// one, and an empty text gets none in front.
TEST(MiniAppTokens, AppendAndMerge)
{
    const QString t(QChar(0xE100));
    EXPECT_EQ(appendMiniAppMentionToken(u"hello   "_s, t), u"hello "_s + t + u" "_s);
    EXPECT_EQ(appendMiniAppMentionToken(QString(), t), t + u" "_s);
    // With false the token is put in front of the trimmed text. With true the draft already holds
    // it, so only the text is added, after a blank line.
    EXPECT_EQ(mergeMiniAppComposerDraftText(false, QString(), t, u"  plan a trip "_s), t + u" plan a trip"_s);
    EXPECT_EQ(mergeMiniAppComposerDraftText(true, u"ask "_s + t + u" "_s, t, u"plan"_s),
              u"ask "_s + t + u"\n\nplan"_s);
    // An existing draft without the token is kept, and the token starts a new paragraph together
    // with the text.
    EXPECT_EQ(mergeMiniAppComposerDraftText(false, u"note"_s, t, u"plan"_s), u"note\n\n"_s + t + u" plan"_s);
}

// The expected token is given as start, end and query; no value means that the caret is in no
// mention.
struct TokenCase {
    const char *name;
    QString text;
    int caret;
    std::optional<rules::MentionToken> expected;
};

class ActiveToken : public testing::TestWithParam<TokenCase> {};

// The caret counts UTF-16 units from 0 up to the text's length, and a position outside that range
// gives no token instead of being clamped.
TEST_P(ActiveToken, Finds)
{
    EXPECT_EQ(rules::activeMentionToken(GetParam().text, GetParam().caret), GetParam().expected);
}

// In "insideWord" the caret at 7 follows "@re", so the query is "re", but the range runs from 4 to
// 13 and covers all of "@research"; replacing it leaves no "search" behind. A letter or digit
// right before the "@" rules a mention out, as in an e-mail address, while a line break before it
// is as good as a blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActiveToken,
    testing::Values(TokenCase{"afterLetter", u"mail a@res"_s, 10, std::nullopt},
                    TokenCase{"afterDigit", u"x1@res"_s, 6, std::nullopt},
                    TokenCase{"firstCharacter", u"@"_s, 1, rules::MentionToken{0, 1, QString()}},
                    TokenCase{"insideWord", u"see @research now"_s, 7, rules::MentionToken{4, 13, u"re"_s}},
                    TokenCase{"blankBeforeCaret", u"@res now"_s, 6, std::nullopt},
                    TokenCase{"twoTokens", u"@cal and @res"_s, 13, rules::MentionToken{9, 13, u"res"_s}},
                    TokenCase{"afterLineBreak", u"hi\n@r"_s, 5, rules::MentionToken{3, 5, u"r"_s}},
                    TokenCase{"negativeCaret", u"@res"_s, -1, std::nullopt},
                    TokenCase{"pastTheEnd", u"@res"_s, 5, std::nullopt},
                    TokenCase{"caretBeforeAt", u"@res"_s, 0, std::nullopt}),
    [](const auto &c) { return std::string(c.param.name); });

// In the expected text "#" marks the place of the token character.
struct ReplaceCase {
    const char *name;
    QString text;
    int start;
    int end;
    QString expected;
    int caret;
};

class TokenReplacement : public testing::TestWithParam<ReplaceCase> {};

TEST_P(TokenReplacement, Replaces)
{
    const QString t(QChar(0xE100));
    const auto &c = GetParam();
    const auto out = rules::replaceMentionRange(c.text, c.start, c.end, t);
    ASSERT_TRUE(out);
    // The parameter is const and replace() works in place, hence the copy.
    EXPECT_EQ(out->text, QString(c.expected).replace(u'#', t));
    EXPECT_EQ(out->caret, c.caret);
}

// The token needs a blank on both sides, and the caret counts those added. "see @pla" gives 4 +
// token + blank = 6. In "@pla rest" the blank that follows is used again, so the caret stays at 1,
// right behind the token. "x@pla" gains a blank on each side: 1 + 1 + 1 + 1 = 4.
INSTANTIATE_TEST_SUITE_P(Cases, TokenReplacement,
                         testing::Values(ReplaceCase{"atTheEnd", u"see @pla"_s, 4, 8, u"see # "_s, 6},
                                         ReplaceCase{"beforeBlank", u"@pla rest"_s, 0, 4, u"# rest"_s, 1},
                                         ReplaceCase{"afterLetter", u"x@pla"_s, 1, 5, u"x # "_s, 4}),
                         [](const auto &c) { return std::string(c.param.name); });

// In turn: a negative start, a start behind the end, and an end of 5 in a text of 4 characters.
TEST(TokenReplacementRange, RefusesRangesTheTextDoesNotHold)
{
    const QString t(QChar(0xE100));
    EXPECT_FALSE(rules::replaceMentionRange(u"@pla"_s, -1, 4, t));
    EXPECT_FALSE(rules::replaceMentionRange(u"@pla"_s, 3, 2, t));
    EXPECT_FALSE(rules::replaceMentionRange(u"@pla"_s, 0, 5, t));
}

// An enable that waits: the range read before it is replaced only when it still holds the query.
TEST(TokenReplacementAfterWait, KeepsWhatWasTypedMeanwhile)
{
    const QString t(QChar(0xE100));
    // The whole text as it was before the wait; positions 4 to 8 of it give the "@pla" that the
    // current text is compared with.
    const QString read = u"see @pla"_s;
    const auto same = rules::replaceMentionRangeIfUnchanged(u"see @pla"_s, 4, 8, read, t);
    EXPECT_EQ(same.text, u"see "_s + t + u" "_s);
    // The user went on typing after the query: the range still holds "@pla", so it is replaced.
    const auto typedAfter = rules::replaceMentionRangeIfUnchanged(u"see @pla, then"_s, 4, 8, read, t);
    // The comma is no blank, so one is added between it and the token.
    EXPECT_EQ(typedAfter.text, u"see "_s + t + u" , then"_s);
    // The user rewrote the text: the old range would overwrite "now "; the token goes at the end.
    const auto rewritten = rules::replaceMentionRangeIfUnchanged(u"ok, now write it"_s, 4, 8, read, t);
    EXPECT_EQ(rewritten.text, u"ok, now write it "_s + t + u" "_s);
    EXPECT_EQ(rewritten.caret, rewritten.text.size());
    // The text became shorter than the range.
    EXPECT_EQ(rules::replaceMentionRangeIfUnchanged(u"see"_s, 4, 8, read, t).text, u"see "_s + t + u" "_s);
}

// An anchor is the button's point in the window; without a value there is no button to place the
// popover at.
struct PlacementCase {
    const char *name;
    QSizeF window;
    std::optional<QPointF> anchor;
    rules::PopoverPlacement expected;
};

// The expected numbers are left, distance from the window's bottom edge, width and height. The
// second is not a top position: 900 - 800 + 10 = 110, and an anchor higher up at 200 gives 710.
class PopoverPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(PopoverPlacement, Places)
{
    EXPECT_EQ(rules::quickActionPlacement(GetParam().window, GetParam().anchor), GetParam().expected);
}

// The left edge is the anchor's x less 10, kept 16 from the window's sides: 300 gives 290, while
// 1100 would give 1090 and is held at 1200 - 460 - 16 = 724. The width is 460 unless the window is
// too narrow, as in 420 - 2 * 16 = 388. The height is 430, and 300 when the anchor at 200 leaves
// little room above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopoverPlacement,
    testing::Values(PlacementCase{"wide", {1200, 900}, QPointF(300, 800), {290, 110, 460, 430}},
                    PlacementCase{"medium", {700, 900}, QPointF(100, 800), {90, 110, 460, 430}},
                    PlacementCase{"narrow", {420, 900}, QPointF(100, 800), {16, 110, 388, 430}},
                    PlacementCase{"lowAnchorHeight", {1200, 900}, QPointF(300, 200), {290, 710, 460, 300}},
                    PlacementCase{"clampedRight", {1200, 900}, QPointF(1100, 800), {724, 110, 460, 430}},
                    PlacementCase{"noButton", {1200, 900}, std::nullopt, {120, 130, 460, 430}}),
    [](const auto &c) { return std::string(c.param.name); });

} // namespace
