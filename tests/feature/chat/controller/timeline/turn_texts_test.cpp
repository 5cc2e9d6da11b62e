// The texts around a turn and the user's messages: the working indicator's hint and verbs, the
// approval sentences and countdown, the user bubble's folding, Markdown, mentions and failure
// notes, and where the actions panel stands.
#include "core/json/json_text.h"
#include "feature/chat/controller/timeline/approval_banner_text.h"
#include "feature/chat/controller/timeline/typing_indicator_text.h"
#include "feature/chat/controller/timeline/user_message_text.h"
#include "feature/chat/controller/timeline_row_views.h"
#include "feature/chat/model/chat_model_keys.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// Each case is named after its name field.
template <typename Case> std::string nameOf(const ::testing::TestParamInfo<Case> &info)
{
    // gtest builds the full test name from this string, so it may hold only letters, digits and
    // underscores and must be unique within its suite.
    return info.param.name;
}

// Shared by the hint and approval suites, which both check one string in against one string out.
struct TextCase {
    const char *name;
    QString input;
    QString expected;
};

std::string caseName(const ::testing::TestParamInfo<TextCase> &info)
{
    return info.param.name;
}

// --- the working indicator's hint

class TypingHintTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TypingHintTest, CleansTheActivityLabel)
{
    // QString compares a null and an empty string as equal, so an expected u""_s passes whichever
    // of the two the function returns for "no hint".
    EXPECT_EQ(normalizedTypingHint(GetParam().input), GetParam().expected);
}

// Generic labels give an empty hint whatever their case, spacing or trailing dots. One final stop
// is kept, while two or more are removed. The limit of 72 characters includes the dots: 73 letters
// become 69 plus "...". In the last case the first 69 characters are 68 letters and a space, and
// the space is dropped before the dots, which leaves 71.
INSTANTIATE_TEST_SUITE_P(
    Labels, TypingHintTest,
    ::testing::Values(TextCase{"Empty", u""_s, u""_s}, TextCase{"Blank", u" \n\t "_s, u""_s},
                      TextCase{"WorkingDots", u"Working..."_s, u""_s},
                      TextCase{"Working", u"working"_s, u""_s}, TextCase{"Thinking", u"THINKING"_s, u""_s},
                      TextCase{"ThinkingDots", u"thinking..."_s, u""_s},
                      TextCase{"OsvaraThinkingAnySpacing", u"  Osvara   IS thinking...  "_s, u""_s},
                      TextCase{"OsvaraResponding", u"Osvara is responding..."_s, u""_s},
                      TextCase{"ApprovalRequired", u"Approval Required"_s, u""_s},
                      TextCase{"SpacesCollapse", u"Searching   the\nweb"_s, u"Searching the web"_s},
                      TextCase{"SingleStopStays", u"Reading the file."_s, u"Reading the file."_s},
                      TextCase{"TwoStopsGo", u"Reading the file.."_s, u"Reading the file"_s},
                      TextCase{"EllipsisGoes", u"Searching the web... "_s, u"Searching the web"_s},
                      TextCase{"OnlyDots", u"...."_s, u""_s},
                      TextCase{"SeventyTwoWhole", QString(72, u'a'), QString(72, u'a')},
                      TextCase{"SeventyThreeCut", QString(73, u'a'), QString(69, u'a') + u"..."_s},
                      TextCase{"CutTrimsBeforeDots", QString(68, u'a') + u" "_s + QString(10, u'b'),
                               QString(68, u'a') + u"..."_s}),
    caseName);

TEST(TypingVerbsTest, SixtyNineVerbsRotatedByTheClock)
{
    const QStringList &verbs = typingVerbs();
    // The size is asserted, not just expected, because at(4) below needs the entry to exist.
    ASSERT_EQ(verbs.size(), 69);
    EXPECT_EQ(verbs.first(), u"Accomplishing"_s);
    EXPECT_EQ(verbs.at(4), u"Brewing"_s);
    EXPECT_EQ(verbs.last(), u"Zigzagging"_s);
    // The start index is the argument modulo the list size: 69,004 % 69 is 4, so the walk begins
    // at "Brewing", goes on with index 5 and ends on index 3, "Architecting". Adding or removing a
    // verb changes the divisor, so the literal 69 has to change here too.
    const QStringList atFour = rotatedVerbSequence(69 * 1000 + 4);
    ASSERT_EQ(atFour.size(), 69);
    EXPECT_EQ(atFour.first(), u"Brewing"_s);
    EXPECT_EQ(atFour.at(1), u"Calculating"_s);
    EXPECT_EQ(atFour.last(), u"Architecting"_s); // the walk wraps after the last verb
    // A remainder of 0 must leave the list in its own order.
    EXPECT_EQ(rotatedVerbSequence(0), verbs);
}

TEST(TypingLabelTest, JoinsVerbAndHint)
{
    EXPECT_EQ(composeTypingLabel(u"Brewing"_s, u"Searching the web"_s), u"Brewing... Searching the web"_s);
    // Without a hint the label ends at the dots, with no trailing space.
    EXPECT_EQ(composeTypingLabel(u"Pondering"_s, QString()), u"Pondering..."_s);
}

// --- the approval banner

class ApprovalSentenceTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ApprovalSentenceTest, SaysWhatIsAsked)
{
    EXPECT_EQ(approvalPrimaryText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Summaries, ApprovalSentenceTest,
    ::testing::Values(
        TextCase{"Empty", u"  "_s, u"I need your approval to continue."_s},
        TextCase{"ApprovalRequiredAnyCase", u"APPROVAL required"_s, u"I need your approval to continue."_s},
        TextCase{"ApprovalNeeded", u" approval needed "_s, u"I need your approval to continue."_s},
        TextCase{"AlreadyAsks", u"  I NEED your approval to send the mail "_s,
                 u"I NEED your approval to send the mail"_s},
        TextCase{"Exec", u"exec: npm test"_s, u"I need your approval to run this command: npm test"_s},
        TextCase{"ExecUpperCase", u"EXEC:ls -la"_s, u"I need your approval to run this command: ls -la"_s},
        TextCase{"ExecBlank", u"exec:    "_s, u"I need your approval to run a command."_s},
        TextCase{"ExecTwoLines", u"exec: cd app\r\n  npm test  "_s,
                 u"I need your approval to run this command: cd app npm test"_s},
        TextCase{"Other", u" Send the report to Sam "_s, u"Approval needed: Send the report to Sam"_s}),
    caseName);

TEST(ApprovalCommandTest, JoinsLinesAndCutsAt140)
{
    // Each line is trimmed and blank lines are dropped before joining, so the empty line between a
    // and b does not produce a second space. The carriage return goes with the trimming.
    EXPECT_EQ(summarizeCommand(u"a\n\n  b \r\nc"_s), u"a b c"_s);
    EXPECT_EQ(summarizeCommand(QString(140, u'x')), QString(140, u'x'));
    // Here the dots come on top of the limit, so a cut command is 143 characters long, unlike the
    // typing hint, whose 72 include them.
    EXPECT_EQ(summarizeCommand(QString(141, u'x')), QString(140, u'x') + u"..."_s);
}

TEST(ApprovalCountdownTest, WholeSecondsClampedTo120)
{
    const qint64 now = 1'760'000'000'000;
    // The deadline is stored in microseconds while now is in milliseconds, hence the factor of
    // 1000 after the offset is added.
    const auto in = [&](qint64 ms) { return ChatDateTime{(now + ms) * 1000, true}; };
    // Seconds are rounded down, so 41,999 ms reads 41. The result is then held between 0 and 120:
    // 300,000 ms shows 120 and a deadline 5 seconds in the past shows 0, not -5.
    EXPECT_EQ(approvalRemainingSeconds(in(42'000), now), 42);
    EXPECT_EQ(approvalRemainingSeconds(in(41'999), now), 41);
    EXPECT_EQ(approvalRemainingSeconds(in(300'000), now), 120);
    EXPECT_EQ(approvalRemainingSeconds(in(120'999), now), 120);
    EXPECT_EQ(approvalRemainingSeconds(in(-5'000), now), 0);
    // Expiry is decided on milliseconds, not on the displayed seconds: with 1 ms left the approval
    // is still open, and it expires exactly at the deadline. The flag in the last check expires it
    // even with a minute left.
    EXPECT_FALSE(approvalExpired(in(1), false, now));
    EXPECT_TRUE(approvalExpired(in(0), false, now));
    EXPECT_TRUE(approvalExpired(in(60'000), true, now));
}

// --- the user bubble

struct CollapseCase {
    const char *name;
    QString text;
    bool collapsible;
};

class UserCollapseTest : public ::testing::TestWithParam<CollapseCase> {};

TEST_P(UserCollapseTest, FoldsLongTexts)
{
    EXPECT_EQ(shouldCollapseUserText(GetParam().text), GetParam().collapsible);
}

// A text folds when it has more than 520 characters or at least ten newlines, and newlines count
// as characters too. 511 letters plus 9 newlines make exactly 520 and stay open; one more letter
// makes 521 and folds. "TenNewlines" has only 11 characters, so it folds by its newlines alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, UserCollapseTest,
    ::testing::Values(CollapseCase{"Short", u"hello"_s, false},
                      CollapseCase{"Exactly520NineNewlines", QString(511, u'a') + QString(9, u'\n'), false},
                      CollapseCase{"OneMore", QString(512, u'a') + QString(9, u'\n'), true},
                      CollapseCase{"TenNewlines", u"a"_s + QString(10, u'\n'), true},
                      CollapseCase{"Exactly520", QString(520, u'a'), false},
                      CollapseCase{"Over520", QString(521, u'a'), true}),
    nameOf<CollapseCase>);

struct MarkdownCase {
    const char *name;
    QString text;
    bool markdown;
};

class UserMarkdownTest : public ::testing::TestWithParam<MarkdownCase> {};

TEST_P(UserMarkdownTest, RecognisesTheFourPatterns)
{
    EXPECT_EQ(containsMarkdown(GetParam().text), GetParam().markdown);
}

// The negative cases protect ordinary writing: a hash needs a space after it to be a heading, a
// bullet indented by four spaces is not a block, underscores inside a name are not emphasis, and
// the web scheme is matched in lower case only. Loosening a pattern shows up here first.
INSTANTIATE_TEST_SUITE_P(
    Texts, UserMarkdownTest,
    ::testing::Values(
        MarkdownCase{"Plain", u"please look at the numbers"_s, false},
        MarkdownCase{"Heading", u"# Plan"_s, true},
        MarkdownCase{"HeadingOnLaterLine", u"intro\n## Plan"_s, true},
        MarkdownCase{"HashWithoutSpace", u"#hashtag here"_s, false},
        MarkdownCase{"Quote", u"> quoted"_s, true}, MarkdownCase{"Bullet", u"notes:\n- one\n- two"_s, true},
        MarkdownCase{"Numbered", u"1) first"_s, true}, MarkdownCase{"Fence", u"```\ncode\n```"_s, true},
        // The block pattern is multi-line: a rule at the end of any line counts.
        MarkdownCase{"RuleMidText", u"above\n---\nbelow"_s, true},
        MarkdownCase{"IndentedFourIsNotBlock", u"x\n    - item"_s, false},
        MarkdownCase{"Link", u"see [docs](https://a.b/c)"_s, true},
        MarkdownCase{"Image", u"![](x.png)"_s, true}, MarkdownCase{"Code", u"run `make`"_s, true},
        MarkdownCase{"Bold", u"a **big** one"_s, true}, MarkdownCase{"Strike", u"~~no~~"_s, true},
        MarkdownCase{"Emphasis", u"an *odd* word"_s, true},
        MarkdownCase{"UnderscoreInName", u"file_name_here"_s, false},
        MarkdownCase{"Table", u"a | b\n--- | ---"_s, true},
        MarkdownCase{"WebLink", u"go to http://example.com now"_s, true},
        MarkdownCase{"CaseSensitiveScheme", u"HTTP://EXAMPLE.COM"_s, false}),
    nameOf<MarkdownCase>);

TEST(MentionAliasTest, NormalisesLettersAndDigitsOnly)
{
    // Aliases are lower-cased and lose separators, so different spellings of one agent compare
    // equal: "Web-Search_2" and "websearch2" give the same key.
    EXPECT_EQ(normalizeMentionAlias(u"Web-Search_2"_s), u"websearch2"_s);
    EXPECT_EQ(normalizeMentionAlias(u"Trip Planner"_s), u"tripplanner"_s);
    // An alias made only of separators has nothing left, so callers must expect an empty key.
    EXPECT_EQ(normalizeMentionAlias(u"--"_s), QString());
    // Only ASCII letters survive, so the accented letter is dropped and not replaced by a plain e.
    EXPECT_EQ(normalizeMentionAlias(u"Café"_s), u"caf"_s);
}

osvara::core::JsonObject metadataFrom(const char *json)
{
    const auto parsed = osvara::core::JsonText::parse(QByteArray(json));
    // ASSERT macros can't be used in a function that returns a value, so bad JSON is recorded as a
    // failure, with the text printed, and the test goes on.
    EXPECT_TRUE(parsed && parsed.value().isMap()) << json;
    // The value is read only if parsing succeeded; otherwise the caller gets an empty object.
    return parsed ? parsed.value().toMap() : osvara::core::JsonObject();
}

TEST(SelectedAgentsTest, ReadsEitherKeyAndSkipsOtherShapes)
{
    // Of the four entries, the number 7 and the entry without any id are skipped, and miniappId
    // stands in where packId is missing, which leaves two in their original order.
    const auto apps = selectedMiniAppsFromMetadata(metadataFrom(
        R"({"selectedMiniapps":[{"packId":"web-search","name":"Web Search"},7,{"name":""},{"miniappId":"trip"}]})"));
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps.at(0).packId, u"web-search"_s);
    EXPECT_EQ(apps.at(1).packId, u"trip"_s);
    EXPECT_EQ(selectedMiniAppsFromMetadata(metadataFrom(R"({"selectedMiniApps":[{"packId":"b"}]})")).size(),
              1);
    // The two spellings of the key are alternatives and are not merged: when both hold a list,
    // "selectedMiniapps" wins and "b" is ignored.
    const auto both = selectedMiniAppsFromMetadata(
        metadataFrom(R"({"selectedMiniapps":[{"packId":"a"}],"selectedMiniApps":[{"packId":"b"}]})"));
    ASSERT_EQ(both.size(), 1);
    EXPECT_EQ(both.first().packId, u"a"_s);
    // A null under the first key counts as absent, so the second key is still consulted.
    EXPECT_EQ(selectedMiniAppsFromMetadata(
                  metadataFrom(R"({"selectedMiniapps":null,"selectedMiniApps":[{"packId":"b"}]})"))
                  .size(),
              1);
    // A lone object or string is not treated as a list of one, so it yields no agents.
    EXPECT_TRUE(
        selectedMiniAppsFromMetadata(metadataFrom(R"({"selectedMiniapps":{"packId":"a"}})")).isEmpty());
    EXPECT_TRUE(selectedMiniAppsFromMetadata(metadataFrom(R"({"selectedMiniapps":"a"})")).isEmpty());
}

struct FailureCase {
    const char *name;
    const char *metadata;
    QStringList notes;
};

class AttachmentFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AttachmentFailureTest, OneNotePerFailedEntry)
{
    EXPECT_EQ(attachmentFailuresFromMetadata(metadataFrom(GetParam().metadata)), GetParam().notes);
}

// The file name is trimmed, and a null one becomes "Attachment"; a missing reason becomes
// processing_failed. In "OnlyFailedInOrder" the ready entry and the bare string "x" give no note,
// while b and c keep their order. The status must be exactly "failed" in lower case.
INSTANTIATE_TEST_SUITE_P(
    Metadata, AttachmentFailureTest,
    ::testing::Values(
        FailureCase{
            "Named",
            R"({"attachmentProcessing":[{"status":"failed","fileName":" report.pdf ","reason":"virus_scan_failed"}]})",
            {u"report.pdf could not be processed (virus_scan_failed)."_s}},
        FailureCase{"Defaults",
                    R"({"attachmentProcessing":[{"status":"failed","fileName":null}]})",
                    {u"Attachment could not be processed (processing_failed)."_s}},
        FailureCase{
            "OnlyFailedInOrder",
            R"({"attachmentProcessing":[{"status":"ready","fileName":"a"},{"status":"failed","fileName":"b"},"x",{"status":"failed","fileName":"c","reason":"too_big"}]})",
            {u"b could not be processed (processing_failed)."_s, u"c could not be processed (too_big)."_s}},
        FailureCase{"StatusIsExact", R"({"attachmentProcessing":[{"status":"FAILED"}]})", {}},
        FailureCase{"NotAList", R"({"attachmentProcessing":{"status":"failed"}})", {}},
        FailureCase{"Absent", R"({})", {}}),
    nameOf<FailureCase>);

TEST(MentionSpansTest, MatchesAgentsByNormalisedIdOrName)
{
    // The first two ids both normalise to "websearch", which makes the order of this list decide
    // between them.
    const QList<SelectedMiniApp> agents{{u"web-search"_s, u"Web Search"_s, {}},
                                        {u"websearch"_s, u"Other"_s, {}},
                                        {u"trip"_s, u"Trip Planner"_s, {}}};
    const auto spans = mentionSpans(u"ask @Web_Search and @tripplanner, not @nobody; @web-search"_s, agents);
    // Text and mentions alternate: three stretches of text and three matched mentions make six
    // spans. The unmatched @nobody opens no span of its own.
    ASSERT_EQ(spans.size(), 6);
    EXPECT_EQ(spans.at(0).text, u"ask "_s);
    EXPECT_FALSE(spans.at(0).agent);
    EXPECT_EQ(spans.at(1).text, u"@Web_Search"_s);
    // Asserted because the next line reads through the agent, which is unset on plain text spans.
    ASSERT_TRUE(spans.at(1).agent);
    EXPECT_EQ(spans.at(1).agent->packId, u"web-search"_s); // the first agent in metadata order wins
    EXPECT_EQ(spans.at(2).text, u" and "_s);
    // "@tripplanner" does not equal the id "trip"; it matches through the name "Trip Planner" once
    // the space is removed.
    EXPECT_EQ(spans.at(3).agent->packId, u"trip"_s);
    EXPECT_EQ(spans.at(4).text, u", not @nobody; "_s); // unmatched stays text, at-sign included
    EXPECT_EQ(spans.at(5).agent->packId, u"web-search"_s);
}

TEST(MentionSpansTest, TheViewKeepsTheTextAsWrittenAndNamesEachMentionedAgent)
{
    ChatMessage row;
    // The id "web search" normalises to "websearch", so @web can match only through the name. The
    // newline ends the mention and begins the next text part. The asterisks and the <b> check that
    // markup is passed on as plain characters.
    row.content.text = u"**Ask** @web\nthen <b>@nobody"_s;
    row.content.metadata = metadataFrom(
        R"({"selectedMiniapps":[{"packId":"web search","name":"Web","logoUrl":"https://x/l.png"}]})");
    const UserMessageView view = UserMessageView::of(row);
    EXPECT_EQ(view.form, UserTextForm::Mentions); // Markdown with an agent is drawn as text with chips
    // A text part carries only the text key, while a mention adds the agent's three fields. The
    // comparison covers keys as well as values, so an extra key on a plain part would fail the
    // test.
    const QVariantList expected{
        QVariantMap{{u"text"_s, u"**Ask** "_s}},
        QVariantMap{{u"text"_s, u"@web"_s},
                    {u"packId"_s, u"web search"_s},
                    {u"name"_s, u"Web"_s},
                    {u"logoUrl"_s, u"https://x/l.png"_s}},
        QVariantMap{{u"text"_s, u"\nthen <b>@nobody"_s}},
    };
    EXPECT_EQ(view.mentionParts, expected);
}

struct ResultStatusCase {
    const char *name;
    const char *status; // the result's "status" as the server wrote it
    ScheduledRunStatus::Value shown;
};

class ScheduledCardStatusTest : public ::testing::TestWithParam<ResultStatusCase> {};

// The card colours a run by how it ended; a status it does not know reads as a failure.
TEST_P(ScheduledCardStatusTest, NamesHowTheRunEnded)
{
    ChatMessage row;
    // The card is read from a message whose text is the marker followed directly by JSON. The
    // status is pasted in unescaped, so a case must not contain quotes or backslashes.
    row.content.text = keys::scheduledResultMarker + uR"({"title":"Nightly","status":")"_s +
                       QString::fromLatin1(GetParam().status) + uR"("})"_s;
    const ScheduledCardView card = ScheduledCardView::of(row);
    // Reading the title back shows that the JSON was understood, so an expected Failed comes from
    // the status and not from an unreadable body.
    EXPECT_EQ(card.title, u"Nightly"_s);
    EXPECT_EQ(card.status, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ScheduledCardStatusTest,
    ::testing::Values(ResultStatusCase{"Succeeded", "succeeded", ScheduledRunStatus::Success},
                      ResultStatusCase{"SucceededAnyCase", "SUCCEEDED", ScheduledRunStatus::Success},
                      ResultStatusCase{"Blocked", "blocked", ScheduledRunStatus::Blocked},
                      ResultStatusCase{"Failed", "failed", ScheduledRunStatus::Failed},
                      ResultStatusCase{"Unknown", "paused", ScheduledRunStatus::Failed},
                      ResultStatusCase{"Empty", "", ScheduledRunStatus::Failed}),
    nameOf<ResultStatusCase>);

struct AlignmentCase {
    const char *name;
    double bubble;
    double available;
    double alignment;
};

class ActionsAlignmentTest : public ::testing::TestWithParam<AlignmentCase> {};

TEST_P(ActionsAlignmentTest, PlacesThePanelFromTheBubbleWidth)
{
    // Compared with a small floating-point tolerance, because a fraction such as 0.9 has no exact
    // binary form.
    EXPECT_DOUBLE_EQ(actionsHorizontalAlignment(GetParam().bubble, GetParam().available),
                     GetParam().alignment);
}

// The results follow 1 - 2 * bubble / available, held between -0.8 and 0.8. A quarter gives 1 -
// 0.5 = 0.5 and a half gives 0, while a full-width bubble would give -1 and is held at -0.8. With
// no available width there is nothing to divide by, and the result is 0.8.
INSTANTIATE_TEST_SUITE_P(
    Widths, ActionsAlignmentTest,
    ::testing::Values(AlignmentCase{"Full", 1000, 1000, -0.8},
                      AlignmentCase{"NinetyPercent", 900, 1000, -0.8}, AlignmentCase{"Half", 500, 1000, 0.0},
                      AlignmentCase{"TenPercent", 100, 1000, 0.8}, AlignmentCase{"Tiny", 5, 1000, 0.8},
                      AlignmentCase{"Quarter", 250, 1000, 0.5}, AlignmentCase{"NoRoom", 100, 0, 0.8}),
    nameOf<AlignmentCase>);

} // namespace
} // namespace osvara::chat
