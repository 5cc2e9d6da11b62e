#pragma once

#include "render/highlight_js_engine.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Runs highlight jobs on the highlighter's thread with an engine of its own, made there on first use.
namespace rillmark {

// What a job gave: the runs of the code from `from` on (0 for a whole block), or none for plain text.
// A streamed block's runs before `settled` end on a line the stream goes on from.
struct HighlightOutcome {
    std::optional<HighlightSpans> spans;
    std::optional<HighlightFailure> failure;
    qsizetype from = 0;
    qsizetype settled = 0;
};

class HighlightWorker : public QObject {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<HighlightJsEngine>()>;

    explicit HighlightWorker(EngineFactory factory);
    ~HighlightWorker() override;

    // On the worker's thread: highlights and reports through finished().
    void run(quint64 ticket, const QString &language, const QString &code);
    // On the worker's thread: the newest text of a streaming block. Its lines that are the same as in
    // the stream's last text are not highlighted again: the call goes on from the mode the last line
    // kept ended in. `restart` begins the stream anew.
    void runStream(quint64 ticket, quint64 stream, const QString &language, const QString &code,
                   bool restart);
    // On the worker's thread: the stream is done.
    void forget(quint64 stream);
    // From any thread: stops the running job and every later one.
    void stop();

signals:
    void finished(quint64 ticket, const rillmark::HighlightOutcome &outcome);

private:
    // Where a streamed text's highlighted lines end, and the mode the call ended in there.
    struct Mark {
        qsizetype end = 0;
        int mode = 0;
    };
    static constexpr size_t kMarksKept = 64;
    struct Stream {
        QString language;
        QString code;
        std::vector<Mark> marks;
    };
    void ensureEngine();
    void drop(Stream &stream, qsizetype after);

    EngineFactory _factory;
    std::unordered_map<quint64, Stream> _streams;
    std::unique_ptr<HighlightJsEngine> _engine;
    std::atomic<HighlightJsEngine *> _running{nullptr};
    std::atomic<bool> _stopped{false};
};

} // namespace rillmark

Q_DECLARE_METATYPE(rillmark::HighlightOutcome)
