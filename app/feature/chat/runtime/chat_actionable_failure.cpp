/*
 * Walks the rows from the back, so they have to be ordered oldest first for the result to be the
 * newest failure.
 */
#include "feature/chat/runtime/chat_actionable_failure.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

bool ChatActionableFailure::isLowCreditFailure(const ChatMessage &row)
{
    // Both optionals are tested before they are read, and latestOf relies on this test when it
    // reads errorDetails.
    return row.status && *row.status == MessageStatus::failed && row.errorDetails &&
           row.errorDetails->type.trimmed().toLower() == u"low_credits"_s;
}

QString ChatActionableFailure::keyOf(const ChatMessage &row)
{
    const QString id = row.id.trimmed();
    return id.isEmpty() ? row.clientMessageId.value_or(QString()).trimmed() : id;
}

std::optional<ChatActionableFailure> ChatActionableFailure::latestOf(const SharedRows &rows,
                                                                     const QSet<QString> &recoveredKeys)
{
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (!isLowCreditFailure(*it))
            continue;
        const QString key = keyOf(*it);
        // A recovered failure does not end the search: an older one that has not been recovered is
        // still reported.
        if (recoveredKeys.contains(key))
            continue;
        return ChatActionableFailure{key, it->errorDetails->title, it->errorDetails->message,
                                     it->errorDetails->availableCreditsAtFailure};
    }
    return std::nullopt;
}

} // namespace osvara::chat
