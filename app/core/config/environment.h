#pragma once
// The runtime environment: which backend to talk to and whether errors are reported.
#include "core/async/expected.h"

#include <QString>

namespace osvara::core {

enum class Environment { mock, dev, prod, testing };

// "mock", "dev", "prod" or "testing".
QString environmentName(Environment env);
// "Environment." followed by the name.
QString environmentText(Environment env);

// Derives the environment: testing under the test runner (OSVARA_TEST_RUNNER set), else the value
// named by mode; an unknown name gives the failure text.
Expected<Environment, QString> deriveEnvironment(const QString &mode, bool underTestRunner);

// The process's environment, derived once at first use from the build's mode.
Expected<Environment, QString> environment();

} // namespace osvara::core
