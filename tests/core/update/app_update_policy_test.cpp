/*
 * Checks the parts of the update policy that need no network: comparing versions, reading a policy
 * from JSON and building its signature. Reading is lenient, so missing, null or blank texts fall
 * back to defaults, while flags accept nothing but real JSON booleans. The tests are pure function
 * calls and can run in any order.
 */
#include "core/update/app_update_policy.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara::core;

namespace {

struct VersionCase {
    const char *running;
    const char *latest;
    bool newer;
};

// Prints both versions, so that a failing case names the pair that was compared.
void PrintTo(const VersionCase &c, std::ostream *os)
{
    *os << c.running << " vs " << c.latest;
}

class ShouldUpdateTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ShouldUpdateTest, ComparesDotSeparatedIntegers)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(shouldUpdate(QString::fromUtf8(c.running), QString::fromUtf8(c.latest)), c.newer);
}

// Parts compare as integers, so 1.10 is newer than 1.9.0 because 10 > 9. Missing parts count as 0,
// which makes 1.2 equal to 1.2.0 but older than 1.2.0.1. A part that is not an integer also counts
// as 0: "1.3-beta" reads as 1.0 and is not newer than 1.2, and "x.y" reads as 0.0, older than 0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShouldUpdateTest,
    ::testing::Values(VersionCase{"1.9.0", "1.10", true}, VersionCase{"1.2", "1.2.0", false},
                      VersionCase{"2.0", "1.9.9", false}, VersionCase{"1.2", "1.3-beta", false},
                      VersionCase{"1.2.3", "1.2.3", false}, VersionCase{"1.2.3", "1.2.4", true},
                      VersionCase{"1.2", "1.2.0.1", true}, VersionCase{" 1 . 2 ", "1.3", true},
                      VersionCase{"x.y", "0.1", true}, VersionCase{"", "0", false}));

// Malformed text gives an empty object and no error, so a typo in a test's JSON would show up as
// default values.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(AppUpdatePolicyTest, ReadsFieldsWithDefaults)
{
    const AppUpdatePolicy empty = AppUpdatePolicy::fromJson({});
    EXPECT_FALSE(empty.enabled);
    EXPECT_EQ(empty.latestVersion, QString());
    EXPECT_EQ(empty.title, QStringLiteral("Update available"));
    EXPECT_EQ(empty.message, QStringLiteral("A newer version of the app is available."));
    EXPECT_EQ(empty.storeUrl, std::nullopt);

    // A blank title and a null message are treated like missing ones, the version is trimmed, and
    // the unknown key is ignored.
    const AppUpdatePolicy p = AppUpdatePolicy::fromJson(obj(
        R"({"enabled":true,"latestVersion":" 2.1.0 ","title":"  ","message":null,"storeUrl":"https://x.test/app",
            "updateAvailable":true,"forceUpdateRequired":"true","other":1})"));
    EXPECT_TRUE(p.enabled);
    EXPECT_TRUE(p.updateAvailable);
    EXPECT_FALSE(p.forceUpdateRequired); // the text "true" is not the boolean
    EXPECT_EQ(p.latestVersion, QStringLiteral("2.1.0"));
    EXPECT_EQ(p.title, QStringLiteral("Update available"));
    EXPECT_EQ(p.message, QStringLiteral("A newer version of the app is available."));
    EXPECT_EQ(p.storeUrl, std::optional<QString>(QStringLiteral("https://x.test/app")));
}

TEST(AppUpdatePolicyTest, NumbersReadAsDecimalText)
{
    // A whole number must come out without a fraction, as "2" and not "2.0", or it would differ
    // from the same version sent as text.
    EXPECT_EQ(AppUpdatePolicy::fromJson(obj(R"({"latestVersion":2})")).latestVersion, QStringLiteral("2"));
    EXPECT_EQ(AppUpdatePolicy::fromJson(obj(R"({"latestVersion":1.5})")).latestVersion,
              QStringLiteral("1.5"));
    EXPECT_EQ(policyText(QJsonValue(true)), std::optional<QString>(QStringLiteral("true")));
    // Null gives no text rather than an empty string.
    EXPECT_EQ(policyText(QJsonValue(QJsonValue::Null)), std::nullopt);
}

TEST(AppUpdatePolicyTest, Signature)
{
    AppUpdatePolicy p;
    p.latestVersion = QStringLiteral("1.4.0");
    p.forceUpdateRequired = true;
    // The version comes first and the force flag second, so a change in either gives a different
    // signature.
    EXPECT_EQ(p.signature(), QStringLiteral("1.4.0:true:false"));
}

} // namespace
