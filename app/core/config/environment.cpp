/*
 * Maps the configured mode to one of the four environments, or to a failure text listing the valid
 * ones. The same name function serves matching and display, so the two cannot drift apart.
 */
#include "core/config/environment.h"

#include "core/config/env.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace osvara::core {

QString environmentName(Environment env)
{
    switch (env) {
    case Environment::mock:
        return u"mock"_s;
    case Environment::dev:
        return u"dev"_s;
    case Environment::prod:
        return u"prod"_s;
    case Environment::testing:
        return u"testing"_s;
    }
    return {};
}

QString environmentText(Environment env)
{
    return u"Environment."_s + environmentName(env);
}

Expected<Environment, QString> deriveEnvironment(const QString &mode, bool underTestRunner)
{
    // The test runner wins before mode is looked at, so even an invalid mode yields testing there.
    if (underTestRunner)
        return Environment::testing;
    const Environment all[] = {Environment::mock, Environment::dev, Environment::prod, Environment::testing};
    QStringList names;
    for (Environment e : all) {
        // The match is exact and case-sensitive: "prod" is found, "Prod" falls through to the
        // failure text.
        if (environmentName(e) == mode)
            return e;
        names << environmentText(e);
    }
    return unexpected(u"Invalid runtime environment: '"_s + mode + u"'. Available environments: "_s +
                      names.join(u", "_s));
}

Expected<Environment, QString> environment()
{
    // A failure is kept as well, so later calls repeat it.
    static const Expected<Environment, QString> derived =
        deriveEnvironment(Env::envMode(), qEnvironmentVariableIsSet("OSVARA_TEST_RUNNER"));
    return derived;
}

} // namespace osvara::core
