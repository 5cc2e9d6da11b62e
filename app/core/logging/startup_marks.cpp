/*
 * Times start-up steps with one function-local timer that start(), mark() and elapsedMs() share;
 * it is invalid until started.
 */
#include "core/logging/startup_marks.h"

#include <QElapsedTimer>

namespace osvara::core {

Q_LOGGING_CATEGORY(startupLog, "osvara.startup", QtInfoMsg)

namespace {
QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void StartupMarks::start()
{
    clock().start();
}

qint64 StartupMarks::elapsedMs()
{
    return clock().isValid() ? clock().elapsed() : 0;
}

void StartupMarks::mark(const char *step)
{
    // Runs even when the category is off, so elapsedMs() counts from here too.
    if (!clock().isValid())
        clock().start();
    qCDebug(startupLog, "%6lld ms  %s", static_cast<long long>(clock().elapsed()), step);
}

} // namespace osvara::core
