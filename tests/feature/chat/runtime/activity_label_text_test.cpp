// A live row's text as an activity label: the first line with words, without Markdown markers.
#include "core/json/json_text.h"
#include "feature/chat/runtime/activity_label_text.h"
#include "runtime_harness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;

namespace {

// One Markdown text and the label expected from it. The name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct LabelCase {
    const char *name;
    const char *markdown;
    const char *label;
};

class ActivityLabelText : public ::testing::TestWithParam<LabelCase> {};

// Runs once for each case below; both texts are read as UTF-8 before they are compared.
TEST_P(ActivityLabelText, ShowsTheFirstLineAsPlainText)
{
    EXPECT_EQ(activityLabelText(QString::fromUtf8(GetParam().markdown)), QString::fromUtf8(GetParam().label));
}

// The cases cover three rules. Lines without words, such as blank lines, a fence opener or a rule,
// are passed over: "---\nAfter the rule" gives "After the rule". Markers go but their words stay,
// so a link leaves its text, an image its alternative text, and table cells are joined by one
// space. Characters that mark nothing are kept, as in "2 * 3" or an escaped star. Text that is
// nothing but markup gives an empty label.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivityLabelText,
    ::testing::Values(LabelCase{"Heading", "## Fares to Lyon ##\n\nMore", "Fares to Lyon"},
                      LabelCase{"Emphasis", "Here is what I found about **cheap _fares_**.",
                                "Here is what I found about cheap fares."},
                      LabelCase{"LeadingBlankLines", "\n\n  \nFirst line\nsecond", "First line"},
                      LabelCase{"QuoteAndCode", "> use `fare(km)` here", "use fare(km) here"},
                      LabelCase{"ListAndLink", "- [Timetable](https://example.com/t) and ![map](m.png)",
                                "Timetable and map"},
                      LabelCase{"OrderedTask", "1. [ ] ~~book~~ the train", "book the train"},
                      LabelCase{"FenceSkipped", "```python\ndef fare(km):", "def fare(km):"},
                      LabelCase{"Table", "| Option | Cost |\n| :--- | ---: |", "Option Cost"},
                      LabelCase{"RuleSkipped", "---\nAfter the rule", "After the rule"},
                      LabelCase{"WordsKeepUnderscoresAndStars", "snake_case_name costs 2 * 3",
                                "snake_case_name costs 2 * 3"},
                      LabelCase{"Escapes", "\\*literal\\* \\# sign", "*literal* # sign"},
                      LabelCase{"OnlyMarkup", "```\n\n---", ""}),
    [](const ::testing::TestParamInfo<LabelCase> &p) { return std::string(p.param.name); });

// Checks which label comes back when a stop does not succeed: the one taken from the streaming
// answer, not the work item's earlier text.
TEST(ActivityLabelAfterAFailedStop, ShowsTheStreamingAnswersFirstLineAsPlainText)
{
    osvara::chat::test::RuntimeHarness h;
    h.open(u"c"_s);
    // The started work makes the conversation busy before the activity is restored, so there is
    // something to stop.
    h.runtime.applyWorkLifecycle({.conversationId = u"c"_s,
                                  .workId = u"w1"_s,
                                  .state = u"started"_s,
                                  .phase = u"model"_s,
                                  .message = {}});
    // the live answer of an activity snapshot is the tool source's label
    const QJsonObject row{{u"id"_s, u"answer-1"_s},
                          {u"conversationId"_s, u"c"_s},
                          {u"sender"_s, u"agent"_s},
                          {u"type"_s, u"text"_s},
                          {u"content"_s, QJsonObject{{u"text"_s, u"## Fares\n\nHere is **what** I found"_s}}},
                          {u"isStreaming"_s, true},
                          {u"rowKind"_s, u"activity.assistant.streaming"_s},
                          {u"durability"_s, u"activity"_s},
                          {u"phase"_s, u"final_answer"_s},
                          {u"agentStreamPartId"_s, u"part-1"_s},
                          {u"streamRevision"_s, 1}};
    // The snapshot holds one streaming row whose text begins with "## Fares", and its first line
    // without the marker becomes the label.
    h.runtime.restoreConversationActivity(osvara::core::JsonText::fromQJsonValue(
        QJsonObject{{u"conversation"_s, QJsonObject{{u"id"_s, u"c"_s}}}, {u"activity"_s, QJsonArray{row}}}));
    // While stopping, the stop's own label covers the one from the row.
    h.runtime.beginStopping(u"c"_s);
    ASSERT_EQ(h.state.activityLabel(), u"Stopping\u2026"_s);
    // The false reports that the stop failed, so the work still counts as running and the label
    // beneath must show again.
    h.runtime.finishStopping(u"c"_s, false);
    // the runtime's "Working..." of the work item was replaced by the stop; the tool label shows
    EXPECT_EQ(h.state.activityLabel(), u"Fares"_s);
    EXPECT_TRUE(h.state.isAgentProcessing());
}

} // namespace
