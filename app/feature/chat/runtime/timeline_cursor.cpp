/*
 * Writes a time and an id into one cursor text, and orders two cursors by reading both parts back
 * out.
 */
#include "feature/chat/runtime/timeline_cursor.h"

namespace osvara::chat::timeline_cursor {

QString make(const ChatDateTime &time, const QString &id)
{
    return time.toIso8601() + QLatin1Char('|') + id;
}

bool isAfter(const QString &candidate, const QString &current)
{
    if (current.isEmpty())
        return true;
    // Without a bar indexOf gives -1, and left(-1) keeps the whole text, so a bare time is parsed
    // as it stands.
    const auto ta = ChatDateTime::parse(QStringView(candidate).left(candidate.indexOf(QLatin1Char('|'))));
    const auto tb = ChatDateTime::parse(QStringView(current).left(current.indexOf(QLatin1Char('|'))));
    if (!ta)
        return false;
    if (!tb)
        return true;
    if (ta->microsecondsSinceEpoch != tb->microsecondsSinceEpoch)
        return ta->microsecondsSinceEpoch > tb->microsecondsSinceEpoch;
    // The id is what lies between the first and the second "|".
    const auto idOf = [](const QString &cursor) {
        const qsizetype bar = cursor.indexOf(QLatin1Char('|'));
        if (bar < 0)
            return QStringView();
        const qsizetype second = cursor.indexOf(QLatin1Char('|'), bar + 1);
        // A length of -1 takes the rest. In "T|a|b" the bars are at 1 and 3, which gives length 1
        // and the id "a".
        return QStringView(cursor).mid(bar + 1, second < 0 ? -1 : second - bar - 1);
    };
    return idOf(candidate).compare(idOf(current)) > 0;
}

} // namespace osvara::chat::timeline_cursor
