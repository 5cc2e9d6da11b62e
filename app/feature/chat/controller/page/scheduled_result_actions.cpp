/*
 * Finds scheduled results among the conversation's rows and passes them on, either to the report
 * port or as a reply context. openReport and reply both look the row up with messageById and parse
 * its text, and do nothing when a step yields no result. restoreReplyContext scans the whole list
 * instead. The provider is optional and is set after construction.
 */
#include "feature/chat/controller/page/scheduled_result_actions.h"

#include "core/json/json_read.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/model/scheduled_result_data.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace {

ScheduledReplyContext replyContextOf(const ScheduledResultData &d)
{
    return ScheduledReplyContext{d.taskId, d.runId, d.title, d.blockerKind()};
}

} // namespace

ScheduledResultActions::ScheduledResultActions(core::Scheduler &clock, Ports ports, QObject *parent)
    : QObject(parent), _clock(clock), _ports(std::move(ports))
{}

std::optional<ChatMessage> ScheduledResultActions::messageById(const QString &messageId) const
{
    // An empty id is refused first, since it would otherwise match the first row that has no id.
    const QString id = messageId.trimmed();
    if (id.isEmpty() || !_ports.messages)
        return std::nullopt;
    for (const ChatMessage &m : _ports.messages())
        if (m.id.trimmed() == id || messageRenderKey(m) == id) // a row without an id goes by its render key
            return m;
    return std::nullopt;
}

void ScheduledResultActions::openReport(const QString &messageId)
{
    const auto message = messageById(messageId);
    const auto result = message ? parseScheduledResultMessage(message->content.text.trimmed()) : std::nullopt;
    if (result && _ports.openReport)
        _ports.openReport(result->toRun(ChatDateTime::fromClock(_clock)));
}

void ScheduledResultActions::reply(const QString &messageId)
{
    const auto message = messageById(messageId);
    const auto result = message ? parseScheduledResultMessage(message->content.text.trimmed()) : std::nullopt;
    // A result that does not wait for input leaves the current context untouched.
    if (result && result->needsConversationalInput() && _replyContext)
        _replyContext->set(replyContextOf(*result));
}

void ScheduledResultActions::restoreReplyContext(const std::optional<QString> &preferredRunId)
{
    if (!_replyContext || !_ports.messages)
        return;
    // Both passes below read this one list. The answered runs must be complete before the results
    // are judged, because an answer can stand after its result.
    const SharedRows messages = _ports.messages();
    QSet<QString> answered;
    for (const ChatMessage &m : messages) {
        // The answer carries the run in its message metadata, or in its content's.
        const QString run = m.metadata ? m.metadata->scheduledRunId.value_or(QString()).trimmed() : QString();
        if (!run.isEmpty())
            answered.insert(run);
        const QString inContent =
            core::json::trimmedText(m.content.metadata.value(u"scheduledRunId"_s)).value_or(QString());
        if (!inContent.isEmpty())
            answered.insert(inContent);
    }
    const QString preferred = preferredRunId.value_or(QString()).trimmed();
    QList<ScheduledResultData> candidates;
    for (const ChatMessage &m : messages) {
        const auto result = parseScheduledResultMessage(m.content.text.trimmed());
        if (!result || !result->needsConversationalInput() || answered.contains(result->runId.trimmed()))
            continue;
        // A blank preferred run counts as none, so no result is filtered out here.
        if (!preferred.isEmpty() && result->runId.trimmed() != preferred)
            continue;
        candidates.append(*result);
    }
    // With runs "r1" and "r2" waiting and an answer carrying "r1", only "r2" is left and is set.
    // With two left the choice would be ambiguous, so nothing is set.
    if (candidates.size() == 1)
        _replyContext->set(replyContextOf(candidates.first()));
}

} // namespace osvara::chat
