#pragma once
// ScheduledResultActions: what the chat page does with the scheduled-task results in its
// timeline: opens a result's run report (marking the run viewed on the server, without waiting),
// answers a run that waits for input by setting the reply context, and restores that context
// when exactly one such run of the conversation is still unanswered. UI thread only.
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
    Q_PROPERTY(bool reportOpen READ reportOpen NOTIFY reportChanged FINAL)
    Q_PROPERTY(QString reportTitle READ reportTitle NOTIFY reportChanged FINAL)
    Q_PROPERTY(QString reportState READ reportState NOTIFY reportChanged FINAL)
    Q_PROPERTY(QString reportSummary READ reportSummary NOTIFY reportChanged FINAL)
    Q_PROPERTY(QString reportQuestion READ reportQuestion NOTIFY reportChanged FINAL)
    Q_PROPERTY(QString reportMarkdown READ reportMarkdown NOTIFY reportChanged FINAL)
public:
    struct Ports {
        // The open conversation's rows.
        std::function<SharedRows()> messages;
        // Marks a run viewed on the server; nobody waits for it.
        std::function<void(const QString &runId)> markRunViewed;
    };

    ScheduledResultActions(core::Scheduler &clock, Ports ports, QObject *parent = nullptr);

    void setReplyContext(ScheduledReplyContextProvider *provider) { _replyContext = provider; }

    bool reportOpen() const { return _run.has_value(); }
    const std::optional<ScheduledTaskRun> &run() const { return _run; }
    QString reportTitle() const;
    QString reportState() const;
    QString reportSummary() const;
    QString reportQuestion() const;
    QString reportMarkdown() const;

    // The result of the row with this id: its report opens.
    Q_INVOKABLE void openReport(const QString &messageId);
    Q_INVOKABLE void closeReport();
    // The next message from the composer answers this row's run.
    Q_INVOKABLE void reply(const QString &messageId);

    // Sets the reply context when exactly one unanswered result waits for input (of the preferred
    // run when one is given); otherwise leaves it as it is.
    void restoreReplyContext(const std::optional<QString> &preferredRunId = std::nullopt);

signals:
    void reportChanged();

private:
    std::optional<ChatMessage> messageById(const QString &messageId) const;

    core::Scheduler &_clock;
    Ports _ports;
    ScheduledReplyContextProvider *_replyContext = nullptr;
    std::optional<ScheduledTaskRun> _run;
};

} // namespace osvara::chat
