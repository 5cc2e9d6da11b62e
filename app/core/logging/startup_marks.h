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

    // The window's first frame (the theme's plain background; callable from the render thread), and
    // the first frame with the root view's page in it.
    static void firstFrameShown();
    static void rootViewShown();
    // How long the window has shown its plain first frame when the first page is built, so that the
    // page's entry runs from that frame instead of after it: once, and only before the root view's
    // first frame; 0 otherwise.
    static qint64 takeFirstPageHeadStartMs();
};

} // namespace osvara::core
