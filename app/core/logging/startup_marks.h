#pragma once
// Marks of the start-up steps on the development log "osvara.startup" (off unless enabled, e.g.
// QT_LOGGING_RULES="osvara.startup.debug=true"): each line gives the milliseconds since start().
#include <QLoggingCategory>

namespace osvara::core {

Q_DECLARE_LOGGING_CATEGORY(startupLog)

class StartupMarks {
public:
    // Starts the clock; called first thing in main. Marks before it count from the first mark.
    static void start();
    // Writes one line with the step's name and the time since start().
    static void mark(const char *step);
    // The milliseconds since start() (0 before it).
    static qint64 elapsedMs();
};

} // namespace osvara::core
