#pragma once
// Time the UI thread spends per frame, cut at every frame the window starts: its busy wall time (read
// from a clock of the time spent delivering events, when the host has one) and its CPU time.
#include "demo/frame_stats.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <vector>

class QQuickWindow;

namespace osvara::demo {

class UiThreadFrameClock : public QObject {
    Q_OBJECT
public:
    using BusyClock = std::function<qint64()>; // total nanoseconds the UI thread spent delivering events

    // progress() tells how much of the answer was fed when a frame is cut. Without a busy clock the
    // busy time is the CPU time.
    UiThreadFrameClock(QQuickWindow *window, std::function<double()> progress, BusyClock busy = {},
                       QObject *parent = nullptr);
    ~UiThreadFrameClock() override;

    // Called with each new sample, to add what the caller knows about the interval.
    void setAnnotator(std::function<void(FrameSample &)> annotate) { _annotate = std::move(annotate); }

    void start();
    void stop();
    const std::vector<FrameSample> &samples() const { return _samples; }
    // Whether the scene graph renders on the UI thread (the basic loop) or on its own thread.
    bool rendersOnUiThread() const { return _rendersOnUiThread; }
    // Wall time of each frame's rendering (from the start of its render pass to its end), wherever
    // it runs; a UI thread that waits on a slow render shows that wait as busy time.
    std::vector<double> renderMs() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cut();
    static double threadCpuMs();

    QPointer<QQuickWindow> _window;
    std::function<double()> _progress;
    std::function<void(FrameSample &)> _annotate;
    BusyClock _busy;
    std::vector<FrameSample> _samples;
    qint64 _busyAtCut = 0;
    double _cpuAtCut = 0;
    bool _running = false;
    std::atomic_bool _rendersOnUiThread = true;
    QElapsedTimer _renderClock; // touched on the render thread only
    QElapsedTimer _epoch;       // steady reference both threads read
    qint64 _frameStartNs = -1;  // UI thread: when the window's frame request arrived
    std::atomic<qint64> _syncNs = 0;
    qint64 _syncStartNs = 0; // render thread only
    mutable QMutex _renderLock;
    std::vector<double> _renderMs;
    std::vector<QMetaObject::Connection> _connections;
};

} // namespace osvara::demo
