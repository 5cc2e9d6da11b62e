#pragma once
// Helpers of the shared view tests: where screenshots go, and the bundled fonts.
#include "shared/shared_fonts.h"

#include <QDir>
#include <QString>

namespace osvara::test {

// Screenshots land under the test's working directory, in "screenshots/".
inline QString screenshotPath(const QString &name)
{
    QDir().mkpath(QStringLiteral("screenshots"));
    return QStringLiteral("screenshots/") + name + QStringLiteral(".png");
}

} // namespace osvara::test
