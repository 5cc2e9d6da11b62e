#pragma once

#include <QObject>
#include <chrono>

class QQuickWindow;

// Frames of a shown window on demand: each one is asked for and waited on until it is swapped, as a
// shown window draws after a change, so everything a view makes or places per frame (polish, items
// made on frameSwapped) happens as in the app.
class WindowFrames {
public:
    explicit WindowFrames(QQuickWindow &window);
    WindowFrames(const WindowFrames &) = delete;
    WindowFrames &operator=(const WindowFrames &) = delete;
    ~WindowFrames();

    // Asks for a frame and returns once it is swapped; false when none was within `timeout`.
    bool next(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Frames swapped since construction.
    quint64 swapped() const { return _swapped; }

private:
    QQuickWindow &_window;
    quint64 _swapped = 0;
    QMetaObject::Connection _connection;
};
