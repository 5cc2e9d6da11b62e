#pragma once
// The working indicator's texts: the hint taken from the runtime's activity label, the rotating
// verbs and the label that joins them ("Brewing... Searching the web").
#include <QString>
#include <QStringList>

namespace osvara::chat {

// The 69 verbs in their order.
const QStringList &typingVerbs();
// The verbs starting at entry (nowMicroseconds mod 69) and walking the list from there.
QStringList rotatedVerbSequence(qint64 nowMicroseconds);
// White space collapsed; generic labels ("working...", "osvara is thinking...") give no hint; a
// trailing run of two or more full stops goes; over 72 characters the first 69 and "...".
QString normalizedTypingHint(const QString &activityLabel);
// The verb and "...", then " " and the hint when there is one.
QString composeTypingLabel(const QString &verb, const QString &hint);

} // namespace osvara::chat
