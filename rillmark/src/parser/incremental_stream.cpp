#include "parser/incremental_stream.h"

#include "parser/tokenizer.h"

namespace rillmark {

IncrementalStream::IncrementalStream() : _parser(std::make_unique<Parser>()), _checkpoints{Checkpoint{}} {}

void IncrementalStream::append(QStringView chunk)
{
    _text += chunk;
    size_t index = _checkpoints.size() - 1;
    while (index > 0 && _checkpoints[index].textPos >= _text.size())
        --index;
    for (;;) {
        const QStringView tail = QStringView(_text).mid(_checkpoints[index].textPos);
        if (std::optional<QString> repaired = detail::repairTail(tail, _checkpoints[index].context)) {
            reparseFrom(index, tail, *repaired);
            return;
        }
        // The repair reaches back before this checkpoint; the first one (the start) always decides.
        --index;
    }
}

void IncrementalStream::reparseFrom(size_t index, QStringView tail, const QString &repaired)
{
    _checkpoints.resize(index + 1);
    const Checkpoint start = _checkpoints.back();
    _parser->rewind(start.childCount, start.nextId);
    _lastReparsed = tail.size();

    // Lines of the repaired text that equal the escaped original can end a future checkpoint.
    const QString escaped = detail::escapeTail(tail, start.context);
    qsizetype same = 0;
    const qsizetype limit = std::min(escaped.size(), repaired.size());
    while (same < limit && escaped[same] == repaired[same])
        ++same;

    Tokenizer tokenizer;
    detail::RepairContext base = start.context;
    qsizetype baseOffset = 0; // where `base` ends, in the tail
    qsizetype tailLine = 0;   // start of the current line in the tail
    qsizetype retryAt = 0;    // after a failed candidate, the next try waits for twice the text
    qsizetype lineStart = 0;  // start of the current line in the repaired text
    for (qsizetype nl = repaired.indexOf(u'\n'); nl >= 0; nl = repaired.indexOf(u'\n', lineStart)) {
        _parser->feed(tokenizer.feed(QStringView(repaired).mid(lineStart, nl + 1 - lineStart)));
        lineStart = nl + 1;
        const qsizetype tailNl = tail.indexOf(u'\n', tailLine);
        tailLine = tailNl + 1;
        if (lineStart > same || tailNl < 0)
            continue;
        if (!tokenizer.atBlockBoundary() || !_parser->isQuiet() || tailLine >= tail.size() ||
            tailLine < retryAt)
            continue;
        detail::RepairContext next = detail::advance(base, tail.mid(baseOffset, tailLine - baseOffset));
        if (!next.valid) {
            // Text that keeps the summary undecided (an unclosed code span, say) would make every later
            // candidate rescan it; spacing the tries out keeps the work linear.
            retryAt = baseOffset + 2 * (tailLine - baseOffset);
            continue;
        }
        base = next;
        baseOffset = tailLine;
        _checkpoints.push_back(Checkpoint{start.textPos + tailLine, _parser->document().children().size(),
                                          _parser->nextId(), std::move(next)});
    }
    _parser->feed(tokenizer.feed(QStringView(repaired).mid(lineStart)));
    _parser->feed(tokenizer.complete());
}

void IncrementalStream::finish()
{
    Tokenizer tokenizer;
    _parser = std::make_unique<Parser>();
    _parser->feed(tokenizer.feed(_text));
    _parser->feed(tokenizer.complete());
    _parser->complete();
    _checkpoints.resize(1);
}

} // namespace rillmark
