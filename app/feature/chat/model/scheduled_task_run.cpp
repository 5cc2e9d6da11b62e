#include "feature/chat/model/scheduled_task_run.h"

#include "core/json/json_read.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString ScheduledTaskRun::reportSummary() const
{
    const QString summary = core::json::trimmedText(result.value(u"summary"_s)).value_or(QString());
    return summary.isEmpty() ? error.value_or(QString()).trimmed() : summary;
}

QString ScheduledTaskRun::reportMarkdown() const
{
    return core::json::trimmedText(result.value(u"reportMarkdown"_s)).value_or(QString());
}

} // namespace osvara::chat
