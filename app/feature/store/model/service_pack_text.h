#pragma once
// The texts that lists and cards derive from a pack's fields.
#include <QString>

namespace osvara::store {

// Runs of "_" and "-" become one space; the words are written with a capital first letter and the
// rest lower case, joined by one space: "read_calendar-events" gives "Read Calendar Events".
QString prettyCapability(const QString &text);
// As prettyCapability, but an empty result gives "General".
QString prettifyCategory(const QString &text);
// White space collapsed and trimmed; above limit characters cut at the last space within the limit
// (or at the limit when there is none) and followed by "...".
QString capSentence(const QString &text, int limit);

} // namespace osvara::store
