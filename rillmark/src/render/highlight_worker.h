#pragma once

#include "render/highlight_js_engine.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Runs highlight jobs on the highlighter's thread with an engine of its own, made there on first use.
namespace rillmark {

// What a job gave: the runs of the code, or none for plain text.
struct HighlightOutcome {
    std::optional<HighlightSpans> spans;
    std::optional<HighlightFailure> failure;
};

class HighlightWorker : public QObject {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<HighlightJsEngine>()>;

    explicit HighlightWorker(EngineFactory factory);
    ~HighlightWorker() override;

    // On the worker's thread: highlights and reports through finished().
    void run(quint64 ticket, const QString &language, const QString &code);
    // From any thread: stops the running job and every later one.
    void stop();

signals:
    void finished(quint64 ticket, const rillmark::HighlightOutcome &outcome);

private:
    EngineFactory _factory;
    std::unique_ptr<HighlightJsEngine> _engine;
    std::atomic<HighlightJsEngine *> _running{nullptr};
    std::atomic<bool> _stopped{false};
};

} // namespace rillmark

Q_DECLARE_METATYPE(rillmark::HighlightOutcome)
