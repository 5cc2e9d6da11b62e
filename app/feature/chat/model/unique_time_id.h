#pragma once
// Time-based ids that never repeat within the process.
#include <QString>

namespace osvara::chat {

// The current time in whole milliseconds since 1970-01-01 UTC, as decimal digits; when that
// number was already handed out (two calls in one millisecond), the next unused one instead.
QString uniqueTimeId();

// The number behind uniqueTimeId(), for ids with a prefix ("temp-", "chat-").
qint64 uniqueTimeMilliseconds();

} // namespace osvara::chat
