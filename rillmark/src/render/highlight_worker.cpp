/*
 * Answers highlighting requests, for a whole text or for a stream whose text grows, with one
 * finished signal carrying the request's ticket. For a stream it remembers the last code and
 * marks, positions at which the engine holds the mode reached, and goes on from the last mark that
 * the new text hasn't invalidated. The modes live in the engine, so whatever removes a mark also
 * has to pass its mode to forgetModes. Without a resumable engine, a stream request is run as a
 * whole text.
 */
#include "render/highlight_worker.h"

#include "render/common_prefix.h"

namespace rillmark {

HighlightWorker::HighlightWorker(EngineFactory factory) : _factory(std::move(factory))
{
    // Lets the outcome be carried by a queued signal to a receiver on another thread.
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
    ensureEngine();
    auto result = _engine->highlight(code, language);
    outcome.settled = code.size();
    if (auto *spans = std::get_if<HighlightSpans>(&result))
        outcome.spans = std::move(*spans);
    else
        outcome.failure = std::get<HighlightFailure>(result);
    emit finished(ticket, outcome);
}

// Creates the engine at the first request, so that it is made on the thread that uses it, and
// publishes its pointer for stop().
void HighlightWorker::ensureEngine()
{
    if (!_engine) {
        _engine = _factory ? _factory() : std::make_unique<HighlightJsEngine>();
        _running = _engine.get();
    }
}

// Marks stand in rising order of their ends, so removal from the back suffices. With ends 10, 25
// and 40, `after` 25 drops only 40; -1 drops them all.
void HighlightWorker::drop(Stream &stream, qsizetype after)
{
    QList<int> modes;
    while (!stream.marks.empty() && stream.marks.back().end > after) {
        modes << stream.marks.back().mode;
        stream.marks.pop_back();
    }
    if (_engine)
        _engine->forgetModes(modes);
}

void HighlightWorker::runStream(quint64 ticket, quint64 stream, const QString &language, const QString &code,
                                bool restart)
{
    if (!_stopped)
        ensureEngine();
    if (_stopped || !_engine->resumable()) {
        run(ticket, language, code);
        return;
    }
    HighlightOutcome outcome;
    Stream &s = _streams[stream];
    if (restart || s.language != language) {
        drop(s, -1);
        s.language = language;
        s.code.clear();
    }
    // The marks within what is still the same text hold.
    drop(s, commonPrefixLength(s.code, code));
    // If "a\nb" has become "a\nbc", the common 3 units keep the mark at 2, and only "bc" is
    // highlighted.
    const qsizetype from = s.marks.empty() ? 0 : s.marks.back().end;
    int mode = s.marks.empty() ? 0 : s.marks.back().mode;
    // The whole lines are highlighted with their end mode kept, the line still being written without.
    const qsizetype lines = std::max(from, code.lastIndexOf(u'\n') + 1);
    HighlightSpans spans;
    // `mode` is captured by reference, so the unfinished line goes on from the mode in which the
    // whole lines ended. An empty part succeeds without a call and leaves the mode as it was.
    auto part = [&](qsizetype start, qsizetype end, bool keep) -> bool {
        if (end <= start)
            return true;
        auto result = _engine->highlightResumed(code.sliced(start, end - start), language, mode, keep);
        if (auto *failure = std::get_if<HighlightFailure>(&result)) {
            outcome.failure = *failure;
            return false;
        }
        auto &resumed = std::get<HighlightJsEngine::Resumed>(result);
        for (HighlightSpan &span : resumed.spans) {
            span.start += start;
            // A run cut where one call ended and the next went on is one run again.
            if (span.start == start && !spans.isEmpty() &&
                spans.last().start + spans.last().length == start && spans.last().scopes == span.scopes)
                spans.last().length += span.length;
            else
                spans.append(std::move(span));
        }
        if (keep) {
            mode = resumed.mode;
            // 0 is the start, not a kept mode, so it makes no mark and the next request goes on
            // from an earlier one or from the beginning.
            if (mode != 0)
                s.marks.push_back({end, mode});
            // A change that far back starts the stream again; the newest marks are the ones used.
            if (s.marks.size() > kMarksKept) {
                const auto old = s.marks.begin() + qsizetype(s.marks.size() - kMarksKept);
                QList<int> modes;
                for (auto it = s.marks.begin(); it != old; ++it)
                    modes << it->mode;
                _engine->forgetModes(modes);
                s.marks.erase(s.marks.begin(), old);
            }
        }
        return true;
    };
    // The second part runs only if the first succeeded. After a failure the marks and the code are
    // cleared, so the next request starts from the beginning.
    if (!part(from, lines, true) || !part(lines, code.size(), false)) {
        drop(s, -1);
        s.code.clear();
        emit finished(ticket, outcome);
        return;
    }
    s.code = code;
    outcome.spans = std::move(spans);
    // The spans cover the code from here on, though their starts count from its beginning. What
    // lies after `settled` is highlighted again next time.
    outcome.from = from;
    outcome.settled = s.marks.empty() ? 0 : s.marks.back().end;
    emit finished(ticket, outcome);
}

void HighlightWorker::forget(quint64 stream)
{
    const auto found = _streams.find(stream);
    if (found == _streams.end())
        return;
    // Has to precede the erase, because the marks hold the mode numbers that the engine is to let
    // go of.
    drop(found->second, -1);
    _streams.erase(found);
}

void HighlightWorker::stop()
{
    // Requests that begin after this are answered with TimedOut without entering the engine; the
    // interrupt is for the call already running.
    _stopped = true;
    if (HighlightJsEngine *engine = _running.load())
        engine->interrupt();
}

} // namespace rillmark
