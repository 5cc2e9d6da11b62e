#include "render/highlight_worker.h"

namespace rillmark {

HighlightWorker::HighlightWorker(EngineFactory factory) : _factory(std::move(factory))
{
    qRegisterMetaType<rillmark::HighlightOutcome>();
}

HighlightWorker::~HighlightWorker() = default;

void HighlightWorker::run(quint64 ticket, const QString &language, const QString &code)
{
    HighlightOutcome outcome;
    if (_stopped) {
        outcome.failure = HighlightFailure::TimedOut;
        emit finished(ticket, outcome);
        return;
    }
    if (!_engine) {
        _engine = _factory ? _factory() : std::make_unique<HighlightJsEngine>();
        _running = _engine.get();
    }
    auto result = _engine->highlight(code, language);
    if (auto *spans = std::get_if<HighlightSpans>(&result))
        outcome.spans = std::move(*spans);
    else
        outcome.failure = std::get<HighlightFailure>(result);
    emit finished(ticket, outcome);
}

void HighlightWorker::stop()
{
    _stopped = true;
    if (HighlightJsEngine *engine = _running.load())
        engine->interrupt();
}

} // namespace rillmark
