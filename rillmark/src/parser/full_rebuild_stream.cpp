/*
 * Parses the whole text afresh on each call: a new tokenizer feeds a new parser, and finish alone
 * also completes the parser.
 */
#include "parser/full_rebuild_stream.h"

#include "parser/repair.h"
#include "parser/tokenizer.h"

namespace rillmark {

FullRebuildStream::FullRebuildStream() : _parser(std::make_unique<Parser>()) {}

void FullRebuildStream::append(QStringView chunk)
{
    _text += chunk;
    // The repair goes to a separate string: _text stays as it came, for the next repair and for
    // finish.
    const QString repaired = repairMarkdown(_text);
    Tokenizer tokenizer;
    _parser = std::make_unique<Parser>();
    _parser->feed(tokenizer.feed(repaired));
    _parser->feed(tokenizer.complete());
}

void FullRebuildStream::finish()
{
    Tokenizer tokenizer;
    _parser = std::make_unique<Parser>();
    _parser->feed(tokenizer.feed(_text));
    _parser->feed(tokenizer.complete());
    _parser->complete();
}

} // namespace rillmark
