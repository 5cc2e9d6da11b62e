/*
 * Turns replies to a token renewal into RefreshTokenResponse values and checks what is accepted,
 * what is refused and how a value is written back. A table of JSON texts runs through parse() and
 * fromJson(), and then either the tokens or the fixed error text are compared. A separate test
 * takes a value through toJson() to check the order of its keys and the optional status.
 */
#include "core/service/qentAuth/refresh_token_response.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::session::RefreshTokenResponse;

namespace {

// Text that is not valid JSON yields an empty object, so a typo in a case meant to fail would go
// unnoticed.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// One reply and its expected reading. The two token fields are not looked at when ok is false.
struct ReplyCase {
    const char *name;
    const char *json;
    bool ok;
    const char *access;
    const char *refresh;
};

class RefreshReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(RefreshReplyTest, ReadsEachFieldFromTopThenData)
{
    const ReplyCase &c = GetParam();
    const auto r = RefreshTokenResponse::fromJson(parse(c.json));
    // Has to stop the test on a mismatch, because the lines below read either the error or the
    // value.
    ASSERT_EQ(r.hasValue(), c.ok) << c.name;
    if (!c.ok) {
        EXPECT_EQ(r.error(), u"Invalid refresh response: expected access/refresh tokens and expiries"_s);
        return;
    }
    EXPECT_EQ(r->accessToken, QString::fromUtf8(c.access));
    EXPECT_EQ(r->refreshToken, QString::fromUtf8(c.refresh));
}

// Each field is looked up by itself: in the second case " a " on top gives "a" while "r" comes
// from data. Tests are named by index because the case names contain spaces, which GoogleTest does
// not accept.
INSTANTIATE_TEST_SUITE_P(
    Replies, RefreshReplyTest,
    ::testing::Values(
        ReplyCase{
            "all under data",
            R"({"data":{"accessToken":"a","refreshToken":"r","accessTokenExpiresAt":"x","refreshTokenExpiresAt":"y"}})",
            true, "a", "r"},
        ReplyCase{
            "token on top, refresh_token in data",
            R"({"token":" a ","accessTokenExpiresAt":"x","data":{"refresh_token":"r","refresh_token_expires_at":"y"}})",
            true, "a", "r"},
        ReplyCase{
            "blank top value falls to data",
            R"({"accessToken":"  ","data":{"access_token":"b","refreshToken":"r","accessTokenExpiresAt":"x","refreshTokenExpiresAt":"y"}})",
            true, "b", "r"},
        ReplyCase{
            "numeric token as text",
            R"({"accessToken":12,"refreshToken":"r","accessTokenExpiresAt":"x","refreshTokenExpiresAt":"y"})",
            true, "12", "r"},
        ReplyCase{"no access expiry", R"({"accessToken":"a","refreshToken":"r","refreshTokenExpiresAt":"y"})",
                  false, "", ""},
        ReplyCase{"data is a list", R"({"data":[1],"accessToken":"a"})", false, "", ""},
        ReplyCase{"empty", R"({})", false, "", ""}),
    [](const auto &p) { return std::to_string(p.index); });

TEST(RefreshTokenResponseTest, WritesKeysInOrderAndOptionalOnesOnlyWhenPresent)
{
    auto r = RefreshTokenResponse::fromJson(parse(
        R"({"statusCode":200,"accessToken":"a","refreshToken":"r","accessTokenExpiresAt":"x","refreshTokenExpiresAt":"y"})"));
    ASSERT_TRUE(r.hasValue());
    EXPECT_EQ(r->statusCode, 200);
    // Compared as bytes, since comparing parsed objects would not reveal a changed key order.
    EXPECT_EQ(
        r->toJson(),
        QByteArray(
            R"({"statusCode":200,"accessToken":"a","refreshToken":"r","accessTokenExpiresAt":"x","refreshTokenExpiresAt":"y"})"));
    // Works on a copy, whose missing status must drop the key altogether instead of writing null.
    auto noStatus = r.value();
    noStatus.statusCode.reset();
    EXPECT_EQ(
        noStatus.toJson(),
        QByteArray(
            R"({"accessToken":"a","refreshToken":"r","accessTokenExpiresAt":"x","refreshTokenExpiresAt":"y"})"));
}

} // namespace
