// Input: one byte that seeds the chunking, then the text as UTF-8. Every stage runs on it (a long
// text meets them inside the full rebuild); then the text streams in random splits (short chunks, or
// with the byte's top bit long ones that leave a long block tail) and the incremental path must give
// the full-rebuild path's tree at a few sampled chunks and at the end, and trap otherwise. Each chunk
// costs a reparse of the open block and each sample a parse of the whole prefix, so a text streams
// its head in short chunks (where most repairs start) and the rest in a bounded number of long ones,
// and a long text takes fewer samples: a 64 KB input then costs about a dozen parses, not hundreds.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/inline_tokenizer.h"
#include "parser/parser.h"
#include "parser/repair.h"
#include "parser/tokenizer.h"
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

// A few comparisons per text, spread by the seed: over thousands of inputs every chunk position is met.
constexpr std::size_t sampledChunks = 3;
// Past this many characters a text counts as long and takes fewer samples.
constexpr qsizetype longText = 4096;
// A text's head streams in short chunks; the rest in about this many chunks.
constexpr qsizetype shortHead = 512;
constexpr uint32_t tailChunks = 12;
constexpr std::size_t sampledLongChunks = 1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // The stages one by one; a long text meets them in the full rebuild at the end instead.
    const bool isLong = text.size() > longText;
    if (!isLong) {
        rillmark::Tokenizer tokenizer;
        rillmark::Parser parser;
        parser.feed(tokenizer.feed(rillmark::repairMarkdown(text)));
        parser.feed(tokenizer.complete());
        inlineAll(parser.document());
    }

    const uint32_t shortest = (data[0] & 0x80) ? 400 : 24;
    // Past the head, chunks of about its length / tailChunks: the tail takes tailChunks reparses.
    const uint32_t tailLongest = std::max<uint32_t>(
        shortest, uint32_t(2 * std::max<qsizetype>(0, text.size() - shortHead) / tailChunks));
    std::vector<qsizetype> ends; // where each chunk ends
    for (qsizetype at = 0; at < text.size();) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t longest = at >= shortHead ? tailLongest : shortest;
        at = std::min(text.size(), at + 1 + qsizetype((seed >> 16) % longest));
        ends.push_back(at);
    }
    // The first chunks (where most repairs start) and a seeded spread over the rest.
    std::vector<bool> sampled(ends.size(), false);
    for (std::size_t i = 0; i < ends.size() && i < 2; ++i)
        sampled[i] = true;
    const std::size_t spread = isLong ? sampledLongChunks : sampledChunks;
    for (std::size_t n = 0; n < spread && !ends.empty(); ++n) {
        seed = seed * 1103515245u + 12345u;
        sampled[(seed >> 8) % ends.size()] = true;
    }

    rillmark::IncrementalStream incremental;
    qsizetype at = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        incremental.append(QStringView(text).mid(at, ends[i] - at));
        at = ends[i];
        if (!sampled[i])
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
    if (isLong)
        inlineAll(full.document());
    return 0;
}
