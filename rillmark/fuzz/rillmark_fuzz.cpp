// Input: one byte that seeds the chunking, then the text as UTF-8. The text streams into the
// incremental path in a few seeded chunks (a short one in chunks of a few characters), and its tree
// must equal one parse of the whole prefix at a sampled chunk and the completed parse of the whole
// text at the end, or the run traps. An input costs about two parses of its text and compares the
// trees in place, so the fuzzer meets every chunking over a run instead of a few dozen per input.
#include "fuzz/tree_equal.h"
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/inline_tokenizer.h"
#include "parser/parser.h"
#include "parser/tokenizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void inlineAll(const rillmark::AstNode &node)
{
    using namespace rillmark;
    switch (node.kind()) {
    case NodeKind::Paragraph:
        InlineTokenizer::tokenize(static_cast<const ParagraphNode &>(node).text());
        break;
    case NodeKind::Heading:
        InlineTokenizer::tokenize(static_cast<const HeadingNode &>(node).text());
        break;
    case NodeKind::Table:
        for (const QString &cell : static_cast<const TableNode &>(node).headers())
            InlineTokenizer::tokenize(cell);
        break;
    case NodeKind::Document:
    case NodeKind::Blockquote:
    case NodeKind::ListItem:
        for (const AstNodePtr &child : static_cast<const ContainerNode &>(node).children())
            inlineAll(*child);
        break;
    case NodeKind::List:
        for (const auto &item : static_cast<const ListNode &>(node).items())
            inlineAll(*item);
        break;
    case NodeKind::CodeBlock:
    case NodeKind::HorizontalRule:
        break;
    }
}

// The tree the full-rebuild path ends with: the completed parse of the unrepaired text, read once.
void completedParse(QStringView text, rillmark::Parser &parser)
{
    // Kept across inputs for its capacity, emptied within the input so that every allocation of an
    // input is freed by its end and libFuzzer's leak check stays quiet.
    static rillmark::BlockTokens tokens;
    rillmark::Tokenizer tokenizer;
    tokenizer.complete(text, tokens);
    parser.feed(tokens);
    tokens.clear();
    parser.complete();
}

// A short text streams in chunks of one to a few characters, each a cheap reparse of the open block.
constexpr qsizetype shortText = 64;
constexpr uint32_t shortestChunks = 4;
// A longer text streams in at most this many chunks, cut where the input's own bytes say.
constexpr uint32_t mostChunks = 8;

// One input in this many also compares a chunk before the last; the seed byte picks which inputs.
constexpr uint32_t sampledShare = 2;

// The next value of the input's chunking seed; libFuzzer mutates the seed byte like any other, so
// over a run the same text meets many chunkings and sample points.
uint32_t nextSeed(uint32_t &seed)
{
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// Where each chunk of the text ends: one to shortestChunks characters at a time for a short text,
// else two to mostChunks seeded cuts anywhere in it, so a repair may start in a chunk of any length.
void chunkEnds(qsizetype length, uint32_t &seed, std::vector<qsizetype> &ends)
{
    ends.clear();
    if (length <= shortText) {
        for (qsizetype at = 0; at < length;) {
            at = std::min(length, at + 1 + qsizetype(nextSeed(seed) % shortestChunks));
            ends.push_back(at);
        }
        return;
    }
    const uint32_t cuts = 1 + nextSeed(seed) % (mostChunks - 1);
    for (uint32_t n = 0; n < cuts; ++n)
        ends.push_back(1 + qsizetype(nextSeed(seed) % uint32_t(length - 1)));
    ends.push_back(length);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // Kept across inputs for its capacity.
    static std::vector<qsizetype> ends;
    chunkEnds(text.size(), seed, ends);
    // One input in sampledShare compares one chunk before the last (the first, where most repairs
    // start, or a seeded one) with a parse of its whole prefix; every input compares the end.
    const uint32_t draw = nextSeed(seed);
    std::size_t sampled = ends.size();
    if (!ends.empty() && draw % sampledShare == 0)
        sampled = (draw / sampledShare) & 1 ? 0 : nextSeed(seed) % ends.size();

    rillmark::IncrementalStream incremental;
    qsizetype at = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        incremental.append(QStringView(text).mid(at, ends[i] - at));
        at = ends[i];
        if (i != sampled || i + 1 == ends.size())
            continue;
        rillmark::FullRebuildStream prefix;
        prefix.append(QStringView(text).left(at));
        if (!rillmark::sameTree(prefix.document(), incremental.document()))
            __builtin_trap();
        inlineAll(incremental.document());
    }
    incremental.finish();
    rillmark::Parser full;
    completedParse(text, full);
    if (!rillmark::sameTree(full.document(), incremental.document()))
        __builtin_trap();
    inlineAll(full.document());
    return 0;
}
