/*
 * Counts the window's swaps for the object's lifetime and makes a frame request blocking by
 * running a nested event loop until that count moves or time runs out.
 */
#include "window_frames.h"

#include <QEventLoop>
#include <QQuickWindow>
#include <QTimer>

WindowFrames::WindowFrames(QQuickWindow &window)
    : _window(window),
      _connection(QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] { ++_swapped; }))
{}

WindowFrames::~WindowFrames()
{
    // The lambda captures `this`, so a swap after destruction would write to a dead counter.
    QObject::disconnect(_connection);
}

bool WindowFrames::next(std::chrono::milliseconds timeout)
{
    const quint64 before = _swapped;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Connected after the counting lambda, so the count has already risen when this ends the loop.
    const auto quit = QObject::connect(&_window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    _window.update();
    limit.start(timeout);
    while (_swapped == before && limit.isActive())
        loop.exec();
    QObject::disconnect(quit);
    return _swapped != before;
}
