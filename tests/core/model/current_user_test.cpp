/*
 * Checks how a user record is read from JSON, written back and turned into a display name. JSON
 * literals pass through two helpers, the first parsing the text and the second building the
 * record, while parameter tables hold the variants of balances, refused inputs and names. Some odd
 * values fall back to a default or to absent, while others fail the whole read; the cases mark
 * where that line runs.
 */
#include "core/model/current_user.h"
#include "core/model/current_user_response.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace {

// Broken JSON is reported here and yields an empty object, so a typo in a literal is not mistaken
// for a refusal by fromJson.
QJsonObject parse(const char *json)
{
    QJsonParseError e;
    QJsonObject o = QJsonDocument::fromJson(QByteArray(json), &e).object();
    EXPECT_EQ(e.error, QJsonParseError::NoError) << json;
    return o;
}

// For input that must be accepted: a refusal is reported with its error text, and a default record
// lets the caller's checks still run.
CurrentUser read(const char *json)
{
    auto u = CurrentUser::fromJson(parse(json));
    EXPECT_TRUE(u) << (u ? "" : u.error().toStdString());
    return u ? u.value() : CurrentUser{};
}

// Mixes value forms: google_id is a number, the balance's available is text, updatedAt is no date,
// and three amounts have fractions to round.
const char *fullUser = R"({
  "_id": "u1", "phone": "+2348000", "firstname": "Ada", "lastname": "Lovelace", "name": "Ada L",
  "email": "ada@example.com", "picture": "https://cdn.example/p.png", "auth_provider": "google",
  "google_id": 12345, "assistantName": "Osvara", "assistantTone": "warm", "timezone": "Africa/Lagos",
  "onboardingContext": {"k": 1}, "onboardingMemorySeedEnabled": false, "onboardingCompleted": true,
  "productEducation": {"seen": ["a"]}, "monthlyAppSpendUsd": 2.5, "weeklyToolSwitchingHours": -2.5,
  "estimatedMonthlySavingsUsd": 10.4, "estimatedWeeklyHoursSaved": 3,
  "role": "user", "status": "active", "runtimeTarget": "hosted",
  "bvnVerificationStatus": "none", "phoneVerificationStatus": "verified", "emailVerificationStatus": "verified",
  "verificationExpires": "2024-07-10T12:00:00.000Z", "createdAt": "2024-01-02T03:04:05Z",
  "updatedAt": "not a date", "__v": 4,
  "balance": {"_id": "b1", "userId": "u1", "available": "12.75", "locked": 1, "currency": "USD",
              "createdAt": "2024-01-02T03:04:05.000Z", "updatedAt": null, "__v": 0}
})";

TEST(CurrentUser, ReadsEveryField)
{
    const CurrentUser u = read(fullUser);
    EXPECT_EQ(u.id, u"u1"_s);
    EXPECT_EQ(u.firstname, u"Ada"_s);
    EXPECT_EQ(u.lastname, u"Lovelace"_s);
    EXPECT_EQ(u.authProvider, u"google"_s);
    EXPECT_EQ(u.googleId, u"12345"_s); // text form of a number
    EXPECT_EQ(u.onboardingContext, u"{\"k\":1}"_s);
    EXPECT_FALSE(u.onboardingMemorySeedEnabled);
    EXPECT_TRUE(u.onboardingCompleted);
    ASSERT_TRUE(u.productEducation);
    EXPECT_TRUE(u.productEducation->contains(u"seen"_s));
    // Fractions become whole numbers, halves away from zero: 2.5 gives 3, -2.5 gives -3, and 10.4
    // gives 10.
    EXPECT_EQ(u.monthlyAppSpendUsd, 3);
    EXPECT_EQ(u.weeklyToolSwitchingHours, -3);
    EXPECT_EQ(u.estimatedMonthlySavingsUsd, 10);
    EXPECT_EQ(u.verificationExpires, QDateTime(QDate(2024, 7, 10), QTime(12, 0), Qt::UTC));
    EXPECT_EQ(u.updatedAt, std::nullopt); // does not parse
    EXPECT_EQ(u.documentVersion, 4);
    ASSERT_TRUE(u.balance);
    EXPECT_DOUBLE_EQ(u.balance->available, 12.75);
    EXPECT_DOUBLE_EQ(u.balance->locked, 1);
    EXPECT_EQ(u.balance->currency, u"USD"_s);
    EXPECT_EQ(u.balance->id, u"b1"_s);
}

// Fields are taken from the profile object here, so inner@x beats outer@x. The balance goes the
// other way: the outer 5 is used and the profile's "99" is ignored.
TEST(CurrentUser, ProfileHoldsTheFieldsButATopLevelBalanceWins)
{
    const CurrentUser u = read(R"({"email":"outer@x","balance":{"available":5},
        "profile":{"id":"p1","email":"inner@x","balance":"99"}})");
    EXPECT_EQ(u.id, u"p1"_s);
    EXPECT_EQ(u.email, u"inner@x"_s);
    ASSERT_TRUE(u.balance);
    EXPECT_DOUBLE_EQ(u.balance->available, 5);
}

struct BalanceTextCase {
    const char *json;
    double available;
};

// A balance inside the profile may be a bare amount in place of an object. Text that is no number
// counts as 0, and locked and currency stay at 0 and absent. At the top level the text form is
// refused, as text_balance_top_level below shows.
class ProfileBalanceText : public ::testing::TestWithParam<BalanceTextCase> {};

TEST_P(ProfileBalanceText, ParsesTheTextForm)
{
    const CurrentUser u = read(GetParam().json);
    ASSERT_TRUE(u.balance);
    EXPECT_DOUBLE_EQ(u.balance->available, GetParam().available);
    EXPECT_DOUBLE_EQ(u.balance->locked, 0);
    EXPECT_EQ(u.balance->currency, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileBalanceText,
                         ::testing::Values(BalanceTextCase{R"({"profile":{"balance":"12.5"}})", 12.5},
                                           BalanceTextCase{R"({"profile":{"balance":"abc"}})", 0},
                                           BalanceTextCase{R"({"profile":{"balance":7}})", 7}));

// The split is at the first run of spaces and the rest stays together, so "Mary  Ann Smith" gives
// "Mary" and "Ann Smith". One word leaves no last name; a blank name gives no first name.
TEST(CurrentUser, NameSplitsWhenFirstAndLastAreMissing)
{
    const CurrentUser u = read(R"({"name":"Mary  Ann Smith"})");
    EXPECT_EQ(u.firstname, u"Mary"_s);
    EXPECT_EQ(u.lastname, u"Ann Smith"_s);
    const CurrentUser one = read(R"({"name":"Cher"})");
    EXPECT_EQ(one.firstname, u"Cher"_s);
    EXPECT_EQ(one.lastname, std::nullopt);
    const CurrentUser none = read(R"({"name":"   "})");
    EXPECT_EQ(none.firstname, std::nullopt);
}

// Text, null or a number does not count as a bool and gives the field's fallback: true for the
// memory seed flag, false for completion. So the text "false" still reads as true.
TEST(CurrentUser, BoolFallbacks)
{
    for (const char *json :
         {R"({})", R"({"onboardingMemorySeedEnabled":null})", R"({"onboardingMemorySeedEnabled":"false"})"})
        EXPECT_TRUE(read(json).onboardingMemorySeedEnabled) << json;
    EXPECT_FALSE(read(R"({"onboardingCompleted":"true"})").onboardingCompleted);
    EXPECT_FALSE(read(R"({"onboardingCompleted":1})").onboardingCompleted);
}

TEST(CurrentUser, ProductEducationThatIsNotAnObjectIsAbsent)
{
    EXPECT_EQ(read(R"({"productEducation":[1]})").productEducation, std::nullopt);
}

struct BadCase {
    const char *name;
    const char *json;
};

void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << c.name;
}

class BadUser : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadUser, FailsToRead)
{
    EXPECT_FALSE(CurrentUser::fromJson(parse(GetParam().json)));
}

// Each literal is valid JSON, so the failure comes from fromJson. A date given as a number is an
// error, whereas unreadable date text, as in fullUser, is merely absent. The last two rows show
// that values nested in balance and profile are checked too.
const BadCase badCases[] = {
    {"numeric_email", R"({"email":5})"},
    {"numeric_id", R"({"_id":5})"},
    {"list_phone", R"({"phone":["1"]})"},
    {"text_number", R"({"monthlyAppSpendUsd":"3"})"},
    {"numeric_date", R"({"createdAt":1700000000})"},
    {"fraction_version", R"({"__v":1.5})"},
    {"text_balance_top_level", R"({"balance":"12"})"},
    {"bad_nested_balance", R"({"balance":{"currency":1}})"},
    {"bool_role", R"({"profile":{"role":true}})"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadUser, ::testing::ValuesIn(badCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(CurrentUser, JsonFormReadsBackToTheSameRecord)
{
    for (const char *json : {fullUser, "{}", R"({"profile":{"name":"A B","balance":"3.5"}})"}) {
        const CurrentUser u = read(json);
        const QJsonObject written = u.toJson();
        // Absent fields are written too, so even "{}" gives all 31 keys; the identifier is written
        // as id although fullUser has _id.
        EXPECT_EQ(written.size(), 31);
        EXPECT_TRUE(written.contains(u"id"_s));
        auto back = CurrentUser::fromJson(written);
        ASSERT_TRUE(back) << back.error().toStdString();
        EXPECT_EQ(back.value(), u) << json;
    }
}

TEST(CurrentUser, BalanceJsonHasItsEightKeys)
{
    const QJsonObject b = read(fullUser).balance->toJson();
    // QJsonObject returns its keys sorted, so the expected list must be in that order.
    EXPECT_EQ(b.keys(), (QStringList{u"__v"_s, u"available"_s, u"createdAt"_s, u"currency"_s, u"id"_s,
                                     u"locked"_s, u"updatedAt"_s, u"userId"_s}));
    // It was the text "12.75" in fullUser and is written as a number.
    EXPECT_TRUE(b.value(u"available"_s).isDouble());
}

struct NameCase {
    const char *json;
    const char *fullName;
};

// The trimmed name comes first, then the non-blank first and last names joined by a space, then
// the fixed fallback. A blank name with " Smith " as last name gives "Smith", with no leading
// space.
class FullName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FullName, PicksTheDisplayName)
{
    EXPECT_EQ(read(GetParam().json).fullName(), QString::fromUtf8(GetParam().fullName));
}

INSTANTIATE_TEST_SUITE_P(Cases, FullName,
                         ::testing::Values(NameCase{R"({"name":"  Ada Lovelace "})", "Ada Lovelace"},
                                           NameCase{R"({"name":"  ","lastname":" Smith "})", "Smith"},
                                           NameCase{R"({"firstname":"Ada","lastname":"L"})", "Ada L"},
                                           NameCase{R"({"name":"","firstname":" ","lastname":""})",
                                                    "Osvara User"},
                                           NameCase{R"({})", "Osvara User"}));

TEST(CurrentUserResponse, RoundTripsTheEnvelope)
{
    auto r = CurrentUserResponse::fromJson(
        parse(R"({"statusCode":200,"message":"ok","data":{"_id":"u1"},"error":{"c":1}})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statusCode, 200);
    ASSERT_TRUE(r->data);
    EXPECT_EQ(r->data->id, u"u1"_s);
    auto back = CurrentUserResponse::fromJson(r->toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value(), r.value());
    // Without data the record is absent, yet toJson still writes the key as null. Data of another
    // type, the list below, fails the read.
    auto empty = CurrentUserResponse::fromJson(parse(R"({"statusCode":404})"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->data, std::nullopt);
    EXPECT_TRUE(empty->toJson().value(u"data"_s).isNull());
    EXPECT_FALSE(CurrentUserResponse::fromJson(parse(R"({"statusCode":200,"data":[1]})")));
}

} // namespace
