#pragma once
// The inside of a work group: the events of one tool call merged into their latest state, runs
// of consecutive tool steps gathered into sections with one header each, every other row on its
// own.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/activity_icon.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QList>
#include <QString>

namespace osvara::chat {

// A tool step, or a row whose event type starts with "work.".
bool isToolWorkMessage(const ChatMessage &row);
// The event type ends with ".failed", or the text starts with "could not " or "couldn't ".
bool isFailedToolMessage(const ChatMessage &row);
// A tool work row that has neither finished nor failed and is streaming, started or in progress.
bool isActiveToolMessage(const ChatMessage &row);
// "call:" + call id (+ ":" + phase id) for a tool call, else the row's render key.
QString toolIdentity(const ChatMessage &row);
// The content metadata "activitySequence" when it is an integer of 0 or more, else 0.
qint64 activitySequence(const ChatMessage &row);

// One row per tool identity: the one of the highest activity sequence (the later on a tie), at
// its own position; other rows unchanged, order kept.
QList<ChatMessage> mergeToolLifecycle(const QList<ChatMessage> &rows);

// One entry of an open group's timeline.
struct WorkTimelineEntry {
    enum class Kind { toolSection, row };
    Kind kind = Kind::row;
    // toolSection: "tool-activity-section-" (or "completed-tool-activity-section-" in a finished
    // group) + the identity of its first row; row: the row's render key.
    QString key;
    QList<ChatMessage> rows; // the section's run, or the one row
    bool active = false;     // toolSection: a row is active, or it is a running group's last run
    bool completed = false;  // toolSection: the group has finished

    bool operator==(const WorkTimelineEntry &) const = default;
};

// The merged rows of a group as sections and rows.
QList<WorkTimelineEntry> buildWorkTimeline(const SharedRows &rows, bool groupActive);

// The header of a tool section.
struct ToolSectionHeader {
    bool visible = false;     // false when the run holds no tool step
    bool summaryMode = false; // a finished section titled by what its rows did
    QString title;
    ActivityIcon icon = ActivityIcon::command;
    bool failed = false;
    QString headerToolIdentity;  // reopens the section when it changes
    QList<ChatMessage> bodyRows; // drawn under the header while expanded
};

ToolSectionHeader toolSectionHeader(const WorkTimelineEntry &section);

// The one-line text of a row of the group: the trimmed text of a "work." row, the finished form
// of another tool work row; empty for a row that draws nothing. Other rows (commentary, notices)
// give their trimmed text, which the view draws as Markdown.
QString workSummaryRowText(const ChatMessage &row);

} // namespace osvara::chat
