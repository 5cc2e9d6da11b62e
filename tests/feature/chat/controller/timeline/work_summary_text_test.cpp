// The work summary's clocks, durations, tool labels, step texts, section titles and icons, and
// the assistant bubble's derived texts.
#include "../../runtime/row_builder.h"
#include "feature/chat/controller/timeline/assistant_bubble_text.h"
#include "feature/chat/controller/timeline/work_summary_text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

using test::Row;

// These cases have no name field, so gtest numbers them by position; inserting one in the middle
// renumbers those after it.
struct ElapsedCase {
    qint64 ms;
    const char *text;
};

class ElapsedDuration : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ElapsedDuration, WholeSecondsThenMinutesThenHours)
{
    EXPECT_EQ(formatElapsedDuration(GetParam().ms), QString::fromUtf8(GetParam().text));
}

// Milliseconds are cut off, not rounded, and the result is never below one second, even for a
// negative span. From an hour on the seconds disappear: 7,385,000 ms is 2 h, 3 min and 5 s and
// reads "2h 3m".
INSTANTIATE_TEST_SUITE_P(Cases, ElapsedDuration,
                         ::testing::Values(ElapsedCase{0, "1s"}, ElapsedCase{400, "1s"},
                                           ElapsedCase{-5000, "1s"}, ElapsedCase{59'999, "59s"},
                                           ElapsedCase{61'000, "1m 1s"}, ElapsedCase{3'599'000, "59m 59s"},
                                           ElapsedCase{3'600'000, "1h 0m"}, ElapsedCase{3'659'000, "1h 0m"},
                                           ElapsedCase{7'385'000, "2h 3m"}));

// Times are millisecond offsets from a fixed base; nullopt stands for a time that is not known.
struct WorkCase {
    std::optional<qint64> startMs;
    std::optional<qint64> endMs;
    const char *text;
};

class WorkDuration : public ::testing::TestWithParam<WorkCase> {};

TEST_P(WorkDuration, MinutesAndSecondsWithoutHours)
{
    // The return type is spelled out because the two returns, nullopt and a ChatDateTime, would
    // otherwise deduce different types.
    auto at = [](std::optional<qint64> ms) -> std::optional<ChatDateTime> {
        if (!ms)
            return std::nullopt;
        // The base is already in microseconds, so only the offset is multiplied by 1000.
        return ChatDateTime{1'760'000'000'000'000 + *ms * 1000, true};
    };
    EXPECT_EQ(formatWorkDuration(at(GetParam().startMs), at(GetParam().endMs)),
              QString::fromUtf8(GetParam().text));
}

// Minutes run past 59 here, so 75 minutes reads "75m 0s", where the elapsed clock would switch to
// hours. A span under one second, an end before its start, or a missing end or start gives "a
// moment".
INSTANTIATE_TEST_SUITE_P(Cases, WorkDuration,
                         ::testing::Values(WorkCase{0, 0, "a moment"}, WorkCase{0, 999, "a moment"},
                                           WorkCase{0, 1000, "1s"}, WorkCase{0, 59'900, "59s"},
                                           WorkCase{0, 61'000, "1m 1s"}, WorkCase{0, 75 * 60'000, "75m 0s"},
                                           WorkCase{0, 3'600'000, "60m 0s"}, WorkCase{5000, 1000, "a moment"},
                                           WorkCase{std::nullopt, 1000, "a moment"},
                                           WorkCase{0, std::nullopt, "a moment"}));

TEST(WorkHeader, NamesTheStateAndTheClockCatchesUp)
{
    EXPECT_EQ(workHeaderText(true, formatElapsedDuration(3000)), u"Working for 3s"_s);
    EXPECT_EQ(workHeaderText(false, u"12s"_s), u"Worked for 12s"_s);
    // The next clock value is the later of the shown time plus 1000 ms and the wall clock: 11,000
    // beats 10,200 here, and 14,500 beats 11,000 below. The display therefore moves forward by at
    // least a second on each tick.
    EXPECT_EQ(nextElapsedClock(10'000, 10'200), 11'000); // an early tick still moves a second
    EXPECT_EQ(nextElapsedClock(10'000, 14'500), 14'500); // a late tick catches up with the wall clock
}

struct ToolDurationCase {
    qint64 ms;
    const char *text;
};

class ToolDuration : public ::testing::TestWithParam<ToolDurationCase> {};

TEST_P(ToolDuration, MillisecondsThenOneDecimalThenWholeSeconds)
{
    EXPECT_EQ(formatToolDuration(GetParam().ms), QString::fromUtf8(GetParam().text));
}

// Below 1000 the value stays in milliseconds, and below 10,000 it gets one decimal. The unit is
// chosen before rounding, so 9960 reads "10.0s" while 10,000 reads "10s". Whole seconds are
// rounded to the nearest, so 12,600 gives 13, unlike the clocks above, which round down.
INSTANTIATE_TEST_SUITE_P(Cases, ToolDuration,
                         ::testing::Values(ToolDurationCase{0, "0ms"}, ToolDurationCase{350, "350ms"},
                                           ToolDurationCase{999, "999ms"}, ToolDurationCase{1000, "1.0s"},
                                           ToolDurationCase{1500, "1.5s"}, ToolDurationCase{9960, "10.0s"},
                                           ToolDurationCase{10'000, "10s"}, ToolDurationCase{12'400, "12s"},
                                           ToolDurationCase{12'600, "13s"}));

struct ActivityCase {
    const char *name;
    QString text;
    QString active;
    QString completed;
};

class ActivityTexts : public ::testing::TestWithParam<ActivityCase> {};

TEST_P(ActivityTexts, RunningAndFinishedForms)
{
    // The kind stays the same for all cases, so only the text decides both forms.
    const ChatMessage row = Row(u"t"_s).kind(u"activity.tool.completed"_s).text(GetParam().text);
    EXPECT_EQ(activeActivityText(row), GetParam().active);
    EXPECT_EQ(completedActivityText(row), GetParam().completed);
}

// The running form collapses white space, replaces closing punctuation with one ellipsis and keeps
// the writer's capitals. The finished form also drops a leading "Finished" and puts the next verb
// in the past: "Finished reading config.yaml." becomes "Read config.yaml". Shell calls, runtime
// names and blank text are replaced by a general phrase, so raw commands are not displayed.
// Punctuation alone leaves no finished text, only a running one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityTexts,
    ::testing::Values(
        ActivityCase{"finishedReading", u"Finished reading config.yaml."_s,
                     u"Finished reading config.yaml\u2026"_s, u"Read config.yaml"_s},
        ActivityCase{"finishedVerbOnly", u"finished  Searching!"_s, u"finished Searching\u2026"_s,
                     u"Searched"_s},
        ActivityCase{"finishedInspecting", u"FINISHED inspecting the logs ..."_s,
                     u"FINISHED inspecting the logs\u2026"_s, u"Inspected the logs"_s},
        ActivityCase{"shellCommand", u"bash -lc 'make test'"_s, u"Running a project task\u2026"_s,
                     u"Ran a project task"_s},
        ActivityCase{"shCommand", u"sh -lc ls"_s, u"Running a project task\u2026"_s, u"Ran a project task"_s},
        ActivityCase{"runtimeName", u"Using RUNTIME-abc-12 now"_s, u"Running a project task\u2026"_s,
                     u"Ran a project task"_s},
        ActivityCase{"msbExec", u"msb   exec build"_s, u"Running a project task\u2026"_s,
                     u"Ran a project task"_s},
        ActivityCase{"emptyText", u"   "_s, u"Running a project task\u2026"_s, u"Ran a project task"_s},
        ActivityCase{"onlyPunctuation", u"?!"_s, u"Working on the project\u2026"_s, QString()},
        ActivityCase{"collapsesWhiteSpace", u"Listing\n  files\u2026"_s, u"Listing files\u2026"_s,
                     u"Listing files"_s},
        ActivityCase{"notAPrefixWord", u"Unfinished reading"_s, u"Unfinished reading\u2026"_s,
                     u"Unfinished reading"_s}),
    [](const ::testing::TestParamInfo<ActivityCase> &p) { return p.param.name; });

// The texts are given one per row, in the order the rows appear in the section.
struct SummaryCase {
    const char *name;
    QStringList texts;
    QString summary;
    ActivityIcon icon;
};

class SectionSummary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SectionSummary, CategoriesInTableOrderAndTheirIcon)
{
    QList<ChatMessage> rows;
    for (const QString &text : GetParam().texts)
        rows.append(Row(u"t"_s).kind(u"tool"_s).text(text));
    const QString summary = completedSectionSummary(rows);
    EXPECT_EQ(summary, GetParam().summary);
    // The icon is derived from the summary sentence, not from the rows, so rewording a summary can
    // change its icon.
    EXPECT_EQ(completedSectionIcon(summary), GetParam().icon);
}

// Categories appear in a fixed order whatever the order of the rows: in the first case the search
// comes first but is listed last. At most three are named, then "and more" is added, and the icon
// follows the first one named. Whole words are needed, so neither "Thread" nor "Readme" counts as
// reading; with no match, or no rows, the general sentence is used.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionSummary,
    ::testing::Values(
        SummaryCase{"threeCategories",
                    {u"Searched the repo"_s, u"Read main.cpp"_s, u"Edited README"_s},
                    u"Edited files, read files, searched"_s,
                    ActivityIcon::pencil},
        SummaryCase{"moreThanThree",
                    {u"Ran tests"_s, u"grep TODO"_s, u"open file"_s, u"write notes"_s},
                    u"Edited files, read files, searched, and more"_s,
                    ActivityIcon::pencil},
        SummaryCase{"onlyCommands",
                    {u"Ran a project task"_s, u"exec make"_s},
                    u"Ran commands"_s,
                    ActivityIcon::command},
        SummaryCase{"readOnly", {u"Reading config.yaml"_s}, u"Read files"_s, ActivityIcon::book},
        SummaryCase{"searchOnly", {u"Found 3 matches"_s}, u"Searched"_s, ActivityIcon::magnifier},
        SummaryCase{"checks", {u"Linting sources"_s}, u"Ran checks"_s, ActivityIcon::checkCircle},
        SummaryCase{"lists", {u"Listed 12 entries"_s}, u"Listed files"_s, ActivityIcon::folder},
        SummaryCase{"browse", {u"Web lookup"_s}, u"Browsed online"_s, ActivityIcon::globe},
        SummaryCase{"wholeWordsOnly",
                    {u"Thread overview"_s, u"Readme"_s},
                    u"Completed tool activity"_s,
                    ActivityIcon::command},
        SummaryCase{"nothing", {}, u"Completed tool activity"_s, ActivityIcon::command}),
    [](const ::testing::TestParamInfo<SummaryCase> &p) { return p.param.name; });

TEST(SectionSummary, ReadsToolNamesToo)
{
    // The text holds no word that names a category, so the summary must come from the toolName
    // field, whose capital letter does not matter.
    ChatMessage row = Row(u"t"_s).kind(u"tool"_s).text(u"config.yaml"_s);
    row.toolName = u"Open"_s;
    EXPECT_EQ(completedSectionSummary({row}), u"Read files"_s);
    // Here the name comes from metadata and there is no text. The dot separates words, so
    // "web.search" counts as both searching and browsing.
    const ChatMessage named = Row(u"t"_s).kind(u"tool"_s).meta(u"toolName"_s, u"web.search"_s);
    EXPECT_EQ(completedSectionSummary({named}), u"Searched, browsed online"_s);
}

struct IconCase {
    const char *name;
    QString iconName;
    QString text;
    ActivityIcon icon;
};

class StepIcon : public ::testing::TestWithParam<IconCase> {};

TEST_P(StepIcon, NamedIconElseTheWords)
{
    Row r(u"t"_s);
    r.kind(u"tool"_s).text(GetParam().text);
    // A null iconName leaves the metadata key out altogether, which is how the later cases reach
    // the choice by words.
    if (!GetParam().iconName.isNull())
        r.meta(u"activityIcon"_s, GetParam().iconName);
    EXPECT_EQ(activityIconOf(r), GetParam().icon);
}

// A known icon name is trimmed and wins over the words: "test" gives command although the text
// says "read". The name is case-sensitive, so "Build" is not recognised and "Reading a.txt"
// decides. Editing gives the document icon for a single step, while a section summary about edits
// gets the pencil.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepIcon,
    ::testing::Values(IconCase{"build", u"build"_s, u"x"_s, ActivityIcon::hammer},
                      IconCase{"check", u" check "_s, u"x"_s, ActivityIcon::checkCircle},
                      IconCase{"test", u"test"_s, u"read"_s, ActivityIcon::command},
                      IconCase{"search", u"search"_s, u"x"_s, ActivityIcon::magnifier},
                      IconCase{"folder", u"folder"_s, u"x"_s, ActivityIcon::folder},
                      IconCase{"document", u"document"_s, u"x"_s, ActivityIcon::document},
                      IconCase{"publish", u"publish"_s, u"x"_s, ActivityIcon::uploadCircle},
                      IconCase{"send", u"send"_s, u"x"_s, ActivityIcon::paperPlane},
                      IconCase{"command", u"command"_s, u"read"_s, ActivityIcon::command},
                      IconCase{"namedIsExact", u"Build"_s, u"Reading a.txt"_s, ActivityIcon::book},
                      IconCase{"openFile", QString(), u"Open file a.txt"_s, ActivityIcon::book},
                      IconCase{"grep", QString(), u"grep -r foo"_s, ActivityIcon::magnifier},
                      IconCase{"edit", QString(), u"Editing main.cpp"_s, ActivityIcon::document},
                      IconCase{"list", QString(), u"Listing"_s, ActivityIcon::folder},
                      IconCase{"browser", QString(), u"Browser session"_s, ActivityIcon::globe},
                      IconCase{"other", QString(), u"make"_s, ActivityIcon::command}),
    [](const ::testing::TestParamInfo<IconCase> &p) { return p.param.name; });

struct NoteCase {
    const char *name;
    QString text;
    bool collapsible;
    QString collapsed;
};

class SummaryNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(SummaryNote, CollapsesToTheFirstLineAndCutsLongLines)
{
    // Folding and cutting are checked on the same text, so the two limits can't drift apart: a
    // note that does not fold must come back whole.
    EXPECT_EQ(shouldCollapseSummary(GetParam().text), GetParam().collapsible);
    EXPECT_EQ(truncateNoteText(GetParam().text), GetParam().collapsed);
}

// The limit of 120 excludes the dots, so a cut line is 123 characters long. Blanks at the end of
// the first line are removed before the dots. A long first line with more below it is shortened
// for both reasons but gets the dots only once.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryNote,
    ::testing::Values(NoteCase{"oneLineOf120", QString(120, u'a'), false, QString(120, u'a')},
                      NoteCase{"oneLineOf121", QString(121, u'a'), true, QString(120, u'a') + u"..."_s},
                      NoteCase{"twoLines", u"First line  \nSecond line"_s, true, u"First line..."_s},
                      NoteCase{"longFirstLine", QString(130, u'b') + u"\nmore"_s, true,
                               QString(120, u'b') + u"..."_s},
                      NoteCase{"short", u"Short"_s, false, u"Short"_s}),
    [](const ::testing::TestParamInfo<NoteCase> &p) { return p.param.name; });

TEST(ThinkingTitle, CollapsesWhiteSpaceOrSaysThinking)
{
    EXPECT_EQ(thinkingTitle(u"  Let me\n\n  check   this "_s), u"Let me check this"_s);
    // White space alone collapses to nothing, so the fallback title is used.
    EXPECT_EQ(thinkingTitle(u" \n "_s), u"Thinking"_s);
}

TEST(ToolNotice, StripsTheDurationAndLabelsIt)
{
    // The duration is both at the end of the text and in durationMs; it is taken off the text so
    // that it is not shown twice.
    const ChatMessage done = Row(u"t"_s)
                                 .type(MessageType::notify)
                                 .text(u"Read  config.yaml 1.2s"_s)
                                 .meta(u"eventType"_s, u"tool.read.completed"_s)
                                 .meta(u"durationMs"_s, 1200);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(toolNoticeRow(done), (ToolNoticeRow{u"Read config.yaml"_s, u"1.2s"_s, false, false}));

    const ChatMessage empty =
        Row(u"t"_s).type(MessageType::notify).meta(u"eventType"_s, u"tool.run.started"_s);
    // A started tool without text gets a placeholder, no duration and both flags set.
    EXPECT_EQ(toolNoticeRow(empty), (ToolNoticeRow{u"Working..."_s, std::nullopt, true, true}));

    // The duration may also arrive as text with blanks around it. Having one turns both flags off,
    // even though the event type still says started.
    const ChatMessage startedWithDuration = Row(u"t"_s)
                                                .type(MessageType::notify)
                                                .text(u"Ran build"_s)
                                                .meta(u"eventType"_s, u"tool.run.started"_s)
                                                .meta(u"durationMs"_s, u" 350 "_s);
    EXPECT_EQ(toolNoticeRow(startedWithDuration), (ToolNoticeRow{u"Ran build"_s, u"350ms"_s, false, false}));

    ChatMessage streaming = startedWithDuration;
    // Streaming brings the shimmer back although the row has a duration.
    streaming.isStreaming = true;
    EXPECT_TRUE(toolNoticeRow(streaming).shimmer);

    // Not a tool event: the text keeps its ending.
    const ChatMessage plain = Row(u"t"_s).type(MessageType::notify).text(u"Took 2s"_s);
    EXPECT_EQ(toolNoticeRow(plain).text, u"Took 2s"_s);
    // A duration that is not a number is reported as missing, not as 0, which would otherwise be
    // labelled "0ms".
    EXPECT_EQ(parseDurationMs(Row(u"t"_s).meta(u"durationMs"_s, u"soon"_s)), std::nullopt);
}

} // namespace
} // namespace osvara::chat
