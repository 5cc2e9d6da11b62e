#include "core/logging/startup_marks.h"

#include <QElapsedTimer>
#include <atomic>

namespace osvara::core {

Q_LOGGING_CATEGORY(startupLog, "osvara.startup", QtInfoMsg)

namespace {
QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    return timer;
}

// The first frame may be reported from the render thread.
struct FirstPage {
    std::atomic<qint64> firstFrameAtMs{-1};
    bool rootViewShown = false;
    bool taken = false;
};

FirstPage &firstPage()
{
    static FirstPage page;
    return page;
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
    if (!clock().isValid())
        clock().start();
    qCDebug(startupLog, "%6lld ms  %s", static_cast<long long>(clock().elapsed()), step);
}

void StartupMarks::firstFrameShown()
{
    qint64 unset = -1;
    firstPage().firstFrameAtMs.compare_exchange_strong(unset, elapsedMs());
}

void StartupMarks::rootViewShown()
{
    firstPage().rootViewShown = true;
}

qint64 StartupMarks::takeFirstPageHeadStartMs()
{
    FirstPage &page = firstPage();
    const qint64 firstFrameAt = page.firstFrameAtMs.load();
    if (page.taken || page.rootViewShown || firstFrameAt < 0)
        return 0;
    page.taken = true;
    return elapsedMs() - firstFrameAt;
}

} // namespace osvara::core
