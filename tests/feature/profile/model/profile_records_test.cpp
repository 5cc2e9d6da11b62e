// The credit balance in every form the reply takes, the display rules of the profile screens and
// the support contacts with their fallbacks.
#include "feature/profile/model/contact_links.h"
#include "feature/profile/model/profile_credit_balance.h"
#include "feature/profile/model/profile_display.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;

namespace {

// One row of the table: a reply as text and the totals it must give. The name only labels failure
// messages, because the suite names its instances by index.
struct BalanceCase {
    const char *name;
    const char *payload;
    ProfileCreditBalance expected; // balance, reserved, available
};

class Balance : public ::testing::TestWithParam<BalanceCase> {};

// Passes the whole reply to fromPayload, which has to find the credit keys itself, either inside
// "data" or at the root.
TEST_P(Balance, ReadsEveryForm)
{
    const BalanceCase &c = GetParam();
    // Text that does not parse ends up as an empty object here, so a slip in a payload would read
    // as zeros, just like the "empty" row, instead of reporting a parse error.
    const QJsonObject payload = QJsonDocument::fromJson(QByteArray(c.payload)).object();
    const ProfileCreditBalance b = ProfileCreditBalance::fromPayload(payload);
    // The fields are compared one by one, so a failure tells which of the totals is off.
    EXPECT_EQ(b.balanceCredits, c.expected.balanceCredits) << c.name;
    EXPECT_EQ(b.reservedCredits, c.expected.reservedCredits) << c.name;
    EXPECT_EQ(b.availableCredits, c.expected.availableCredits) << c.name;
}

// A missing available amount is balance minus reserved, never below zero: 120 - 20 gives 100, 10 -
// 30 gives 0. A given amount wins, so 7 stays although 50 - 5 is 45, and an explicit null counts
// as 0 instead of being derived. Text is trimmed and read as a whole number, so "1.5" gives 0,
// while the real 12.9 truncates to 12. A value beyond qint64 stops at its maximum. If "data" is
// missing or no object, the root is read. Instances are named by index because the row names
// contain spaces, which gtest does not accept.
INSTANTIATE_TEST_SUITE_P(
    Table, Balance,
    ::testing::Values(
        BalanceCase{"derived",
                    R"({"statusCode":200,"data":{"balanceCredits":120,"reservedCredits":20}})",
                    {120, 20, 100}},
        BalanceCase{
            "reserved above balance", R"({"data":{"balanceCredits":10,"reservedCredits":30}})", {10, 30, 0}},
        BalanceCase{"reserved equal to balance",
                    R"({"data":{"balanceCredits":30,"reservedCredits":30}})",
                    {30, 30, 0}},
        BalanceCase{
            "available null", R"({"data":{"balanceCredits":50,"availableCredits":null}})", {50, 0, 0}},
        BalanceCase{"available given",
                    R"({"data":{"balanceCredits":50,"reservedCredits":5,"availableCredits":7}})",
                    {50, 5, 7}},
        BalanceCase{"numbers as text",
                    R"({"data":{"balanceCredits":"250","reservedCredits":" 10 "}})",
                    {250, 10, 240}},
        BalanceCase{
            "reals truncate", R"({"data":{"balanceCredits":12.9,"reservedCredits":0.5}})", {12, 0, 12}},
        BalanceCase{
            "unreadable text", R"({"data":{"balanceCredits":"abc","reservedCredits":"1.5"}})", {0, 0, 0}},
        BalanceCase{"other kinds", R"({"data":{"balanceCredits":true,"reservedCredits":[1]}})", {0, 0, 0}},
        BalanceCase{
            "without data", R"({"statusCode":200,"balanceCredits":40,"reservedCredits":15})", {40, 15, 25}},
        BalanceCase{"data not an object", R"({"data":"x","balanceCredits":3})", {3, 0, 3}},
        BalanceCase{"empty", R"({})", {0, 0, 0}},
        BalanceCase{"huge",
                    R"({"data":{"balanceCredits":1e30}})",
                    {std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::max()}}),
    [](const auto &p) { return std::to_string(p.index); });

// QJsonObject keeps its keys sorted, so the expected text is alphabetical and does not follow the
// order of the struct's fields.
TEST(BalanceJson, WritesTheThreeKeysInOrder)
{
    const ProfileCreditBalance b{120, 20, 100};
    EXPECT_EQ(QJsonDocument(b.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"availableCredits":100,"balanceCredits":120,"reservedCredits":20})"));
    // Reading back what was written must give an equal value, so a new field has to be handled in
    // both directions.
    EXPECT_EQ(ProfileCreditBalance::fromJson(b.toJson()), b);
}

// Builds a user with a fixed id. The optionals let a test tell a value that is absent from one
// that is present but blank, which the display rules treat differently for emails.
core::CurrentUser user(std::optional<QString> name, std::optional<QString> email = std::nullopt,
                       std::optional<QString> picture = std::nullopt)
{
    core::CurrentUser u;
    u.id = u"user-1"_s;
    u.name = std::move(name);
    u.email = std::move(email);
    u.picture = std::move(picture);
    return u;
}

TEST(ProfileDisplayRules, NamesAndEmailsFallBack)
{
    EXPECT_EQ(ProfileDisplay::displayName(std::nullopt), u"Osvara User"_s);
    // A name of spaces counts as no name, so the fallback applies after trimming.
    EXPECT_EQ(ProfileDisplay::displayName(user(u"   "_s)), u"Osvara User"_s);
    EXPECT_EQ(ProfileDisplay::displayName(user(u"  Ada Lovelace "_s)), u"Ada Lovelace"_s);
    // With no full name, the first and last names are joined by one space.
    core::CurrentUser split = user(std::nullopt);
    split.firstname = u"Grace"_s;
    split.lastname = u"Hopper"_s;
    EXPECT_EQ(ProfileDisplay::displayName(split), u"Grace Hopper"_s);

    EXPECT_EQ(ProfileDisplay::emailText(std::nullopt), u"No email"_s);
    EXPECT_EQ(ProfileDisplay::emailText(user(u"A"_s)), u"No email"_s);
    // A present but empty email stays empty; "No email" stands for an absent one only.
    EXPECT_EQ(ProfileDisplay::emailText(user(u"A"_s, u""_s)), u""_s);
    EXPECT_EQ(ProfileDisplay::emailText(user(u"A"_s, u" a@b.co "_s)), u"a@b.co"_s);
    // Unlike emailText, this gives an empty string for a missing email, so the display text cannot
    // be mistaken for an address.
    EXPECT_EQ(ProfileDisplay::trimmedEmail(user(u"A"_s)), u""_s);
}

// An empty "shown" means the address is refused and no picture is loaded from it.
struct PictureCase {
    QString address;
    QString shown;
};

class Pictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, OnlyHttpAddressesWithAHost)
{
    EXPECT_EQ(ProfileDisplay::pictureAddress(user(u"A"_s, std::nullopt, GetParam().address)),
              GetParam().shown)
        << GetParam().address.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pictures,
    ::testing::Values(PictureCase{u" https://cdn.example/a.png "_s, u"https://cdn.example/a.png"_s},
                      PictureCase{u"HTTP://cdn.example/a.png"_s, u"HTTP://cdn.example/a.png"_s},
                      PictureCase{u"file:///etc/passwd"_s, u""_s}, PictureCase{u"qrc:/qt/qml/x.png"_s, u""_s},
                      PictureCase{u"data:image/png;base64,AAAA"_s, u""_s},
                      PictureCase{u"javascript:alert(1)"_s, u""_s}, PictureCase{u"https://"_s, u""_s},
                      PictureCase{u"/relative.png"_s, u""_s}, PictureCase{u"   "_s, u""_s}),
    [](const auto &p) { return std::to_string(p.index); });

TEST(ProfileDisplayRules, AvatarLetterIsOneWholeCharacter)
{
    // Leading spaces are skipped before the letter is taken and put in upper case; a blank name
    // gives "O".
    EXPECT_EQ(ProfileDisplay::avatarLetter(u"  ada"_s), u"A"_s);
    EXPECT_EQ(ProfileDisplay::avatarLetter(u"   "_s), u"O"_s);
    EXPECT_EQ(ProfileDisplay::avatarLetter(u""_s), u"O"_s);
    // A family emoji of seven code points (eleven UTF-16 units) stays whole.
    const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s;
    // Taking the first QChar would return half a surrogate pair, and taking the first code point
    // would return only the man.
    EXPECT_EQ(ProfileDisplay::avatarLetter(family + u" Team"_s), family);
    // A letter with a combining accent, and a flag of two regional indicators.
    EXPECT_EQ(ProfileDisplay::avatarLetter(u"e\u0301mile"_s), u"E\u0301"_s);
    // Each regional indicator takes two UTF-16 units, so this one character is four units long.
    EXPECT_EQ(ProfileDisplay::avatarLetter(u"\U0001F1F3\U0001F1EC Lagos"_s), u"\U0001F1F3\U0001F1EC"_s);
}

TEST(ProfileDisplayRules, CreditsGroupByLocaleAndNeverGoBelowZero)
{
    // The locale is passed in explicitly, so the separators do not depend on the machine that runs
    // the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(ProfileDisplay::creditsText(1250, english), u"1,250"_s);
    EXPECT_EQ(ProfileDisplay::creditsText(-5, english), u"0"_s);
    EXPECT_EQ(ProfileDisplay::creditsText(1234567, QLocale(QLocale::German, QLocale::Germany)),
              u"1.234.567"_s);
}

TEST(ContactLinksSettings, RowsShowTheirValuesAndEmptySettingsFallBack)
{
    // The arguments are email, support page, X and Instagram. They are all strings, so swapping
    // two would still compile; the checks below catch it.
    const ContactLinks links =
        ContactLinks::fromSettings(u"help@example.org"_s, u"https://example.org/help"_s,
                                   u"https://x.com/example"_s, u"https://www.instagram.com/example"_s);
    EXPECT_EQ(links.supportEmail.url.scheme(), u"mailto"_s);
    EXPECT_EQ(links.supportEmail.url.toString(), u"mailto:help@example.org"_s);
    EXPECT_EQ(links.supportEmail.value, u"help@example.org"_s);
    EXPECT_EQ(links.supportPage.value, u"https://example.org/help"_s);
    EXPECT_EQ(links.x.value, u"x.com/example"_s);
    EXPECT_EQ(links.instagram.value, u"www.instagram.com/example"_s);

    // Four ways to be unusable: empty, only spaces, a scheme other than http or https, and text
    // that is no web address. Each falls back by itself to its own default.
    const ContactLinks fallback =
        ContactLinks::fromSettings(u""_s, u"  "_s, u"ftp://x.com/a"_s, u"nonsense"_s);
    EXPECT_EQ(fallback.supportEmail.value, ContactLinks::defaultEmail);
    EXPECT_EQ(fallback.supportPage.url, QUrl(ContactLinks::defaultSupportPage));
    EXPECT_EQ(fallback.x.url, QUrl(ContactLinks::defaultX));
    EXPECT_EQ(fallback.instagram.url, QUrl(ContactLinks::defaultInstagram));
    // An address that would smuggle a query into the mail link falls back as well.
    EXPECT_EQ(ContactLinks::fromSettings(u"a@b.co?cc=x@y.z"_s, {}, {}, {}).supportEmail.value,
              ContactLinks::defaultEmail);
    EXPECT_EQ(ContactLinks::shared().supportEmail.url.scheme(), u"mailto"_s);
}

} // namespace
