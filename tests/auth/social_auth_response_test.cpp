/*
 * Checks how a social sign-in reply becomes a SocialAuthResponse and a SocialAuthUser, and how a
 * SocialAuthCredential picks its endpoint and request body. Inline JSON goes through parse() into
 * fromJson(), which accepts several spellings and places for a value; the tests fix which one
 * wins.
 */
#include "auth/auth_network_repository.h"
#include "auth/social_auth_response.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using auth::SocialAuthResponse;
using auth::SocialAuthUser;

namespace {

// Broken JSON gives an empty object here rather than an error, so a typo in a literal shows up as
// absent fields.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(SocialAuthResponseTest, TopLevelUserWinsUnlessEmpty)
{
    auto r = SocialAuthResponse::fromJson(parse(R"({"user":{"id":"top"},"data":{"user":{"id":"nested"}}})"));
    ASSERT_TRUE(r.hasValue());
    EXPECT_EQ(r->user->id, u"top"_s);
    r = SocialAuthResponse::fromJson(parse(R"({"user":{},"data":{"user":{"id":"nested"}}})"));
    EXPECT_EQ(r->user->id, u"nested"_s);
}

TEST(SocialAuthResponseTest, EverythingInsideDataButIsNewUser)
{
    auto r = SocialAuthResponse::fromJson(
        parse(R"({"data":{"user":{"id":"u"},"accessToken":"a","refresh_token":"r","isNewUser":true}})"));
    ASSERT_TRUE(r.hasValue());
    EXPECT_EQ(r->accessToken, u"a"_s);
    EXPECT_EQ(r->refreshToken, u"r"_s);
    // Unlike the user and the tokens, the flag is not looked up inside data; true there leaves it
    // unset.
    EXPECT_FALSE(r->isNewUser.has_value());
}

TEST(SocialAuthResponseTest, TokensFallThroughBlankKeysAndNumbersCountAsText)
{
    auto r = SocialAuthResponse::fromJson(
        parse(R"({"accessToken":" ","access_token":"","token":null,"data":{"accessToken":42}})"));
    EXPECT_EQ(r->accessToken, u"42"_s);
    EXPECT_FALSE(r->user.has_value());
}

TEST(SocialAuthResponseTest, IsNewUserMustBeABoolean)
{
    EXPECT_FALSE(SocialAuthResponse::fromJson(parse(R"({"isNewUser":"yes"})")).hasValue());
    // Null lets the next spelling decide, while the string above fails the whole response.
    EXPECT_EQ(SocialAuthResponse::fromJson(parse(R"({"isNewUser":null,"is_new_user":true})"))->isNewUser,
              true);
}

TEST(SocialAuthUserTest, ReadsIdsFlagsAndWritesTheCachedForm)
{
    SocialAuthUser u = SocialAuthUser::fromJson(parse(R"({"_id":7,"onboardingCompleted":"true"})"));
    EXPECT_EQ(u.id, u"7"_s);
    // Absent from the input, so this is the default; the flag below stays false because the text
    // "true" is not a boolean.
    EXPECT_TRUE(u.onboardingMemorySeedEnabled);
    EXPECT_FALSE(u.onboardingCompleted);
    u = SocialAuthUser::fromJson(
        parse(R"({"id":null,"userId":"x","name":"  Ada   King  Lovelace ","google_id":"g"})"));
    EXPECT_EQ(u.id, u"x"_s);
    const QJsonObject json = u.toJson();
    EXPECT_EQ(json.value(u"firstname"_s).toString(), u"Ada"_s);
    EXPECT_EQ(json.value(u"lastname"_s).toString(), u"King Lovelace"_s);
    EXPECT_EQ(json.value(u"googleId"_s).toString(), u"g"_s);
    EXPECT_FALSE(json.contains(u"picture"_s));

    const QJsonObject blank = SocialAuthUser::fromJson(parse(R"({"name":"  "})")).toJson();
    // A blank name still writes both name keys, as null, while an absent picture writes no key.
    EXPECT_TRUE(blank.contains(u"firstname"_s));
    EXPECT_TRUE(blank.value(u"firstname"_s).isNull());
    EXPECT_TRUE(blank.value(u"lastname"_s).isNull());
}

TEST(SocialAuthCredentialTest, BodyAndPathByProvider)
{
    session::SocialAuthCredential c{u"Apple"_s, u"tok"_s, {}, {}, {}, {}, {}};
    // The provider match is exact: capitalised "Apple" takes the google path.
    EXPECT_EQ(auth::AuthNetworkRepository::authenticatePath(c), u"/auth/google"_s);
    EXPECT_EQ(c.requestBodyText(), QByteArray(R"({"idToken":"tok"})"));
    c.provider = u"google-workspace"_s;
    EXPECT_EQ(auth::AuthNetworkRepository::authenticatePath(c), u"/auth/google"_s);
    c.provider = u"apple"_s;
    c.authorizationCode = u"code"_s;
    c.lastName = u"L"_s;
    EXPECT_EQ(auth::AuthNetworkRepository::authenticatePath(c), u"/auth/apple"_s);
    // Compared as bytes, so key order counts, and it is not the alphabetical order QJsonObject
    // would write. Empty fields are left out; the provider appears only in toJson().
    EXPECT_EQ(c.requestBodyText(),
              QByteArray(R"({"idToken":"tok","authorizationCode":"code","lastName":"L"})"));
    EXPECT_EQ(
        c.toJson(),
        QByteArray(R"({"provider":"apple","idToken":"tok","authorizationCode":"code","lastName":"L"})"));
}

} // namespace
