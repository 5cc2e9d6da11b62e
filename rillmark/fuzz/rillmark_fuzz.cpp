// Input: one byte that seeds the chunking, then the text as UTF-8. The text streams into the
// incremental path in a few seeded chunks (a short one in chunks of a few characters), and its tree
// must equal a parse of the whole prefix at one sampled chunk and the full rebuild at the end, or the
// run traps. An input costs about three parses of its text, so the fuzzer runs thousands a second and
// meets every chunking over a run instead of a few dozen per input.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/inline_tokenizer.h"
#include "parser/parser.h"
#include "parser/tree_dump.h"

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

// The tree the full-rebuild path shows after the text so far: it parses the whole text at every
// chunk, so one append of the prefix gives the tree its chunk-by-chunk run gives.
QString rebuiltTree(QStringView prefix)
{
    rillmark::FullRebuildStream full;
    full.append(prefix);
    return rillmark::dumpTree(full.document());
}

// A short text streams in chunks of one to a few characters, each a cheap reparse of the open block.
constexpr qsizetype shortText = 64;
constexpr uint32_t shortestChunks = 4;
// A longer text streams in at most this many chunks, cut where the input's own bytes say.
constexpr uint32_t mostChunks = 8;

// The next value of the input's chunking seed; libFuzzer mutates the seed byte like any other, so
// over a run the same text meets many chunkings and sample points.
uint32_t nextSeed(uint32_t &seed)
{
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// Where each chunk of the text ends: one to shortestChunks characters at a time for a short text,
// else two to mostChunks seeded cuts anywhere in it, so a repair may start in a chunk of any length.
std::vector<qsizetype> chunkEnds(qsizetype length, uint32_t &seed)
{
    std::vector<qsizetype> ends;
    if (length <= shortText) {
        for (qsizetype at = 0; at < length;) {
            at = std::min(length, at + 1 + qsizetype(nextSeed(seed) % shortestChunks));
            ends.push_back(at);
        }
        return ends;
    }
    const uint32_t cuts = 1 + nextSeed(seed) % (mostChunks - 1);
    for (uint32_t n = 0; n < cuts; ++n)
        ends.push_back(1 + qsizetype(nextSeed(seed) % uint32_t(length - 1)));
    ends.push_back(length);
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    return ends;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // One chunk's tree against a parse of its whole prefix (the first chunk, where most repairs start,
    // or a seeded one) and the end against the full rebuild: two parses of the text, not one a chunk.
    const std::vector<qsizetype> ends = chunkEnds(text.size(), seed);
    const std::size_t sampled = ends.empty() || (nextSeed(seed) & 1) ? 0 : nextSeed(seed) % ends.size();

    rillmark::IncrementalStream incremental;
    qsizetype at = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        incremental.append(QStringView(text).mid(at, ends[i] - at));
        at = ends[i];
        if (i != sampled || i + 1 == ends.size())
            continue;
        if (rebuiltTree(QStringView(text).left(at)) != rillmark::dumpTree(incremental.document()))
            __builtin_trap();
        inlineAll(incremental.document());
    }
    rillmark::FullRebuildStream full;
    full.append(text);
    full.finish();
    incremental.finish();
    if (rillmark::dumpTree(full.document()) != rillmark::dumpTree(incremental.document()))
        __builtin_trap();
    inlineAll(full.document());
    return 0;
}
