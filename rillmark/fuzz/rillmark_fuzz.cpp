// Input: one byte that seeds the chunking, then the text as UTF-8. Every stage runs on it; then the
// text streams in random splits (short chunks, or with the byte's top bit long ones that leave a long
// block tail; a long text in proportionally longer ones) and the incremental path must give the full-rebuild
// path's tree at a few sampled chunks and at the end, and trap otherwise. The full rebuild of a prefix costs
// a parse of all of it, so it runs only at the samples: a long input then costs a few parses, not one per
// chunk.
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

constexpr std::size_t sampledChunks = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    rillmark::Tokenizer tokenizer;
    rillmark::Parser parser;
    parser.feed(tokenizer.feed(rillmark::repairMarkdown(text)));
    parser.feed(tokenizer.complete());
    inlineAll(parser.document());

    // A long text streams in longer chunks, about 256 at most: each chunk costs a reparse of the
    // open block, so a 64 KB input in two-byte chunks would test the time limit, not the parser.
    const uint32_t longest = std::max<uint32_t>((data[0] & 0x80) ? 400 : 24, uint32_t(text.size() / 128));
    std::vector<qsizetype> ends; // where each chunk ends
    for (qsizetype at = 0; at < text.size();) {
        seed = seed * 1103515245u + 12345u;
        at = std::min(text.size(), at + 1 + qsizetype((seed >> 16) % longest));
        ends.push_back(at);
    }
    // The first chunks (where most repairs start) and a seeded spread over the rest.
    std::vector<bool> sampled(ends.size(), false);
    for (std::size_t i = 0; i < ends.size() && i < 2; ++i)
        sampled[i] = true;
    for (std::size_t n = 0; n < sampledChunks && !ends.empty(); ++n) {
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
    return 0;
}
