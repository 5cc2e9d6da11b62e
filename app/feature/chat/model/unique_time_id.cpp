/*
 * Hands out increasing numbers based on the clock, shared by all threads through one atomic.
 */
#include "feature/chat/model/unique_time_id.h"

#include <QDateTime>
#include <atomic>

namespace osvara::chat {

qint64 uniqueTimeMilliseconds()
{
    static std::atomic<qint64> last{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 previous = last.load();
    qint64 next = 0;
    do {
        // If the last number was 1000 and the clock says 1000 or 998, this gives 1001. A failed
        // exchange reloads previous, so the choice is made again.
        next = now > previous ? now : previous + 1;
    } while (!last.compare_exchange_weak(previous, next));
    return next;
}

QString uniqueTimeId()
{
    return QString::number(uniqueTimeMilliseconds());
}

} // namespace osvara::chat
