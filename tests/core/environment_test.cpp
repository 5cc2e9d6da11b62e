#include "core/config/env.h"
#include "core/config/environment.h"

#include <gtest/gtest.h>

using namespace osvara::core;

struct EnvCase {
    const char *mode;
    bool testRunner;
    Environment expected;
};

class EnvironmentDerivation : public ::testing::TestWithParam<EnvCase> {};

TEST_P(EnvironmentDerivation, NamesAndTestRunner)
{
    const auto derived = deriveEnvironment(QString::fromUtf8(GetParam().mode), GetParam().testRunner);
    ASSERT_TRUE(derived.hasValue());
    EXPECT_EQ(derived.value(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(All, EnvironmentDerivation,
                         ::testing::Values(EnvCase{"mock", false, Environment::mock},
                                           EnvCase{"dev", false, Environment::dev},
                                           EnvCase{"prod", false, Environment::prod},
                                           EnvCase{"testing", false, Environment::testing},
                                           EnvCase{"prod", true, Environment::testing},
                                           EnvCase{"nonsense", true, Environment::testing}),
                         [](const ::testing::TestParamInfo<EnvCase> &param) {
                             return std::string(param.param.mode) +
                                    (param.param.testRunner ? "_underTestRunner" : "");
                         });

TEST(Environment, UnknownNameGivesTheFailureText)
{
    const auto derived = deriveEnvironment(QStringLiteral("staging"), false);
    ASSERT_FALSE(derived.hasValue());
    EXPECT_EQ(
        derived.error(),
        QStringLiteral("Invalid runtime environment: 'staging'. Available environments: Environment.mock, "
                       "Environment.dev, Environment.prod, Environment.testing"));
}

TEST(Environment, UnderTheTestRunnerItIsTesting)
{
    ASSERT_TRUE(environment().hasValue());
    EXPECT_EQ(environment().value(), Environment::testing);
}

TEST(Env, OnlyADevelopmentBuildTakesTheEnvironmentsValue)
{
    const QString built = QStringLiteral("https://api.osvara.example");
    const QString fromEnv = QStringLiteral(" http://attacker.example ");
    EXPECT_EQ(Env::overridden(built, fromEnv, false), built);
    EXPECT_EQ(Env::overridden(built, fromEnv, true), QStringLiteral("http://attacker.example"));
    EXPECT_EQ(Env::overridden(built, QStringLiteral("  "), true), built);
}

struct HostCase {
    const char *host;
    bool development;
    const char *refusal; // empty: accepted
};

class HostRefusal : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostRefusal, ReleaseNeedsHttpsAndNoBuildSpeaksPlainHttpOffThisComputer)
{
    const QString host = QString::fromUtf8(GetParam().host);
    const auto refused = Env::hostRefusal(host, GetParam().development);
    const QString expected = QString::fromUtf8(GetParam().refusal);
    if (expected.isEmpty())
        EXPECT_FALSE(refused) << qPrintable(refused.value_or(QString()));
    else
        EXPECT_EQ(refused.value_or(QString()), expected + host);
}

INSTANTIATE_TEST_SUITE_P(
    All, HostRefusal,
    ::testing::Values(
        HostCase{"https://api.osvara.example", false, ""}, HostCase{"https://api.osvara.example", true, ""},
        HostCase{"http://127.0.0.1:48917", true, ""}, HostCase{"http://localhost:48917", true, ""},
        HostCase{"http://[::1]:48917", true, ""},
        HostCase{"http://127.0.0.1:48917", false,
                 "This build of Osvara needs an https service address, not "},
        HostCase{"http://api.osvara.example", false,
                 "This build of Osvara needs an https service address, not "},
        HostCase{"http://api.osvara.example", true,
                 "This build of Osvara refuses a plain http service address off this computer: "},
        HostCase{"http://10.0.0.5:8080", true,
                 "This build of Osvara refuses a plain http service address off this computer: "},
        HostCase{"ftp://api.osvara.example", true,
                 "This build of Osvara has a service address that is not a web address: "},
        HostCase{"api.osvara.example", false,
                 "This build of Osvara has a service address that is not a web address: "}));
