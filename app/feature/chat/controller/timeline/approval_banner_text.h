#pragma once
// The approval banner's texts: the sentence that says what is asked, the one-line command, and
// the countdown.
#include "feature/chat/model/chat_date_time.h"

#include <QString>

namespace osvara::chat {

// From the approval's summary: "I need your approval to continue." for an empty or generic one,
// the summary itself when it already asks, the command of an "exec:" summary, else "Approval
// needed: " and the summary.
QString approvalPrimaryText(const QString &summary);
// Lines trimmed, empty ones dropped, joined by spaces; over 140 characters cut with "...".
QString summarizeCommand(const QString &command);
// The whole seconds from now to the expiry, clamped to 0..120.
int approvalRemainingSeconds(const ChatDateTime &expiresAt, qint64 nowMs);
// Expired: flagged, or the expiry is not later than now.
bool approvalExpired(const ChatDateTime &expiresAt, bool expiredFlag, qint64 nowMs);

} // namespace osvara::chat
