// Each change reaches the view as one publication of the chat state: a send's row, typing label and
// processing flag together before its request leaves, and each realtime event of the scripts at
// most once, whatever parts of the state it writes.
#include "core/json/json_text.h"
#include "feature/chat/runtime/chat_message_coordinator.h"
#include "runtime_harness.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Wraps a JSON body as the reply a rest call gives. The body has to decode, because the decoded
// result is unwrapped without a check.
RestResult countedReply(const QJsonObject &body)
{
    return RestResult(std::optional<core::ServerResponse>(core::ServerResponse::fromJson(body).value()));
}

// Puts a message coordinator on the runtime harness, with rest calls that answer at once. The send
// stub notes what the state shows when the request leaves, which lets the tests tell publications
// made before the request from those that follow the reply.
class SendPublications : public ::testing::Test {
protected:
    SendPublications()
    {
        harness.open(u"c1"_s);
        harness.state = harness.state.copyWith([] {
            ChatState::Changes c;
            c.conversationId = std::optional<QString>(u"c1"_s);
            return c;
        }());
        ChatMessageCoordinator::Rest rest;
        // Runs inside sendMessage while there is no reply yet, so these values are what the view
        // had been given by then.
        rest.send = [this](const SendMessageRequest &) {
            publishedWhenSent = harness.publishes;
            typingWhenSent = harness.state.isTyping();
            processingWhenSent = harness.state.isAgentProcessing();
            rowsWhenSent = harness.state.getMessages().size();
            // Read when the call is made, so a test can replace sendReply after the fixture is
            // built.
            return core::Future<RestResult>::ready(sendReply);
        };
        rest.resolveApproval = [](const QString &, const std::optional<QString> &, const QString &) {
            return core::Future<RestResult>::ready(countedReply({{u"statusCode"_s, 200}}));
        };
        rest.stop = [](const QString &) {
            return core::Future<RestResult>::ready(countedReply({{u"statusCode"_s, 200}}));
        };
        rest.deleteMessage = [](const QString &) {
            return core::Future<RestResult>::ready(countedReply({{u"statusCode"_s, 200}}));
        };
        // An absent response counts as a failure, just like one that is not a success.
        coordinator = std::make_unique<ChatMessageCoordinator>(
            rest, [](const std::optional<core::ServerResponse> &r) { return !r || !r->isSuccess(); },
            harness.runtime, [] { return qint64(1700000000123); });
    }

    // Declared before the coordinator, which is handed its runtime, so the coordinator is
    // destroyed first.
    chat::test::RuntimeHarness harness;
    std::unique_ptr<ChatMessageCoordinator> coordinator;
    RestResult sendReply = countedReply({{u"statusCode"_s, 201}});
    // Starts at -1 so that a send that never reached its request cannot pass for one with zero
    // publications.
    int publishedWhenSent = -1;
    bool typingWhenSent = false;
    bool processingWhenSent = false;
    qsizetype rowsWhenSent = 0;
};

TEST_F(SendPublications, ASendPublishesItsRowTypingAndProcessingOnceBeforeItsRequest)
{
    // Drops whatever opening the conversation in the fixture has counted.
    harness.publishes = 0;
    const auto result =
        osvara::test::await(coordinator->sendMessage({}, u"hello"_s, u"c1"_s, std::nullopt, {}, {}, u"u1"_s));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(publishedWhenSent, 1);
    EXPECT_TRUE(typingWhenSent);
    EXPECT_TRUE(processingWhenSent);
    EXPECT_EQ(rowsWhenSent, 1);
    // Still one after the reply: a successful send adds no publication of its own.
    EXPECT_EQ(harness.publishes, 1);
}

TEST_F(SendPublications, ARefusedSendPublishesItsFailureOnce)
{
    sendReply = countedReply({{u"statusCode"_s, 402}, {u"message"_s, u"No credits"_s}});
    harness.publishes = 0;
    EXPECT_FALSE(
        osvara::test::await(coordinator->sendMessage({}, u"hello"_s, u"c1"_s, std::nullopt, {}, {}, u"u1"_s))
            .ok);
    EXPECT_EQ(publishedWhenSent, 1);
    // One publication before the request and one for the refusal, which also clears the processing
    // flag: 1 + 1 = 2.
    EXPECT_EQ(harness.publishes, 2);
    EXPECT_FALSE(harness.state.isAgentProcessing());
}

// The parameter is the file name of a fixture script.
class ScriptPublications : public ::testing::TestWithParam<const char *> {};

// Every step of the script (an event, or the clock moving its timers) publishes at most once.
TEST_P(ScriptPublications, EachStepPublishesAtMostOnce)
{
    chat::test::RuntimeHarness harness;
    const core::JsonValue script = chat::test::readFixture(QString::fromUtf8(GetParam()));
    const auto steps = script.toMap().value(u"steps"_s).toArray();
    // An unreadable fixture comes back as an empty value, so the test ends here instead of looping
    // over nothing.
    ASSERT_FALSE(steps.isEmpty());
    int index = 0, published = 0;
    for (const core::JsonValue s : steps) {
        const core::JsonObject step = s.toMap();
        const QString type = step.value(u"data"_s).toMap().value(u"type"_s).toString();
        SCOPED_TRACE(QStringLiteral("step %1 %2 %3")
                         .arg(index)
                         .arg(step.value(u"event"_s).toString(), type)
                         .toStdString());
        // Both counters are added up, so a step that raised each of them once would count 2 and
        // fail.
        const int before = harness.publishes + harness.flagPublishes;
        harness.step(step, index++);
        const int count = harness.publishes + harness.flagPublishes - before;
        EXPECT_LE(count, 1);
        published += count;
    }
    // Without this, a script whose steps publish nothing would meet the limit above and prove
    // nothing.
    EXPECT_GT(published, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptPublications,
    ::testing::Values("timeline_event_created_full_turn.json", "timeline_event_created_approval.json",
                      "timeline_event_created_ask.json", "timeline_event_created_compaction.json",
                      "timeline_event_created_stop.json", "timeline_message_created_background.json",
                      "timeline_runtime_status_failure.json", "timeline_activity_snapshot_live.json"),
    [](const auto &script) {
        // GoogleTest allows no dots in a parameter's name, so the extension is cut:
        // "timeline_event_created_stop.json" becomes "timeline_event_created_stop".
        std::string name = script.param;
        return name.substr(0, name.find('.'));
    });

} // namespace
