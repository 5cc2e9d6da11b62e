#pragma once
// ScheduledResultActions: what the chat page does with the scheduled-task results in its
// timeline: hands a result's run to the run report, answers a run that waits for input by setting
// the reply context, and restores that context when exactly one such run of the conversation is
// still unanswered. UI thread only.
#include "core/async/scheduler.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/scheduled_task_run.h"
#include "feature/chat/runtime/shared_rows.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::chat {

class ScheduledReplyContextProvider;

class ScheduledResultActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat page controller")
public:
    struct Ports {
        // The open conversation's rows.
        std::function<SharedRows()> messages;
        // Shows a run's report (which marks the run viewed); absent: nothing opens.
        std::function<void(const ScheduledTaskRun &run)> openReport;
    };

    ScheduledResultActions(core::Scheduler &clock, Ports ports, QObject *parent = nullptr);

    void setReplyContext(ScheduledReplyContextProvider *provider) { _replyContext = provider; }

    // The result of the row with this id: its run's report opens.
    Q_INVOKABLE void openReport(const QString &messageId);
    // The next message from the composer answers this row's run.
    Q_INVOKABLE void reply(const QString &messageId);

    // Sets the reply context when exactly one unanswered result waits for input (of the preferred
    // run when one is given); otherwise leaves it as it is.
    void restoreReplyContext(const std::optional<QString> &preferredRunId = std::nullopt);

private:
    std::optional<ChatMessage> messageById(const QString &messageId) const;

    core::Scheduler &_clock;
    Ports _ports;
    ScheduledReplyContextProvider *_replyContext = nullptr;
};

} // namespace osvara::chat
