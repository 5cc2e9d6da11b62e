// The scheduled-task result line: finding and reading it, its fallbacks, and the run it opens.
#include "feature/chat/model/scheduled_result_data.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// Each case is named after its name field.
template <typename Case> std::string nameOf(const ::testing::TestParamInfo<Case> &info)
{
    // GoogleTest takes only letters, digits and underscores here and wants every name once per
    // suite, so the name fields are single words.
    return info.param.name;
}

// The result's JSON has to follow this prefix on the same line. Other text may stand on the lines
// before and after it.
const QString marker = u"OSVARA_TASK_RESULT_JSON:"_s;

// `status` is what `statusName()` returns, not the word in the JSON. Rows that do not parse leave
// it and `title` empty, as the test stops before reading them.
struct ParseCase {
    const char *name;
    QString text;
    bool parses;
    QString status = {};
    QString title = {};
};

class ScheduledResultParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ScheduledResultParseTest, ReadsTheMarkerLine)
{
    const auto result = parseScheduledResultMessage(GetParam().text);
    // Fatal, so the early return below is reached only by rows that are meant not to parse.
    ASSERT_EQ(result.has_value(), GetParam().parses);
    if (!result)
        return;
    EXPECT_EQ(result->statusName(), GetParam().status);
    EXPECT_EQ(result->title, GetParam().title);
}

// The status is matched in any letter case; an unlisted word or none at all counts as FAILED.
// Without a title the line is called "Scheduled task", and a numeric one is read as text, 42
// giving "42". The rest of the marker's line must be one JSON object: words after it void the
// result, and JSON on the following line is not looked for.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScheduledResultParseTest,
    ::testing::Values(
        ParseCase{"NoMarker", u"{\"status\":\"succeeded\"}"_s, false},
        ParseCase{"Succeeded", marker + u"{\"status\":\"succeeded\",\"title\":\"Digest\"}"_s, true,
                  u"SUCCESS"_s, u"Digest"_s},
        ParseCase{"SucceededAnyCase", marker + u" {\"status\":\"SUCCEEDED\"} "_s, true, u"SUCCESS"_s,
                  u"Scheduled task"_s},
        ParseCase{"Blocked", marker + u"{\"status\":\"Blocked\"}"_s, true, u"BLOCKED"_s, u"Scheduled task"_s},
        ParseCase{"Error", marker + u"{\"status\":\"error\"}"_s, true, u"FAILED"_s, u"Scheduled task"_s},
        ParseCase{"NoStatus", marker + u"{}"_s, true, u"FAILED"_s, u"Scheduled task"_s},
        ParseCase{"TextBeforeAndLinesAfter",
                  u"Run finished\n"_s + marker + u"{\"status\":\"succeeded\",\"title\":\"T\"}\n\nMore text"_s,
                  true, u"SUCCESS"_s, u"T"_s},
        ParseCase{"TextAfterOnTheSameLine", marker + u"{\"status\":\"succeeded\"} and more"_s, false},
        ParseCase{"BrokenJson", marker + u"{\"status\":"_s, false},
        ParseCase{"NotAnObject", marker + u"[1,2]"_s, false},
        ParseCase{"EmptyLine", marker + u"   \n{\"status\":\"succeeded\"}"_s, false},
        ParseCase{"NumberTitleAsText", marker + u"{\"title\":42}"_s, true, u"FAILED"_s, u"42"_s}),
    nameOf<ParseCase>);

TEST(ScheduledResultDataTest, BlockedForInputAsksTheQuestion)
{
    // The blocker kind and the question are padded with spaces in the JSON and must come back
    // trimmed.
    const auto r = parseScheduledResultMessage(
        marker + uR"({"status":"blocked","blockerKind":" input_required ","question":" Which city? ",)"
                 uR"("summary":"## Needs a city","taskId":"task-1","runId":"run-1","title":"Weather"})"_s);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->needsConversationalInput());
    EXPECT_EQ(r->question(), u"Which city?"_s);
    EXPECT_EQ(r->blockerKind(), u"input_required"_s);
    EXPECT_EQ(r->cleanedSummary(), u"Needs a city"_s);

    const auto other =
        parseScheduledResultMessage(marker + uR"({"status":"blocked","blockerKind":"quota"})"_s);
    ASSERT_TRUE(other);
    // Asking for input takes both the blocked status and the kind `input_required`. This result
    // lacks the kind, and the next one lacks the status.
    EXPECT_FALSE(other->needsConversationalInput());
    const auto succeeded =
        parseScheduledResultMessage(marker + uR"({"status":"succeeded","blockerKind":"input_required"})"_s);
    EXPECT_FALSE(succeeded->needsConversationalInput());
}

TEST(ScheduledResultDataTest, SummaryLosesHeadingsAndSpacing)
{
    ScheduledResultData d;
    d.summary = u"## Done"_s;
    EXPECT_EQ(d.cleanedSummary(), u"Done"_s);
    // Hashes go only at the very start of a line, up to six of them, so the one inside a line and
    // the one after two spaces stay. Line breaks and runs of spaces then become single spaces.
    // With seven hashes, six are removed and one is left.
    d.summary = u"# Title\n\n###### Deep   note\nplain #not-heading\n  # indented"_s;
    EXPECT_EQ(d.cleanedSummary(), u"Title Deep note plain #not-heading # indented"_s);
    d.summary = u"####### seven"_s; // more than six stays a run of one
    EXPECT_EQ(d.cleanedSummary(), u"# seven"_s);
}

TEST(ScheduledResultDataTest, ToRunCarriesTheResult)
{
    const auto r = parseScheduledResultMessage(
        marker + uR"({"status":"succeeded","title":"Digest","taskId":"t","runId":"r","resultKind":"report",)"
                 uR"("finishedAt":"2026-12-15T08:00:00Z","reportMarkdown":"# Report"})"_s);
    ASSERT_TRUE(r);
    // Differs from the `finishedAt` in the message, so the checks can tell which of the two a run
    // was given.
    const ChatDateTime now{1'800'000'000'000'000, true};
    const ScheduledTaskRun run = r->toRun(now);
    EXPECT_EQ(run.runId, u"r"_s);
    EXPECT_EQ(run.taskId, u"t"_s);
    EXPECT_EQ(run.taskName, u"Digest"_s);
    EXPECT_EQ(run.state, u"succeeded"_s);
    EXPECT_EQ(run.resultKind, u"report"_s);
    ASSERT_TRUE(run.finishedAt);
    // The finishing time stands in as the scheduled time. Only a result without a readable one
    // takes the time passed in, as the blocked case below shows.
    EXPECT_EQ(run.scheduledFor, *run.finishedAt);
    EXPECT_EQ(run.finishedAt->toIso8601(), u"2026-12-15T08:00:00.000Z"_s);
    // The whole parsed object travels with the run, not just the fields copied above.
    EXPECT_EQ(run.result, r->raw);
    EXPECT_EQ(run.reportMarkdown(), u"# Report"_s);
    EXPECT_FALSE(run.unread);
    EXPECT_FALSE(run.checkpointContinued);
    EXPECT_FALSE(run.error);

    const auto blocked =
        parseScheduledResultMessage(marker + uR"({"status":"blocked","finishedAt":"soon"})"_s);
    ASSERT_TRUE(blocked);
    EXPECT_FALSE(blocked->finishedAt); // unreadable dates give none
    const ScheduledTaskRun atTap = blocked->toRun(now);
    EXPECT_EQ(atTap.state, u"blocked"_s);
    EXPECT_EQ(atTap.scheduledFor, now);
    EXPECT_EQ(parseScheduledResultMessage(marker + u"{\"status\":\"x\"}"_s)->toRun(now).state, u"failed"_s);
}

TEST(ScheduledResultDataTest, ReportSummaryFallsBackToTheError)
{
    ScheduledTaskRun run;
    run.error = u" timed out "_s;
    EXPECT_EQ(run.summary(), u"timed out"_s);
    // The error stays set, so this shows that a summary in the result wins over it and that the
    // error serves only while there is none.
    run.result.insert(u"summary"_s, u"All good"_s);
    EXPECT_EQ(run.summary(), u"All good"_s);
}

} // namespace
} // namespace osvara::chat
