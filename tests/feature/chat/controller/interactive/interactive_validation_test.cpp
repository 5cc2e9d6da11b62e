// The error of one field, by type, value and context, and what a receipt shows for a request.
#include "feature/chat/controller/interactive_input/interactive_answers.h"
#include "feature/chat/controller/interactive_input/interactive_ask_surface_data.h"
#include "interactive_requests.h"

namespace osvara::chat::test {
namespace {

// A field and its value as JSON, with what the input knows beyond the value. The context holds the
// typed number text, then whether an upload is running, then whether one has failed.
struct ErrorCase {
    const char *name;
    const char *fieldJson;
    const char *valueJson; // "" for absent
    interactive::FieldContext context;
    const char *error; // "" for none
};

// Holds no state; field, value and context all come from the case.
class FieldError : public ::testing::TestWithParam<ErrorCase> {};

// One field can break several rules, but one message is returned. The expected texts therefore
// also fix the order in which the rules are tried.
TEST_P(FieldError, GivesTheFirstRuleThatApplies)
{
    const auto field = InteractiveFieldData::fromJson(jsonOf(GetParam().fieldJson).toMap());
    // An empty string stands for a value that is absent, which is not the same input as the JSON
    // text null used by the number cases.
    const osvara::core::JsonValue value =
        *GetParam().valueJson ? jsonOf(GetParam().valueJson) : osvara::core::JsonValue();
    const auto error = interactive::fieldError(field, value, GetParam().context);
    // No error is turned into an empty string, so it can be compared with the "" in the table.
    EXPECT_EQ(error.value_or(QString()), QString::fromUtf8(GetParam().error));
}

// Nothing typed and no upload in progress or failed, for the cases decided by the field and its
// value alone.
const interactive::FieldContext noContext{};
// An upload of this field is still on its way.
const interactive::FieldContext running{{}, true, false};
// An upload has failed. It is used for an attachment field, where it is an error, and for a text
// field, where it must be ignored.
const interactive::FieldContext failed{{}, false, true};

// The required rule comes first: a required number with the text 12abc asks for an answer, while
// an optional one reports an invalid number. That rule lets three spaces pass, although isAnswered
// treats them as unanswered. Bounds are inclusive, so 10 passes with max 10 and 10.5 doesn't, and
// the message keeps the bound's form, 5 or 1.0. minFiles applies to optional fields too. With a
// running upload the message is to wait, even when the minimum of one file is already met.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldError,
    ::testing::Values(
        ErrorCase{"requiredAbsent", R"({"id":"a","type":"short_text","required":true})", "", noContext,
                  "Add an answer to continue."},
        ErrorCase{"requiredSpacesPass", R"({"id":"a","type":"short_text","required":true})", R"("   ")",
                  noContext, ""},
        ErrorCase{"requiredEmptyText", R"({"id":"a","type":"long_text","required":true})", R"("")", noContext,
                  "Add an answer to continue."},
        ErrorCase{"optionalAbsent", R"({"id":"a","type":"short_text"})", "", noContext, ""},
        ErrorCase{"requiredBooleanNo", R"({"id":"a","type":"boolean","required":true})", "false", noContext,
                  ""},
        ErrorCase{"requiredEmptyMulti", R"({"id":"a","type":"multi_choice","required":true})", "[]",
                  noContext, "Add an answer to continue."},
        ErrorCase{"optionalNumberBadText",
                  R"({"id":"a","type":"number"})",
                  "null",
                  {u"12abc"_qs, false, false},
                  "Enter a valid number."},
        ErrorCase{"requiredNumberBadText",
                  R"({"id":"a","type":"number","required":true})",
                  "null",
                  {u"12abc"_qs, false, false},
                  "Add an answer to continue."},
        ErrorCase{"belowIntegerMin",
                  R"({"id":"a","type":"number","min":5})",
                  "3",
                  {u"3"_qs, false, false},
                  "Enter 5 or more."},
        ErrorCase{"aboveIntegerMax",
                  R"({"id":"a","type":"number","max":10})",
                  "10.5",
                  {u"10.5"_qs, false, false},
                  "Enter 10 or less."},
        ErrorCase{"aboveDecimalMax",
                  R"({"id":"a","type":"number","max":2.5})",
                  "3",
                  {u"3"_qs, false, false},
                  "Enter 2.5 or less."},
        ErrorCase{"belowWholeDecimalMin",
                  R"({"id":"a","type":"number","min":1.0})",
                  "0",
                  {u"0"_qs, false, false},
                  "Enter 1.0 or more."},
        ErrorCase{
            "atBounds", R"({"id":"a","type":"number","min":5,"max":10})", "10", {u"10"_qs, false, false}, ""},
        ErrorCase{"tooFewFiles", R"({"id":"a","type":"attachment","minFiles":2,"maxFiles":3})", R"(["x"])",
                  noContext, "Add at least 2 files to continue."},
        ErrorCase{"oneFileNeededOptional", R"({"id":"a","type":"attachment","minFiles":1})", "[]", noContext,
                  "Add at least 1 file to continue."},
        ErrorCase{"requiredFirst", R"({"id":"a","type":"attachment","required":true,"minFiles":1})", "",
                  noContext, "Add an answer to continue."},
        ErrorCase{"uploadRunning", R"({"id":"a","type":"attachment","minFiles":1})", R"(["x"])", running,
                  "Wait for the upload to finish."},
        ErrorCase{"uploadFailedElsewhere", R"({"id":"a","type":"attachment"})", "[]", failed,
                  "Retry or remove the failed upload."},
        ErrorCase{"textIgnoresUploads", R"({"id":"a","type":"short_text"})", R"("x")", failed, ""},
        ErrorCase{"unknownTypeRequired", R"({"id":"a","type":"rating","required":true})", "", noContext,
                  "Add an answer to continue."}),
    [](const auto &p) { return std::string(p.param.name); });

// The result remembers whether the text was an integer or a decimal, which a plain double would
// lose: 2.0 stays a decimal although its value is whole.
TEST(ParseNumber, KeepsIntegersAndDecimalsApart)
{
    EXPECT_TRUE(interactive::parseNumber(u" 12 "_qs)->isInteger());
    EXPECT_EQ(interactive::parseNumber(u"-3.5"_qs)->toDouble(), -3.5);
    EXPECT_TRUE(interactive::parseNumber(u"2.0"_qs)->isDouble());
    // The whole text must be a number. Taking the leading 12 would store an answer the user didn't
    // type.
    EXPECT_FALSE(interactive::parseNumber(u"12abc"_qs));
    // Qt's own text to double conversion accepts inf, so infinity needs to be refused separately;
    // it isn't a value that JSON can carry.
    EXPECT_FALSE(interactive::parseNumber(u"inf"_qs));
    EXPECT_FALSE(interactive::parseNumber(u""_qs));
}

// Six fields are asked and five are answered. The field never has no value in the response and is
// left out of both the count and the list, while late is false and is kept as No.
TEST(InteractiveAskSurfaceData, ReceiptListsAnswersInFormOrderWithTheirLabels)
{
    const osvara::core::JsonArray fields = jsonOf(R"([
        {"id":"ok","label":"Happy?","type":"boolean","required":true},
        {"id":"late","label":"Late?","type":"boolean"},
        {"id":"never","label":"Skipped","type":"boolean"},
        {"id":"mode","label":"Mode","type":"multi_choice","options":[{"label":"By train","value":"train"},{"label":"By car","value":"car"}]},
        {"id":"docs","label":"Documents","type":"attachment","maxFiles":3},
        {"id":"when","label":"When","type":"date"}])")
                                               .toArray();
    osvara::core::JsonObject r = requestJson(u"r"_qs, fields, {}, u"submitted"_qs);
    // Of the two modes, car has an option and bike doesn't. The receipt shows the option's label
    // for the first and falls back to the raw value for the second, giving "By car, bike".
    r.insert(u"response"_qs, jsonOf(R"({"values":{"ok":true,"late":false,"mode":["car","bike"],
                                      "docs":["a","b","c"],"when":"2026-01-02"}})"));
    const auto d = InteractiveAskSurfaceData::of(InteractiveRequestData::fromJson(r));
    EXPECT_FALSE(d.pending);
    EXPECT_EQ(d.statusText, u"5 answers"_qs);
    EXPECT_TRUE(d.tappable);
    EXPECT_EQ(d.answersTitle, u"5 answers shared"_qs);
    QStringList listed;
    // Each answer is a map with a label and a value, wrapped in a QVariant. Joining the two as
    // label=value lets one comparison check content and order together.
    for (const QVariant &a : d.answers)
        listed << a.toMap().value(u"label"_qs).toString() + u"="_qs + a.toMap().value(u"value"_qs).toString();
    // Attachments appear as a number, since their ids would mean nothing to the reader. The date
    // is passed through as it was stored.
    EXPECT_EQ(listed, (QStringList{u"Happy?=Yes"_qs, u"Late?=No"_qs, u"Mode=By car, bike"_qs,
                                   u"Documents=3 attachments"_qs, u"When=2026-01-02"_qs}));
}

// A settled request and what its receipt shows. An empty response means that the request has no
// response entry at all.
struct ReceiptCase {
    const char *name;
    const char *status;
    const char *response; // "" for none
    const char *statusText;
    bool tappable;
};

// No shared setup; each case differs in status and response over the same three fields.
class Receipt : public ::testing::TestWithParam<ReceiptCase> {};

// Checks the status text together with tappable, because a receipt should open only when there are
// answers to show.
TEST_P(Receipt, StatusAndWhetherItOpens)
{
    osvara::core::JsonObject r =
        requestJson(u"r"_qs, threeFields(), {}, QString::fromLatin1(GetParam().status));
    // The key is left out when the case has no response, so a missing response is tested apart
    // from one whose values are unusable.
    if (*GetParam().response)
        r.insert(u"response"_qs, jsonOf(GetParam().response));
    const auto d = InteractiveAskSurfaceData::of(InteractiveRequestData::fromJson(r));
    EXPECT_EQ(d.statusText, QString::fromUtf8(GetParam().statusText));
    EXPECT_EQ(d.tappable, GetParam().tappable);
}

// For a submitted request the text counts the answers, with the singular for one. Values that
// aren't a map count as none, so such a receipt says "0 answers" and doesn't open. A declined
// request stays closed even if values came with it: the status is decisive there, not the content.
// Superseded is shown as Replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, Receipt,
    ::testing::Values(
        ReceiptCase{"submittedWithoutValues", "submitted", "", "0 answers", false},
        ReceiptCase{"submittedValuesNotAMap", "submitted", R"({"values":[1]})", "0 answers", false},
        ReceiptCase{"oneAnswer", "submitted", R"({"values":{"city":"Oslo"}})", "1 answer", true},
        ReceiptCase{"declinedWithValues", "declined", R"({"values":{"city":"Oslo"}})", "Declined", false},
        ReceiptCase{"superseded", "superseded", "", "Replaced", false}),
    [](const auto &p) { return std::string(p.param.name); });

// A request without an explicit status is pending. Its spoken label joins two texts of the form
// with a full stop, so that they are read as separate sentences.
TEST(InteractiveAskSurfaceData, PendingCardLabel)
{
    const auto d = InteractiveAskSurfaceData::of(request(u"r"_qs, threeFields()));
    EXPECT_TRUE(d.pending);
    EXPECT_EQ(d.accessibleLabel, u"Trip details. A few questions"_qs);
}

} // namespace
} // namespace osvara::chat::test
