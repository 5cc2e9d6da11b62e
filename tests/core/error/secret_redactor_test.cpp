#include "core/error/secret_redactor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::core::SecretRedactor;

namespace {

struct RedactCase {
    const char *name;
    const char *input;
    const char *expected;
};

void PrintTo(const RedactCase &c, std::ostream *os)
{
    *os << c.name;
}

class RedactTest : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactTest, HidesCredentials)
{
    const SecretRedactor redactor({u"https://abc123key@reports.example.com/42"_s, u"abc123key"_s});
    EXPECT_EQ(redactor.redact(QString::fromUtf8(GetParam().input)), QString::fromUtf8(GetParam().expected));
}

const RedactCase redactCases[] = {
    {"bearer", "Authorization: Bearer eyJhbGciOi.x-y_z", "Authorization: Bearer [redacted]"},
    {"jwt_alone", "token eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig_nature here", "token [redacted] here"},
    {"query_token", "GET /socket.io/?token=s3cr3t&x=1", "GET /socket.io/?token=[redacted]&x=1"},
    {"json_password", R"({"password":"hunter22","name":"Ann"})", R"({"password":"[redacted]","name":"Ann"})"},
    {"refresh_token", "refresh_token: abcdef", "refresh_token: [redacted]"},
    {"otp_code", "code=123456 sent", "code=[redacted] sent"},
    {"status_code_kept", "statusCode: 404", "statusCode: 404"},
    {"error_code_kept", "error_code=E42", "error_code=E42"},
    {"known_dsn", "dsn is https://abc123key@reports.example.com/42", "dsn is [redacted]"},
    {"known_key", "key abc123key leaked", "key [redacted] leaked"},
    {"user_info", "https://user:pass@host.example/x", "https://[redacted]@host.example/x"},
    {"plain_text", "Please check your internet connection.", "Please check your internet connection."},
};

INSTANTIATE_TEST_SUITE_P(Cases, RedactTest, ::testing::ValuesIn(redactCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(SecretRedactor, ReplacesValuesUnderSecretKeysInNestedJson)
{
    const SecretRedactor redactor;
    const QJsonObject in{{u"accessToken"_s, u"abc"_s},
                         {u"nested"_s, QJsonObject{{u"Password"_s, 5}, {u"note"_s, u"Bearer xyz"_s}}},
                         {u"list"_s, QJsonArray{u"token=abc"_s, 3}},
                         {u"statusCode"_s, 401}};
    const QJsonObject out = redactor.redact(QJsonValue(in)).toObject();
    EXPECT_EQ(out.value(u"accessToken"_s), u"[redacted]"_s);
    EXPECT_EQ(out.value(u"nested"_s).toObject().value(u"Password"_s), u"[redacted]"_s);
    EXPECT_EQ(out.value(u"nested"_s).toObject().value(u"note"_s), u"Bearer [redacted]"_s);
    EXPECT_EQ(out.value(u"list"_s).toArray().at(0), u"token=[redacted]"_s);
    EXPECT_EQ(out.value(u"list"_s).toArray().at(1), 3);
    EXPECT_EQ(out.value(u"statusCode"_s), 401);
}

} // namespace
