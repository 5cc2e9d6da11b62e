/*
 * Decides from a status's phase and step whether it is shown and with what text. stepLabel()
 * doubles as the list of known steps: a progress status counts as preparation only if its step has
 * a label, so a step added there also passes the filter in shouldIgnorePrepareStatus().
 */
#include "feature/chat/runtime/runtime_status_handler.h"

using namespace Qt::StringLiterals;

namespace osvara::chat {

QString RuntimeStatusHandler::stepLabel(const QString &step)
{
    if (step == u"provisioning_workspace"_s)
        return u"Setting up your workspace..."_s;
    if (step == u"starting_workspace"_s)
        return u"Starting your workspace..."_s;
    if (step == u"syncing_config"_s)
        return u"Updating your workspace..."_s;
    if (step == u"connecting_runtime"_s)
        return u"Connecting to your workspace..."_s;
    if (step == u"routing_message"_s)
        return u"Sending your message..."_s;
    return {};
}

bool RuntimeStatusHandler::isBootstrapRuntimeStep(const QString &phase, const QString &step)
{
    return phase == u"started"_s || (phase == u"progress"_s && !stepLabel(step).isEmpty());
}

bool RuntimeStatusHandler::shouldIgnorePrepareStatus(const QSet<QString> &completedTurns,
                                                     const QString &conversationId, const QString &phase,
                                                     const QString &step)
{
    // These two phases pass even when the conversation's turn is already completed.
    if (phase == u"ready"_s || phase == u"failed"_s)
        return false;
    if (isBootstrapRuntimeStep(phase, step))
        return completedTurns.contains(conversationId);
    return true;
}

// A non-blank message wins, then the "started" phase, then the step: a blank message with
// "progress" and "syncing_config" gives "Updating your workspace...".
QString RuntimeStatusHandler::runtimeStatusLabel(const QString &message, const QString &phase,
                                                 const QString &step)
{
    QString text = message.trimmed();
    if (!text.isEmpty())
        return text;
    if (phase == u"started"_s)
        return u"Preparing your workspace..."_s;
    const QString label = stepLabel(step);
    return label.isEmpty() ? u"Preparing your workspace..."_s : label;
}

} // namespace osvara::chat
