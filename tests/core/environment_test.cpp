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
