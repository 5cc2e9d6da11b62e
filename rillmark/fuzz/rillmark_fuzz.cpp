// Input: one byte that seeds the chunking, then the text as UTF-8. Every stage runs on it; then the
// text streams in random splits (short chunks, or with the byte's top bit long ones that leave a long
// block tail) and the incremental path must give the full-rebuild path's tree after every chunk, and
// trap otherwise.
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/inline_tokenizer.h"
#include "parser/parser.h"
#include "parser/repair.h"
#include "parser/tokenizer.h"
#include "parser/tree_dump.h"

#include <cstddef>
#include <cstdint>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    uint32_t seed = data[0] * 2654435761u + 1;
    const uint32_t longest = (data[0] & 0x80) ? 400 : 24;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    rillmark::Tokenizer tokenizer;
    rillmark::Parser parser;
    parser.feed(tokenizer.feed(rillmark::repairMarkdown(text)));
    parser.feed(tokenizer.complete());
    inlineAll(parser.document());

    rillmark::FullRebuildStream full;
    rillmark::IncrementalStream incremental;
    qsizetype at = 0;
    while (at < text.size()) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype chunk = 1 + qsizetype((seed >> 16) % longest);
        const QStringView piece = QStringView(text).mid(at, chunk);
        full.append(piece);
        incremental.append(piece);
        at += piece.size();
        if (rillmark::dumpTree(full.document()) != rillmark::dumpTree(incremental.document()))
            __builtin_trap();
        inlineAll(incremental.document());
    }
    full.finish();
    incremental.finish();
    if (rillmark::dumpTree(full.document()) != rillmark::dumpTree(incremental.document()))
        __builtin_trap();
    return 0;
}
