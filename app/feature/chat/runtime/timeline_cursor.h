#pragma once
// Timeline cursors: a time in ISO 8601 form, "|" and a row or event id; they order the items of
// one conversation's timeline.
#include "feature/chat/model/chat_date_time.h"

#include <QString>

namespace osvara::chat::timeline_cursor {

// The cursor of an item: its time as ISO 8601 text, "|" and its id.
QString make(const ChatDateTime &time, const QString &id);

// Whether candidate is newer than current: by instant first, then by id in code-unit order. An
// empty current is older than anything; a candidate whose time does not parse is never newer.
bool isAfter(const QString &candidate, const QString &current);

} // namespace osvara::chat::timeline_cursor
