#pragma once
// The texts and icons of the work summary: header clocks and durations, tool duration labels,
// the one-line texts of tool steps and the titles and icons of finished tool sections.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/activity_icon.h"

#include <QList>
#include <QString>
#include <optional>

namespace osvara::chat {

// The live clock of a running group: whole seconds, at least 1 ("1s", "59s", "1m 1s",
// "59m 59s"); from one hour on hours and minutes only ("1h 0m", "2h 3m").
QString formatElapsedDuration(qint64 elapsedMilliseconds);

// The duration of a finished group: "75m 0s" (no hour unit), "59s", or "a moment" below a second
// and when either time is missing or the end lies before the start.
QString formatWorkDuration(const std::optional<ChatDateTime> &startedAt,
                           const std::optional<ChatDateTime> &endedAt);

// "Working for " + elapsed text while the turn runs, else "Worked for " + work duration.
QString workHeaderText(bool active, const QString &durationText);

// The live clock after a one-second tick: the later of now and the clock plus one second, so it
// moves on by at least a second per tick and catches up after a late one.
qint64 nextElapsedClock(qint64 clockMilliseconds, qint64 nowMilliseconds);

// A tool duration label: "350ms" below a second, one decimal below 10 s ("1.5s", "10.0s" for
// 9,960 ms), whole seconds from 10 s ("12s").
QString formatToolDuration(qint64 milliseconds);

// The content metadata "durationMs": an integer as it is, else its text read as an integer.
std::optional<qint64> parseDurationMs(const ChatMessage &row);

// The text without one trailing duration (" 1.2s", " 350ms"), trimmed.
QString stripTrailingDuration(const QString &text);

// A step's text with white space collapsed; runtime command lines and empty texts become
// "Running a project task" (active) or "Ran a project task".
QString safeActivityText(const ChatMessage &row, bool active);
// The running form: no trailing punctuation, "Working on the project" when empty, then "…".
QString activeActivityText(const ChatMessage &row);
// The finished form: no trailing punctuation; "Finished reading x" becomes "Read x".
QString completedActivityText(const ChatMessage &row);

// The title of a finished tool section: up to three categories of what its rows did ("Edited
// files, read files, searched", ", and more" beyond three), or "Completed tool activity".
QString completedSectionSummary(const QList<ChatMessage> &rows);
// The icon of that title.
ActivityIcon completedSectionIcon(const QString &summary);
// The icon of one step: its "activityIcon" metadata when known, else what its words name.
ActivityIcon activityIconOf(const ChatMessage &row);

} // namespace osvara::chat
