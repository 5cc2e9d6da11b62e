/*
 * Checks how loosely shaped timeline events become ids, sequence numbers, status lines, tool
 * labels with icons and approval details. Most tests build an event with eventOf, pass it to a
 * static function and compare the result, while the status handler is given plain strings and a
 * set of completed conversations. Tool labels run from a table of cases through one parameterized
 * test. The tests share only constant data, so they can run in any order.
 */
#include "feature/chat/runtime/chat_timeline_activity_mapper.h"
#include "feature/chat/runtime/runtime_status_handler.h"
#include "feature/chat/runtime/timeline_payload_decoder.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;

namespace {

// The conversation is fixed to K, which is why the expected ids below contain "-K-". The raw
// payload and the event id stay empty unless a test passes them, so a fallback to either has to be
// asked for.
TimelineEventPayload eventOf(const QString &type, const osvara::core::JsonObject &payload,
                             const osvara::core::JsonObject &raw = {}, const QString &id = {})
{
    TimelineEventPayload e;
    e.id = id;
    e.conversationId = u"K"_s;
    e.type = type;
    e.payload = payload;
    e.rawPayload = raw;
    return e;
}

TEST(TimelinePayloadDecoderTest, CallIdFallsBackPastBlanks)
{
    // Two spaces count as no call id, so the search goes on into the raw payload and finds C9
    // there under a different key.
    const auto e = eventOf(u"tool.x.started"_s, {{u"toolCallId"_s, u"  "_s}}, {{u"callId"_s, u"C9"_s}});
    EXPECT_EQ(TimelinePayloadDecoder::toolCallIdFromEvent(e), u"C9"_s);
    // With no call id under its usual keys, the payload's own id takes that place: K and P1 give
    // tool-K-P1.
    const auto onlyId = eventOf(u"tool.x.started"_s, {{u"id"_s, u"P1"_s}});
    EXPECT_EQ(TimelinePayloadDecoder::toolEventId(onlyId), u"tool-K-P1"_s);
}

TEST(TimelinePayloadDecoderTest, LifecycleAndEventIds)
{
    // The phase and the sequence sit one level down, in the activity object. The lifecycle id
    // takes the phase but leaves out the sequence, so progress events of one phase share it; the
    // event id adds sequence 3 to stay distinct.
    const osvara::core::JsonObject activity{{u"phaseId"_s, u"P"_s}, {u"sequence"_s, 3}};
    const auto e = eventOf(u"tool.x.progress"_s, {{u"toolCallId"_s, u"C"_s}, {u"activity"_s, activity}});
    EXPECT_EQ(TimelinePayloadDecoder::toolLifecycleId(e), u"tool-K-C-P"_s);
    EXPECT_EQ(TimelinePayloadDecoder::toolEventId(e), u"tool-K-C-P-sequence-3"_s);
    // Without a call id both functions return the event's own id bare, with no tool or
    // conversation prefix.
    const auto noCall = eventOf(u"tool.x.started"_s, {}, {}, u"ev1"_s);
    EXPECT_EQ(TimelinePayloadDecoder::toolLifecycleId(noCall), u"ev1"_s);
    EXPECT_EQ(TimelinePayloadDecoder::toolEventId(noCall), u"ev1"_s);
    // With no event id either, only the conversation and the type are left, so two such events of
    // one type in a conversation get the same id.
    EXPECT_EQ(TimelinePayloadDecoder::toolEventId(eventOf(u"tool.x.started"_s, {})),
              u"tool-K-tool.x.started"_s);
}

TEST(TimelinePayloadDecoderTest, Sequences)
{
    const auto seq = [](const osvara::core::JsonValue &v) {
        return TimelinePayloadDecoder::activitySequenceFromEvent(
            eventOf(u"t"_s, {{u"activity"_s, osvara::core::JsonObject{{u"sequence"_s, v}}}}));
    };
    // A negative sequence is rejected both as a number and as text, while the text "7" is read as
    // 7.
    EXPECT_EQ(seq(-1), std::nullopt);
    EXPECT_EQ(seq(u"-1"_s), std::nullopt);
    EXPECT_EQ(seq(u"7"_s), 7);
    // A double is refused even when it is whole, so the stored kind of the number matters and not
    // just its amount.
    EXPECT_EQ(seq(2.0), std::nullopt);
    EXPECT_EQ(seq(osvara::core::JsonValue()), std::nullopt);
}

TEST(TimelinePayloadDecoderTest, NotifyUserTools)
{
    // The upper-case spelling is accepted, but the name alone does not decide: the same payload is
    // refused below under tool.call.completed.
    const osvara::core::JsonObject name{{u"toolName"_s, u"MESSAGE_NOTIFY_USER"_s}};
    EXPECT_TRUE(TimelinePayloadDecoder::isMessageNotifyToolExecutionEvent(
        eventOf(u"tool.execution.completed"_s, name)));
    EXPECT_FALSE(
        TimelinePayloadDecoder::isMessageNotifyToolExecutionEvent(eventOf(u"tool.call.completed"_s, name)));
}

TEST(RuntimeStatusHandlerTest, FilterAndLabels)
{
    const QSet<QString> completed{u"K"_s};
    // This progress status is dropped although no conversation has completed. A started status is
    // dropped only once its conversation is in the completed set, and a failed one passes even
    // then, so a late failure is not hidden.
    EXPECT_TRUE(RuntimeStatusHandler::shouldIgnorePrepareStatus({}, u"K"_s, u"progress"_s, u"other"_s));
    EXPECT_TRUE(RuntimeStatusHandler::shouldIgnorePrepareStatus(completed, u"K"_s, u"started"_s, {}));
    EXPECT_FALSE(RuntimeStatusHandler::shouldIgnorePrepareStatus({}, u"K"_s, u"started"_s, {}));
    EXPECT_FALSE(RuntimeStatusHandler::shouldIgnorePrepareStatus(completed, u"K"_s, u"failed"_s, {}));
    // One stage reads differently by phase: routing_message is "Preparing" when started and
    // "Sending" in progress. A message sent with the status replaces both, trimmed.
    EXPECT_EQ(RuntimeStatusHandler::runtimeStatusLabel({}, u"started"_s, u"routing_message"_s),
              u"Preparing your workspace..."_s);
    EXPECT_EQ(RuntimeStatusHandler::runtimeStatusLabel(u" Hi "_s, u"started"_s, {}), u"Hi"_s);
    EXPECT_EQ(RuntimeStatusHandler::runtimeStatusLabel({}, u"progress"_s, u"routing_message"_s),
              u"Sending your message..."_s);
}

struct ToolLabel {
    // Used in failure output and, rewritten by the generator below, as the test's name, so it must
    // stay unique after that rewriting.
    const char *name;
    QString type;
    osvara::core::JsonObject payload;
    QString label;
    ActivityIcon icon;
};

class ToolActivityTest : public testing::TestWithParam<ToolLabel> {};

TEST_P(ToolActivityTest, LabelAndIcon)
{
    const ToolLabel &c = GetParam();
    const TimelineToolActivity a = ChatTimelineActivityMapper::toolActivity(eventOf(c.type, c.payload));
    EXPECT_EQ(a.label, c.label) << c.name;
    EXPECT_EQ(a.icon, c.icon) << c.name;
}

// Shared by the running and the done case, so only the event type differs between them. The
// mixed-case tool name must still be recognised, and the label must keep only plan.md from a path
// with backslashes.
const osvara::core::JsonObject windowsPath{
    {u"toolName"_s, u"Read_File"_s},
    {u"args"_s, osvara::core::JsonObject{{u"path"_s, u"C:\\work\\plan.md"_s}}}};

// "tools" contains "ls" yet must not be labelled as a listing, so a bare substring match would
// fail here. A userMessage replaces the built label, and the activity's publish icon gives
// uploadCircle although the tool is exec. A failed event keeps the running text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolActivityTest,
    testing::Values(ToolLabel{"read running", u"tool.execution.started"_s, windowsPath,
                              u"Reading plan.md..."_s, ActivityIcon::document},
                    ToolLabel{"read done", u"tool.execution.completed"_s, windowsPath,
                              u"Reading plan.md done."_s, ActivityIcon::document},
                    ToolLabel{"grep pattern",
                              u"tool.execution.started"_s,
                              {{u"toolName"_s, u"grep"_s},
                               {u"args"_s, osvara::core::JsonObject{{u"pattern"_s, u"TODO"_s}}}},
                              u"Searching \"TODO\"..."_s,
                              ActivityIcon::magnifier},
                    ToolLabel{"grep bare",
                              u"tool.execution.started"_s,
                              {{u"toolName"_s, u"grep"_s}},
                              u"Searching files..."_s,
                              ActivityIcon::magnifier},
                    ToolLabel{"preview",
                              u"tool.execution.started"_s,
                              {{u"toolName"_s, u"preview"_s}},
                              u"Reading files..."_s,
                              ActivityIcon::document},
                    ToolLabel{"ls",
                              u"tool.execution.started"_s,
                              {{u"toolName"_s, u"ls"_s}},
                              u"Listing files..."_s,
                              ActivityIcon::folder},
                    ToolLabel{"tools",
                              u"tool.execution.started"_s,
                              {{u"toolName"_s, u"tools"_s}},
                              u"Working..."_s,
                              ActivityIcon::stars},
                    ToolLabel{"message wins, activity icon wins",
                              u"tool.execution.started"_s,
                              {{u"toolName"_s, u"exec"_s},
                               {u"userMessage"_s, u"Deploying"_s},
                               {u"activity"_s, osvara::core::JsonObject{{u"icon"_s, u"publish"_s}}}},
                              u"Deploying"_s,
                              ActivityIcon::uploadCircle},
                    ToolLabel{"failed counts as running",
                              u"tool.execution.failed"_s,
                              {{u"toolName"_s, u"run_command"_s}},
                              u"Running command..."_s,
                              ActivityIcon::command}),
    [](const testing::TestParamInfo<ToolLabel> &param) {
        // GoogleTest takes only letters, digits and underscores in these names, so "read running"
        // becomes "read_running". Names that differ only in punctuation would collide.
        std::string name = param.param.name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ChatTimelineActivityMapperTest, Approvals)
{
    EXPECT_EQ(ChatTimelineActivityMapper::approvalSummaryFromEvent(
                  eventOf(u"approval.requested"_s, {{u"tool"_s, u"exec"_s}})),
              u"I need your approval to use exec."_s);
    EXPECT_EQ(ChatTimelineActivityMapper::approvalSummaryFromEvent(eventOf(u"approval.requested"_s, {})),
              u"I need your approval to continue."_s);
    // With no approval id in the payload, the event's own id stands in.
    EXPECT_EQ(ChatTimelineActivityMapper::approvalIdFromEvent(eventOf(u"a"_s, {}, {}, u"ev"_s)), u"ev"_s);
    // A number is read as milliseconds since the epoch. It needs qint64, being far beyond 32 bits.
    const auto ms = ChatTimelineActivityMapper::approvalExpiresAtFromEvent(
        eventOf(u"a"_s, {{u"expiresAt"_s, qint64(1'700'000'000'000)}}));
    // Stops the test here when there is no value, since the next line dereferences it.
    ASSERT_TRUE(ms);
    EXPECT_EQ(ms->millisecondsSinceEpoch(), 1'700'000'000'000);
    // ISO text is accepted as well; only the presence of a result is checked, not the instant.
    EXPECT_TRUE(ChatTimelineActivityMapper::approvalExpiresAtFromEvent(
        eventOf(u"a"_s, {{u"expiresAt"_s, u"2026-12-15T10:00:00Z"_s}})));
    EXPECT_FALSE(
        ChatTimelineActivityMapper::approvalExpiresAtFromEvent(eventOf(u"a"_s, {{u"expiresAt"_s, u""_s}})));
}

} // namespace
