#pragma once
// RuntimeStatusHandler: which runtime status events show while the workspace is being prepared,
// and with which label.
#include <QSet>
#include <QString>

namespace osvara::chat {

class RuntimeStatusHandler {
public:
    static bool isBootstrapRuntimeStep(const QString &phase, const QString &step);
    // True when the status is dropped (a late preparation status after the answer, an unknown step).
    static bool shouldIgnorePrepareStatus(const QSet<QString> &completedTurns, const QString &conversationId,
                                          const QString &phase, const QString &step);
    static QString runtimeStatusLabel(const QString &message, const QString &phase, const QString &step);
    // The label of a known step, or an empty text.
    static QString stepLabel(const QString &step);
};

} // namespace osvara::chat
