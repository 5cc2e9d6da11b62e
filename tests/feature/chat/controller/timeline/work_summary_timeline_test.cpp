// Inside a work group: tool call events merged into their latest state, runs of tool steps as
// sections with their headers, and the rows' one-line texts.
#include "../../runtime/row_builder.h"
#include "feature/chat/controller/timeline/work_summary_timeline.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

using test::idsOf;
using test::Row;

// An omitted call is a null string and leaves the row without any call id; a blank one such as "
// " is still written to the row, so the two cases stay distinguishable in the tests.
Row toolRow(const QString &id, const QString &event, const QString &call = QString())
{
    Row r(id);
    r.kind(u"activity.tool"_s).meta(u"eventType"_s, event).text(u"Reading "_s % id);
    if (!call.isNull())
        r.toolCall(call);
    return r;
}

TEST(ToolLifecycleMerge, KeepsTheLatestEventOfEachCall)
{
    // Started and completed of one call without sequences: the later row remains.
    EXPECT_EQ(idsOf(mergeToolLifecycle({toolRow(u"s"_s, u"tool.read.started"_s, u"c1"_s),
                                        toolRow(u"d"_s, u"tool.read.completed"_s, u"c1"_s)})),
              (QStringList{u"d"_s}));

    // A completed row of sequence 5 before a started row of sequence 3: the completed row
    // remains at its own earlier position and the tool is not active.
    const QList<ChatMessage> outOfOrder = {
        toolRow(u"done"_s, u"tool.read.completed"_s, u"c1"_s).meta(u"activitySequence"_s, 5),
        Row(u"note"_s).type(MessageType::text).phase(u"commentary"_s).text(u"Checking"_s),
        toolRow(u"start"_s, u"tool.read.started"_s, u"c1"_s).meta(u"activitySequence"_s, u" 3 "_s)};
    const QList<ChatMessage> merged = mergeToolLifecycle(outOfOrder);
    EXPECT_EQ(idsOf(merged), (QStringList{u"done"_s, u"note"_s}));
    EXPECT_FALSE(isActiveToolMessage(merged.first()));

    // Phases of one call stay apart; rows without a call id never merge.
    EXPECT_EQ(idsOf(mergeToolLifecycle(
                  {toolRow(u"p1"_s, u"tool.x.started"_s, u"c1"_s).meta(u"activityPhaseId"_s, u"plan"_s),
                   toolRow(u"p2"_s, u"tool.x.started"_s, u"c1"_s).meta(u"activityPhaseId"_s, u"run"_s),
                   toolRow(u"n1"_s, u"tool.y.started"_s), toolRow(u"n2"_s, u"tool.y.completed"_s)})),
              (QStringList{u"p1"_s, u"p2"_s, u"n1"_s, u"n2"_s}));

    // A call's history row carries no phase id: it is the call's row of its one phase, so two
    // completed calls in their live and history forms give two rows; a call of several phases
    // keeps its phaseless row apart.
    const auto completed = [](const QString &id, const QString &call, const QString &phase) {
        // Starts from an ordinary tool row and replaces its kind. An empty phase gives the history
        // form, with neither phase id nor sequence; any other phase gives the live form, which
        // carries both, with sequence 4.
        Row r = toolRow(id, u"tool.execution.completed"_s, call).kind(u"transcript.tool.completed"_s);
        if (!phase.isEmpty())
            r.meta(u"activityPhaseId"_s, phase).meta(u"activitySequence"_s, 4);
        return r;
    };
    // hist1 joins p1, the only phase of c1, and hist2 joins p2 of c2. The live rows remain
    // although the history rows come later in the list, so position alone does not decide which
    // row survives.
    EXPECT_EQ(idsOf(mergeToolLifecycle(
                  {completed(u"live1"_s, u"c1"_s, u"p1"_s), completed(u"live2"_s, u"c2"_s, u"p2"_s),
                   completed(u"hist1"_s, u"c1"_s, {}), completed(u"hist2"_s, u"c2"_s, {})})),
              (QStringList{u"live1"_s, u"live2"_s}));
    // With plan and run both known for c1, nothing tells which of them the phaseless row belongs
    // to, so all three rows stay.
    EXPECT_EQ(
        idsOf(mergeToolLifecycle({completed(u"a"_s, u"c1"_s, u"plan"_s), completed(u"b"_s, u"c1"_s, u"run"_s),
                                  completed(u"h"_s, u"c1"_s, {})})),
        (QStringList{u"a"_s, u"b"_s, u"h"_s}));

    // A negative or unreadable sequence counts as 0.
    EXPECT_EQ(activitySequence(Row(u"x"_s).meta(u"activitySequence"_s, -4)), 0);
    EXPECT_EQ(activitySequence(Row(u"x"_s).meta(u"activitySequence"_s, u"soon"_s)), 0);
    EXPECT_EQ(activitySequence(Row(u"x"_s).meta(u"activitySequence"_s, 7)), 7);
}

TEST(ToolIdentity, CallAndPhaseElseTheRenderKey)
{
    // Call and phase ids are trimmed before they are joined with colons: " c9 " gives call:c9, and
    // with phase " p " it gives call:c9:p. Without the trimming, one call could get two
    // identities.
    EXPECT_EQ(toolIdentity(toolRow(u"a"_s, u"tool.x"_s, u" c9 "_s)), u"call:c9"_s);
    EXPECT_EQ(toolIdentity(toolRow(u"a"_s, u"tool.x"_s, u"c9"_s).meta(u"activityPhaseId"_s, u" p "_s)),
              u"call:c9:p"_s);
    // A call id of blanks alone counts as none, so the identity falls back to the row's own key,
    // here its id "a", without the "call:" prefix.
    EXPECT_EQ(toolIdentity(toolRow(u"a"_s, u"tool.x"_s, u"  "_s)), u"a"_s);
}

// One row with the verdicts expected from both state predicates. The name becomes part of the
// test's name, so it must be unique in the table and hold only letters, digits and underscores.
struct StepCase {
    const char *name;
    ChatMessage row;
    bool failed;
    bool active;
};

class ToolStepState : public ::testing::TestWithParam<StepCase> {};

TEST_P(ToolStepState, FailedAndActive)
{
    // The predicates are asked separately about the same row. The table has rows where both are
    // false, but none where both are true: a failed step no longer counts as active.
    EXPECT_EQ(isFailedToolMessage(GetParam().row), GetParam().failed);
    EXPECT_EQ(isActiveToolMessage(GetParam().row), GetParam().active);
}

// Failure text outranks the event: a "started" row whose text begins with "Could not" is failed
// and inactive. Case and outer blanks do not matter in that text or in the kind, as "COULDN'T" and
// " Activity.Tool.Progress " show. Streaming makes a "work." row active, but not a plain text row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolStepState,
    ::testing::Values(
        StepCase{"started", toolRow(u"a"_s, u"tool.read.started"_s), false, true},
        StepCase{"completed", toolRow(u"a"_s, u"tool.read.completed"_s), false, false},
        StepCase{"failedEvent", toolRow(u"a"_s, u"tool.read.failed"_s), true, false},
        StepCase{"couldNotText", toolRow(u"a"_s, u"tool.read.started"_s).text(u" Could not open"_s), true,
                 false},
        StepCase{"couldntText", Row(u"a"_s).kind(u"tool"_s).text(u"COULDN'T reach it"_s), true, false},
        StepCase{"progressKind", Row(u"a"_s).kind(u" Activity.Tool.Progress "_s).text(u"x"_s), false, true},
        StepCase{"streamingWork", Row(u"a"_s).meta(u"eventType"_s, u"work.step"_s).text(u"x"_s).streaming(),
                 false, true},
        StepCase{"notToolWork", Row(u"a"_s).type(MessageType::text).text(u"x"_s).streaming(), false, false}),
    [](const ::testing::TestParamInfo<StepCase> &p) { return p.param.name; });

// Flattens each entry into one string so that a whole timeline can be compared at once. A section
// is written as its key, its row ids in brackets, then "*" if active and "done" if completed, as
// in k[t1 t2]done.
QStringList describe(const QList<WorkTimelineEntry> &entries)
{
    QStringList out;
    for (const WorkTimelineEntry &e : entries) {
        // A plain row gives its key alone; its active and completed flags are not part of the
        // comparison.
        if (e.kind == WorkTimelineEntry::Kind::row) {
            out.append(e.key);
            continue;
        }
        out.append(e.key % u'[' % idsOf(e.rows).join(u' ') % u']' % (e.active ? u"*"_s : QString()) %
                   (e.completed ? u"done"_s : QString()));
    }
    return out;
}

TEST(WorkTimeline, RunsOfToolStepsBecomeSections)
{
    // The commentary row splits the tool steps into the runs t1 t2 and t3. A section's key is
    // built from the identity of its first row: call:c1 for the first run, and the row id t3 for
    // the second, which has no call id.
    const QList<ChatMessage> rows = {
        toolRow(u"t1"_s, u"tool.read.completed"_s, u"c1"_s),
        toolRow(u"t2"_s, u"tool.grep.completed"_s, u"c2"_s),
        Row(u"note"_s).type(MessageType::text).phase(u"commentary"_s).text(u"Next"_s),
        toolRow(u"t3"_s, u"tool.edit.completed"_s),
    };
    // A running group: the last run shows as active though none of its rows is.
    EXPECT_EQ(describe(buildWorkTimeline(rows, true)),
              (QStringList{u"tool-activity-section-call:c1[t1 t2]"_s, u"note"_s,
                           u"tool-activity-section-t3[t3]*"_s}));
    // In a finished group neither run is active and both are completed. The key also gains the
    // "completed-" prefix, so a section's key changes when its group finishes.
    EXPECT_EQ(describe(buildWorkTimeline(rows, false)),
              (QStringList{u"completed-tool-activity-section-call:c1[t1 t2]done"_s, u"note"_s,
                           u"completed-tool-activity-section-t3[t3]done"_s}));
    // A group without tool steps has rows only.
    EXPECT_EQ(describe(buildWorkTimeline({rows.at(2)}, true)), (QStringList{u"note"_s}));
}

TEST(ToolSectionHeader, LiveHeaderShowsTheLatestActiveTool)
{
    // The section is put together by hand, so the header is tested apart from buildWorkTimeline.
    // Its first row is still active while the later one is completed, which makes "latest row" and
    // "latest active row" give different answers.
    WorkTimelineEntry section;
    section.kind = WorkTimelineEntry::Kind::toolSection;
    section.active = true;
    section.rows = {toolRow(u"a"_s, u"tool.read.started"_s, u"c1"_s).text(u"Reading a.txt"_s),
                    toolRow(u"b"_s, u"tool.grep.completed"_s, u"c2"_s).text(u"Finished searching logs."_s)};
    ToolSectionHeader header = toolSectionHeader(section);
    EXPECT_TRUE(header.visible);
    EXPECT_FALSE(header.summaryMode);
    // Row a wins although b comes after it, because b is completed. An unfinished step's text gets
    // an ellipsis at its end.
    EXPECT_EQ(header.title, u"Reading a.txt\u2026"_s);
    EXPECT_EQ(header.icon, ActivityIcon::book);
    EXPECT_EQ(header.headerToolIdentity, u"call:c1"_s);
    // The row shown in the header is left out of the body, so the same step does not appear twice.
    EXPECT_EQ(idsOf(header.bodyRows), (QStringList{u"b"_s}));

    // No active tool: the latest tool row, in its finished form.
    section.rows[0] = toolRow(u"a"_s, u"tool.read.completed"_s, u"c1"_s).text(u"Read a.txt"_s);
    // The section keeps its active flag, but now neither row is active, so the last row b gives
    // title, icon and identity. Its text "Finished searching logs." is reworded to "Searched
    // logs", without the full stop.
    header = toolSectionHeader(section);
    EXPECT_EQ(header.title, u"Searched logs"_s);
    EXPECT_EQ(header.icon, ActivityIcon::magnifier);
    EXPECT_EQ(header.headerToolIdentity, u"call:c2"_s);
}

TEST(ToolSectionHeader, FinishedSectionIsTitledByWhatItDid)
{
    // The completed flag switches the header to summary mode, where the title covers the whole
    // section and not one row.
    WorkTimelineEntry section;
    section.kind = WorkTimelineEntry::Kind::toolSection;
    section.completed = true;
    section.rows = {toolRow(u"a"_s, u"tool.sh.completed"_s).text(u"bash -lc 'ls'"_s),
                    toolRow(u"b"_s, u"tool.sh.failed"_s).text(u"exec make"_s)};
    const ToolSectionHeader header = toolSectionHeader(section);
    EXPECT_TRUE(header.summaryMode);
    // Both texts, "bash -lc 'ls'" and "exec make", count as commands, so one title stands for the
    // two of them.
    EXPECT_EQ(header.title, u"Ran commands"_s);
    EXPECT_EQ(header.icon, ActivityIcon::command);
    // One failed step is enough to mark the whole section as failed; row a completed normally.
    EXPECT_TRUE(header.failed);
    // A summary title stands for no single row, so the body keeps all rows, unlike the live header
    // above.
    EXPECT_EQ(idsOf(header.bodyRows), (QStringList{u"a"_s, u"b"_s}));

    // With no tool step among its rows there is nothing to title, and the header is hidden
    // although kind and completed are unchanged.
    section.rows = {Row(u"c"_s).type(MessageType::text).text(u"no tools"_s)};
    EXPECT_FALSE(toolSectionHeader(section).visible);
}

TEST(WorkSummaryRowText, WorkTextToolTextOrNothing)
{
    // A "work." row only has its outer blanks cut: "Finished reading a" keeps its wording. The
    // tool row after it, with nearly the same text, is reworded to "Read a".
    EXPECT_EQ(
        workSummaryRowText(Row(u"w"_s).meta(u"eventType"_s, u"work.note"_s).text(u" Finished reading a "_s)),
        u"Finished reading a"_s);
    EXPECT_EQ(workSummaryRowText(toolRow(u"t"_s, u"tool.read.completed"_s).text(u"Finished reading a."_s)),
              u"Read a"_s);
    // A shell wrapper around make is described by what it does, so the raw command line does not
    // reach the reader.
    EXPECT_EQ(workSummaryRowText(toolRow(u"t"_s, u"tool.sh.completed"_s).text(u"zsh -lc make"_s)),
              u"Ran a project task"_s);
    EXPECT_TRUE(workSummaryRowText(toolRow(u"t"_s, u"tool.read.completed"_s).text(u"  "_s)).isEmpty());
    // Only blanks are trimmed; the Markdown asterisks stay in the text.
    EXPECT_EQ(workSummaryRowText(Row(u"c"_s).type(MessageType::text).text(u" **Plan** "_s)), u"**Plan**"_s);
}

// The row's text with its blanks cut at both ends, for commentary and "work." rows alike, and the
// row's own string (no copy) when there is nothing to cut.
struct RowTextCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char *name;
    QString text;
    bool work; // a "work." row rather than commentary
};

class WorkSummaryRowTextEnds : public ::testing::TestWithParam<RowTextCase> {};

TEST_P(WorkSummaryRowTextEnds, GivesTheTrimmedTextAndSharesAnUntrimmedOne)
{
    // The row is built one of two ways, by event type or by message type, and both ways must give
    // the same result as QString::trimmed.
    const RowTextCase &c = GetParam();
    Row r(u"r"_s);
    if (c.work)
        r.meta(u"eventType"_s, u"work.note"_s);
    else
        r.type(MessageType::text);
    r.text(c.text);
    const QString text = workSummaryRowText(r);
    EXPECT_EQ(text, c.text.trimmed());
    // Checks for a null string and not merely an empty one: blanks alone, such as " \n\t ", must
    // come back as null, like a text that was never set.
    EXPECT_EQ(text.isNull(), c.text.trimmed().isEmpty());
    // Equal length means that nothing was cut. QString shares its data between copies, so the
    // result must then point at the same characters as the row's text; constData is used because
    // it does not detach.
    if (!text.isEmpty() && text.size() == c.text.size()) {
        EXPECT_EQ(text.constData(), r.m.content.text.constData()) << "the text was copied";
    }
}

// Plain, InnerBlanksOnly, OneCharacter and WorkPlain have no outer blanks and so reach the pointer
// check. The others lose characters or end up empty; TrailingLineBreak, for example, loses its
// last line break but keeps the inner one.
INSTANTIATE_TEST_SUITE_P(
    Texts, WorkSummaryRowTextEnds,
    ::testing::Values(RowTextCase{"Plain", u"# Plan\n\nRead the file."_s, false},
                      RowTextCase{"TrailingLineBreak", u"First line\nsecond line\n"_s, false},
                      RowTextCase{"LeadingBlanks", u"  \t indented"_s, false},
                      RowTextCase{"BothEnds", u"\n **Plan** \n\n"_s, false},
                      RowTextCase{"InnerBlanksOnly", u"a  b\n\nc"_s, false},
                      RowTextCase{"OnlyBlanks", u" \n\t "_s, false}, RowTextCase{"Empty", QString(), false},
                      RowTextCase{"OneCharacter", u"x"_s, false}, RowTextCase{"WorkPlain", u"Noted"_s, true},
                      RowTextCase{"WorkBothEnds", u" Finished reading a \n"_s, true},
                      RowTextCase{"WorkOnlyBlanks", u"\n"_s, true}),
    [](const ::testing::TestParamInfo<RowTextCase> &param) { return std::string(param.param.name); });

} // namespace
} // namespace osvara::chat
