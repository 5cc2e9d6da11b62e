#pragma once
// Event-loop helpers for tests of asynchronous code.
#include "core/async/future.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QThread>
#include <functional>
#include <stdexcept>

namespace osvara::test {

// A bound on waits for something that is bound to happen: it only ends a hang, so it is generous enough
// for a machine that runs every suite at once on two cores.
inline constexpr int hangTimeoutMs = 30000;

// Spins the event loop until the predicate holds or the time is up; returns the predicate's last value.
inline bool waitFor(const std::function<bool()> &predicate, int timeoutMs = hangTimeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Waits for a future on the event loop and returns its result.
template <typename T> T await(QFuture<T> future, int timeoutMs = hangTimeoutMs)
{
    // QFuture::result() would block the event loop for good on a future that never settles.
    if (!waitFor([&] { return future.isFinished(); }, timeoutMs))
        throw std::runtime_error("future did not settle in time");
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// Waits on the event loop for one of our futures; a future that never settles fails the test.
template <typename T> T await(osvara::core::Future<T> future, int timeoutMs = hangTimeoutMs)
{
    if (!waitFor([&] { return future.isFinished(); }, timeoutMs))
        throw std::runtime_error("future did not settle in time");
    return future.result();
}

} // namespace osvara::test
