#pragma once
// The texts of one history row: its readable title in place of machine ids, the preview line, the
// age of its last activity and the search match inside the title. Pure functions.
#include "feature/chat/model/conversation.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace osvara::chat::history {

// Runs of white space become one space, the ends are trimmed; none gives the empty text.
QString cleanText(const std::optional<QString> &text);

// The cleaned name looks like an id a machine made (the conversation's own id, a session or chat
// prefix, a UUID, 24 hex digits, or a long run of letters and digits joined by "-", "_" or ":").
bool looksLikeSessionId(const QString &cleanedName, const std::optional<QString> &conversationId);

// The name unless it looks like a machine id, else the first message, else the last, else
// "Untitled work".
QString resolveTitle(const Conversation &conversation);

// The last message, else the first, when it differs from the title; else "n message(s)", or
// nothing without messages.
QString resolvePreview(const Conversation &conversation, const QString &title);

// "Now", "5m", "3h", "2d", else "Mar 7" in local time; empty without any time.
QString formatActivityTime(const Conversation &conversation, const QDateTime &now);

// The moment formatActivityTime reads (the update, else the last activity, else the creation), in
// milliseconds since the epoch, and its local date; a list formats many ages against one clock
// reading with formatAge, without a time zone lookup per row.
struct ActivityTime {
    qint64 msecsSinceEpoch = 0;
    QDate localDate;
    bool operator==(const ActivityTime &) const = default;
};
std::optional<ActivityTime> activityTimeOf(const Conversation &conversation);
QString formatAge(const std::optional<ActivityTime> &at, qint64 nowMsecsSinceEpoch);
// The first moment after `nowMsecsSinceEpoch` at which formatAge gives another text; the largest
// value when it never will (a date).
qint64 nextAgeChange(const std::optional<ActivityTime> &at, qint64 nowMsecsSinceEpoch);

// Where the search text (trimmed, lower-cased) first occurs in the title, as a range of the title
// as shown: the title is lower-cased character by character, so a letter whose lower case is
// longer still maps to itself.
struct HighlightRange {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const HighlightRange &) const = default;
};
std::optional<HighlightRange> highlightRange(const QString &title, const QString &searchText);

// The title lower-cased when that keeps one code unit per unit (no surrogates, same length), so a
// match in it is a match in the title at the same place; else the empty text.
QString unitLowerCase(const QString &title);
// highlightRange for a needle already trimmed and lower-cased, with the title's unitLowerCase.
std::optional<HighlightRange> findHighlight(const QString &title, const QString &needle,
                                            const QString &unitLowered);

} // namespace osvara::chat::history
