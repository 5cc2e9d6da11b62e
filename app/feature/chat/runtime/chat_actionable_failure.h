#pragma once
// ChatActionableFailure: the latest turn of the open conversation that ended for lack of credits
// and has not been recovered since; the page then reloads the balance every tick.
#include "feature/chat/model/chat_message.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace osvara::chat {

struct ChatActionableFailure {
    QString messageKey; // the failed row's id, or its client id while it has none
    QString title;
    QString message;
    std::optional<qint64> availableCreditsAtFailure;

    // A failed row of error type "low_credits".
    static bool isLowCreditFailure(const ChatMessage &row);
    // The key under which a row is remembered as recovered.
    static QString keyOf(const ChatMessage &row);
    // The newest low-credit failure of the rows whose key is not among the recovered ones.
    static std::optional<ChatActionableFailure> latestOf(const SharedRows &rows,
                                                         const QSet<QString> &recoveredKeys);

    bool operator==(const ChatActionableFailure &) const = default;
};

} // namespace osvara::chat
