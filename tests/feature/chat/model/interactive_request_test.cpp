/*
 * Pins down how an interactive request, its form and the form's fields are read leniently from
 * JSON and written back. Reading returns a plain value and not a result that can fail, so a wrong
 * type leads to a default or a dropped entry. Whether the request can be used at all is decided
 * afterwards by isSupported(), which a table of small documents covers. The writing checks compare
 * compact text, so key order and the leaving out of absent parts count too.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/interactive_request_data.h"

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

TEST(InteractiveRequest, EmptyObjectReadsAllDefaults)
{
    const auto r = InteractiveRequestData::fromJson(osvara::core::JsonObject());
    EXPECT_EQ(r.version, 0);
    EXPECT_TRUE(r.requestId.isEmpty() && r.catalogId.isEmpty() && r.status.isEmpty() &&
                r.fallbackText.isEmpty());
    EXPECT_TRUE(r.form.title.isEmpty());
    EXPECT_FALSE(r.form.body.has_value());
    EXPECT_TRUE(r.form.fields.isEmpty());
    EXPECT_EQ(r.form.submitLabel, u"Continue"_s);
    EXPECT_TRUE(r.form.allowDecline);
    EXPECT_TRUE(r.a2uiMessages.isEmpty());
    EXPECT_FALSE(r.response.has_value());
    // Reading an empty object succeeds, yet its version 0, blank ids and empty message list do not
    // make a supported request.
    EXPECT_FALSE(r.isSupported());
    // The form's body and the response have no value here and are left out of the output, while
    // empty texts and lists are written.
    EXPECT_EQ(compact(r.toJson()),
              uR"({"version":0,"requestId":"","catalogId":"","status":"","form":{"title":"","fields":[],)"
              uR"("submitLabel":"Continue","allowDecline":true},"a2uiMessages":[],"fallbackText":""})"_s);
}

struct SupportCase {
    const char *name;
    const char *json;
    bool supported;
};

class SupportRule : public ::testing::TestWithParam<SupportCase> {};

// The parameter is read through fromJson first, so the trimming and dropping done there shape what
// isSupported() sees.
TEST_P(SupportRule, NeedsVersionCatalogIdAndThreeMessages)
{
    EXPECT_EQ(InteractiveRequestData::fromJson(obj(GetParam().json)).isSupported(), GetParam().supported)
        << GetParam().name;
}

// Holds one key and value pair without commas around it. Adjacent literals are joined by the
// compiler, so each row using it supplies the comma on both sides.
#define OK_CATALOG R"("catalogId":"osvara://interactive-input/v1")"
// Version must come out as the integer 1: the text " 1 " is accepted, the real 1.0 is not. The
// catalog id is trimmed but compared with its case, and a request id of spaces counts as missing.
// Exactly three messages are needed, counted after entries that are not objects are dropped:
// [{},"x",{},{}] has four entries but leaves three, so it passes, while four objects fail.
INSTANTIATE_TEST_SUITE_P(
    Table, SupportRule,
    ::testing::Values(
        SupportCase{"all four",
                    R"({"version":1,)" OK_CATALOG R"(,"requestId":"r","a2uiMessages":[{},{},{}]})", true},
        SupportCase{"version as text",
                    R"({"version":" 1 ",)" OK_CATALOG R"(,"requestId":"r","a2uiMessages":[{},{},{}]})", true},
        SupportCase{"three objects and a text",
                    R"({"version":1,)" OK_CATALOG R"(,"requestId":"r","a2uiMessages":[{},"x",{},{}]})", true},
        SupportCase{"version real",
                    R"({"version":1.0,)" OK_CATALOG R"(,"requestId":"r","a2uiMessages":[{},{},{}]})", false},
        SupportCase{"version 2",
                    R"({"version":2,)" OK_CATALOG R"(,"requestId":"r","a2uiMessages":[{},{},{}]})", false},
        SupportCase{"four messages",
                    R"({"version":1,)" OK_CATALOG R"(,"requestId":"r","a2uiMessages":[{},{},{},{}]})", false},
        SupportCase{"two messages",
                    R"({"version":1,)" OK_CATALOG R"(,"requestId":"r","a2uiMessages":[{},{}]})", false},
        SupportCase{"blank request id",
                    R"({"version":1,)" OK_CATALOG R"(,"requestId":"  ","a2uiMessages":[{},{},{}]})", false},
        SupportCase{"catalog case",
                    R"({"version":1,"catalogId":"OSVARA://interactive-input/v1","requestId":"r",)"
                    R"("a2uiMessages":[{},{},{}]})",
                    false},
        SupportCase{"catalog padded (trimmed)",
                    R"({"version":1,"catalogId":" osvara://interactive-input/v1 ","requestId":"r",)"
                    R"("a2uiMessages":[{},{},{}]})",
                    true}));
#undef OK_CATALOG

TEST(InteractiveRequest, ReadsStatusFallbackAndResponse)
{
    // Status is trimmed and lowercased, so "  PenDing " becomes "pending", while the fallback text
    // keeps its spaces because it is not normalised.
    const auto r = InteractiveRequestData::fromJson(obj(R"({"status":"  PenDing ","fallbackText":"  keep  ",
        "response":{"values":{"a":1}},"form":"x","a2uiMessages":"y"})"));
    EXPECT_EQ(r.status, u"pending"_s);
    EXPECT_EQ(r.fallbackText, u"  keep  "_s);
    ASSERT_TRUE(r.response.has_value());
    EXPECT_TRUE(r.response->value(u"values"_s).isMap());
    // A text where the form object belongs gives the default form and does not spoil the rest of
    // the request.
    EXPECT_EQ(r.form, InteractiveFormData{});
    EXPECT_TRUE(r.toJson().contains(u"response"_s));
}

TEST(InteractiveRequest, FormDefaultsAndDecline)
{
    // A body or submit label made only of spaces counts as not given: the body stays empty and the
    // label falls back to "Continue".
    const auto form = InteractiveFormData::fromJson(obj(R"({"title":" T ","body":"  ","submitLabel":" ",
        "allowDecline":"false","fields":[{"id":"a"},"x",{"id":"b"}]})"));
    EXPECT_EQ(form.title, u"T"_s);
    EXPECT_FALSE(form.body.has_value());
    EXPECT_EQ(form.submitLabel, u"Continue"_s);
    // The text "false" is not a boolean, so the default of true stands; the real false further
    // down does switch it off.
    EXPECT_TRUE(form.allowDecline);
    // The loose "x" is skipped, leaving fields a and b.
    EXPECT_EQ(form.fields.size(), 2);
    EXPECT_FALSE(InteractiveFormData::fromJson(obj(R"({"allowDecline":false})")).allowDecline);
    EXPECT_FALSE(form.toJson().contains(u"body"_s));
    EXPECT_TRUE(InteractiveFormData::fromJson(obj(R"({"body":"b"})")).toJson().contains(u"body"_s));
}

TEST(InteractiveRequest, FieldFileCountsFollowRequired)
{
    const auto required = InteractiveFieldData::fromJson(obj(R"({"type":"attachment","required":true})"));
    // With no counts given, minFiles follows required: 1 here, 0 for the optional field below.
    // maxFiles is 1 in both.
    EXPECT_EQ(required.minFiles, 1);
    EXPECT_EQ(required.maxFiles, 1);
    const auto optional = InteractiveFieldData::fromJson(obj(R"({"type":"attachment","required":"true"})"));
    // Only a JSON boolean sets required; the text "true" leaves it false, which in turn gives
    // minFiles 0.
    EXPECT_FALSE(optional.required);
    EXPECT_EQ(optional.minFiles, 0);
    EXPECT_EQ(optional.maxFiles, 1);
    const auto counted =
        InteractiveFieldData::fromJson(obj(R"({"type":"attachment","minFiles":" 2 ","maxFiles":5.0})"));
    // The padded text " 2 " is read as an integer, but the real 5.0 is not, so maxFiles stays at
    // its default of 1.
    EXPECT_EQ(counted.minFiles, 2);
    EXPECT_EQ(counted.maxFiles, 1);
    EXPECT_EQ(compact(counted.toJson()),
              uR"({"id":"","label":"","type":"attachment","required":false,"minFiles":2,"maxFiles":1})"_s);
}

TEST(InteractiveRequest, FieldReadsAndWritesOptionalParts)
{
    const auto f =
        InteractiveFieldData::fromJson(obj(R"({"id":" q ","label":"L","type":"short_text","helpText":" h ",
        "placeholder":"","options":[{"label":" A ","value":1},"skip"],"defaultValue":"d","min":"3","max":2.5,
        "accept":[" .PDF ",null,3],"capture":"user","minFiles":3})"));
    EXPECT_EQ(f.id, u"q"_s);
    EXPECT_EQ(f.helpText, u"h"_s);
    EXPECT_FALSE(f.placeholder.has_value());
    ASSERT_EQ(f.options.size(), 1);
    EXPECT_EQ(f.options[0], (InteractiveChoiceData{u"A"_s, u"1"_s}));
    // Unlike the file counts, min takes no number from text: "3" leaves it empty, while the
    // numeric 2.5 sets max.
    EXPECT_FALSE(f.min.has_value());
    ASSERT_TRUE(f.max.has_value());
    // Entries of accept are turned into text as they are: padding and case stay, and null and 3
    // become "null" and "3".
    EXPECT_EQ(f.accept, (QStringList{u" .PDF "_s, u"null"_s, u"3"_s}));
    // The input's minFiles of 3 is missing from the output because this field is not of type
    // attachment. The empty placeholder and the unread min are left out as well.
    EXPECT_EQ(
        compact(f.toJson()),
        uR"({"id":"q","label":"L","type":"short_text","required":false,"helpText":"h","options":[{"label":"A","value":"1"}],)"
        uR"("defaultValue":"d","max":2.5,"accept":[" .PDF ","null","3"],"capture":"user"})"_s);
    // Integer and real are kept apart, so 3 is written as 3 and 3.0 as 3.0.
    const auto ints = InteractiveFieldData::fromJson(obj(R"({"type":"number","min":3,"max":3.0})"));
    EXPECT_EQ(compact(ints.toJson()),
              uR"({"id":"","label":"","type":"number","required":false,"min":3,"max":3.0})"_s);
    EXPECT_FALSE(InteractiveFieldData{}.toJson().contains(u"options"_s));
}

TEST(InteractiveRequest, RoundTripsThroughItsOwnJson)
{
    const auto r = InteractiveRequestData::fromJson(
        obj(R"({"version":1,"requestId":"r","catalogId":"c","status":"pending",
        "form":{"title":"T","body":"B","submitLabel":"Send","allowDecline":false,
                "fields":[{"id":"a","label":"A","type":"multi_choice","required":true,"options":[{"label":"x","value":"y"}]}]},
        "a2uiMessages":[{"k":1}],"fallbackText":"f","response":{"values":{}}})"));
    // Compares whole values, so a member that is written but not read back, or the reverse, shows
    // up here.
    EXPECT_EQ(InteractiveRequestData::fromJson(r.toJson()), r);
}
