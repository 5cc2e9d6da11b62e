/*
 * Builds the approval banner's wording and its countdown from plain values, without any state.
 * approvalPrimaryText picks the sentence and uses summarizeCommand for commands.
 */
#include "feature/chat/controller/timeline/approval_banner_text.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString approvalPrimaryText(const QString &summary)
{
    QString text = summary.trimmed();
    // Used for matching only; the shown text keeps its case.
    const QString lower = text.toLower();
    if (text.isEmpty() || lower == u"approval required"_s || lower == u"approval needed"_s)
        return u"I need your approval to continue."_s;
    if (lower.startsWith(u"i need your approval"_s))
        return text;
    if (lower.startsWith(u"exec:"_s)) {
        // Skips the five characters of "exec:", so "EXEC: ls -la" yields the command "ls -la".
        const QString command = text.mid(5).trimmed();
        if (command.isEmpty())
            return u"I need your approval to run a command."_s;
        return u"I need your approval to run this command: "_s + summarizeCommand(command);
    }
    return u"Approval needed: "_s + text;
}

QString summarizeCommand(const QString &command)
{
    QStringList lines;
    for (const QString &line : QString(command).replace(u"\r\n"_s, u"\n"_s).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    const QString joined = lines.join(u' ');
    // The dots come on top of the limit, so a cut command is 143 characters long.
    return joined.size() > 140 ? joined.left(140) + u"..."_s : joined;
}

int approvalRemainingSeconds(const ChatDateTime &expiresAt, qint64 nowMs)
{
    // Division drops the fraction: 1999 ms gives 1, and the last 999 ms show 0 although
    // approvalExpired is still false.
    const qint64 left = (expiresAt.millisecondsSinceEpoch() - nowMs) / 1000;
    // Clamping before the cast keeps a far expiry from overflowing int.
    return int(std::clamp<qint64>(left, 0, 120));
}

bool approvalExpired(const ChatDateTime &expiresAt, bool expiredFlag, qint64 nowMs)
{
    return expiredFlag || expiresAt.millisecondsSinceEpoch() <= nowMs;
}

} // namespace osvara::chat
