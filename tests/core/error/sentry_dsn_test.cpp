#include "core/error/sentry_dsn.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using osvara::core::SentryDsn;

namespace {

struct DsnCase {
    const char *name;
    const char *dsn;
    const char *envelope; // nullptr: rejected
    const char *key;
};

void PrintTo(const DsnCase &c, std::ostream *os)
{
    *os << c.name;
}

class DsnTest : public ::testing::TestWithParam<DsnCase> {};

TEST_P(DsnTest, DerivesTheIngestionAddress)
{
    const DsnCase &c = GetParam();
    auto dsn = SentryDsn::parse(QString::fromUtf8(c.dsn));
    if (!c.envelope) {
        ASSERT_FALSE(dsn);
        EXPECT_FALSE(dsn.error().contains(u"key@"_s)); // the reason never repeats the DSN
        return;
    }
    ASSERT_TRUE(dsn) << dsn.error().toStdString();
    EXPECT_EQ(dsn->envelopeUrl().toString(), QString::fromUtf8(c.envelope));
    EXPECT_EQ(dsn->publicKey(), QString::fromUtf8(c.key));
}

const DsnCase dsnCases[] = {
    {"hosted", "https://0123abcd@o12.ingest.example.io/4567",
     "https://o12.ingest.example.io/api/4567/envelope/", "0123abcd"},
    {"with_secret_and_path", "https://pub:sec@reports.example.com/sub/path/9/",
     "https://reports.example.com/sub/path/api/9/envelope/", "pub"},
    {"with_port", "https://k@reports.example.com:8443/3", "https://reports.example.com:8443/api/3/envelope/",
     "k"},
    {"loopback_http", "http://key@127.0.0.1:48917/42", "http://127.0.0.1:48917/api/42/envelope/", "key"},
    {"localhost_http", "http://key@localhost:5000/1", "http://localhost:5000/api/1/envelope/", "key"},
    {"remote_http", "http://key@reports.example.com/42", nullptr, ""},
    {"no_key", "https://reports.example.com/42", nullptr, ""},
    {"no_project", "https://key@reports.example.com/", nullptr, ""},
    {"empty", "  ", nullptr, ""},
    {"garbage", "not a dsn", nullptr, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, DsnTest, ::testing::ValuesIn(dsnCases),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(SentryDsn, SecretsCoverTheWholeDsnAndItsKeys)
{
    auto dsn = SentryDsn::parse(u"https://pub:sec@reports.example.com/9"_s);
    ASSERT_TRUE(dsn);
    EXPECT_EQ(dsn->secrets(), (QStringList{u"https://pub:sec@reports.example.com/9"_s, u"pub"_s, u"sec"_s}));
}

} // namespace
