/*
 * Cuts the UI thread's time into one sample per frame of a window. start() takes the baselines and
 * hooks the window's signals with direct connections, so each handler runs on the thread that
 * emits the signal. cut() then closes one interval and opens the next by moving the baselines.
 * Sync time reaches it through an atomic, and render times go to a locked list, as both may be
 * written on a render thread.
 */
#include "demo/ui_thread_frame_clock.h"

#include "core/async/thread_cpu_time.h"

#include <QEvent>
#include <QQuickWindow>
#include <QThread>

namespace osvara::demo {

UiThreadFrameClock::UiThreadFrameClock(QQuickWindow *window, std::function<double()> progress, BusyClock busy,
                                       QObject *parent)
    : QObject(parent), _window(window), _progress(std::move(progress)), _busy(std::move(busy))
{}

UiThreadFrameClock::~UiThreadFrameClock()
{
    stop();
}

double UiThreadFrameClock::threadCpuMs()
{
    return core::threadCpuMs();
}

void UiThreadFrameClock::start()
{
    if (_running || !_window)
        return;
    _running = true;
    _samples.clear();
    _busyAtCut = _busy ? _busy() : 0;
    _cpuAtCut = threadCpuMs();
    _epoch.start();
    _frameStartNs = -1;
    _window->installEventFilter(this);
    // Emitted on the UI thread once per frame in every render loop, after polishing.
    _connections.push_back(connect(_window, &QQuickWindow::afterAnimating, this, &UiThreadFrameClock::cut,
                                   Qt::DirectConnection));
    QThread *uiThread = thread();
    _connections.push_back(connect(
        _window, &QQuickWindow::beforeSynchronizing, this, [this] { _syncStartNs = _epoch.nsecsElapsed(); },
        Qt::DirectConnection));
    _connections.push_back(connect(
        _window, &QQuickWindow::afterSynchronizing, this,
        [this] { _syncNs += _epoch.nsecsElapsed() - _syncStartNs; }, Qt::DirectConnection));
    _connections.push_back(connect(
        _window, &QQuickWindow::beforeRendering, this,
        [this, uiThread] {
            _rendersOnUiThread = QThread::currentThread() == uiThread;
            _renderClock.start();
        },
        Qt::DirectConnection));
    _connections.push_back(connect(
        _window, &QQuickWindow::afterRendering, this,
        [this] {
            // The hooks can be made in the middle of a frame, so an end without a measured start
            // is skipped.
            if (!_renderClock.isValid())
                return;
            const double ms = double(_renderClock.nsecsElapsed()) / 1e6;
            QMutexLocker lock(&_renderLock);
            _renderMs.push_back(ms);
        },
        Qt::DirectConnection));
}

std::vector<double> UiThreadFrameClock::renderMs() const
{
    QMutexLocker lock(&_renderLock);
    return _renderMs;
}

bool UiThreadFrameClock::eventFilter(QObject *watched, QEvent *event)
{
    // The first request since the last cut sets the start; a later one must not shorten the
    // measured time.
    if (watched == _window && event->type() == QEvent::UpdateRequest && _frameStartNs < 0)
        _frameStartNs = _epoch.nsecsElapsed();
    return QObject::eventFilter(watched, event);
}

void UiThreadFrameClock::stop()
{
    if (_window)
        _window->removeEventFilter(this);
    for (const QMetaObject::Connection &c : _connections)
        disconnect(c);
    _connections.clear();
    _running = false;
}

void UiThreadFrameClock::cut()
{
    const double cpu = threadCpuMs();
    const qint64 busy = _busy ? _busy() : 0;
    FrameSample sample;
    sample.cpuMs = cpu - _cpuAtCut;
    // A busy clock that went from 5,000,000 to 12,000,000 ns gives 7 ms.
    sample.busyMs = _busy ? double(busy - _busyAtCut) / 1e6 : sample.cpuMs;
    sample.progress = _progress ? _progress() : 0;
    // The frame request is delivered as an update request; animations and polish run in it before this cut.
    sample.polishMs = _frameStartNs >= 0 ? double(_epoch.nsecsElapsed() - _frameStartNs) / 1e6 : 0;
    _frameStartNs = -1;
    // Reading and zeroing in one step loses no sync added meanwhile. This frame's sync comes after
    // the cut, so the sum belongs to the frame before.
    sample.syncMs = double(_syncNs.exchange(0)) / 1e6;
    if (_annotate)
        _annotate(sample);

    // The values read on entry become the baselines, so time spent in the progress and annotate
    // callbacks counts towards the next sample.
    _busyAtCut = busy;
    _cpuAtCut = cpu;
    _samples.push_back(sample);
}

} // namespace osvara::demo
