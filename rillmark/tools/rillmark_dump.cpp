// rillmark-dump: reads Markdown on standard input and prints the syntax tree's debug text.
//   --chunk N       feed the text in pieces of N UTF-16 units with repair on (incremental path) and
//                   print the tree after the last piece; add --full to use the full-rebuild path
//   --final         complete the stream after the last piece (parse of the unrepaired text)
//   --repaired      print the repaired text instead of the tree
//   --inline        also print the inline tokens of every heading, paragraph and table cell
//   --tokens        print the block tokens instead of the tree
//   --stats         print the time spent to standard error
#include "parser/full_rebuild_stream.h"
#include "parser/incremental_stream.h"
#include "parser/inline_tokenizer.h"
#include "parser/parser.h"
#include "parser/repair.h"
#include "parser/tokenizer.h"
#include "parser/tree_dump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

void printInline(QTextStream &out, const AstNode &node, int depth)
{
    const auto print = [&](const QString &raw) {
        for (const InlineToken &token : InlineTokenizer::tokenize(raw))
            out << QString(depth * 2 + 2, u' ') << u"~ "_s << toDebugString(token).replace(u'\n', u"\\n"_s)
                << '\n';
    };
    out << QString(depth * 2, u' ') << node.debugText().replace(u'\n', u"\\n"_s) << '\n';
    switch (node.kind()) {
    case NodeKind::Heading:
        print(static_cast<const HeadingNode &>(node).text());
        break;
    case NodeKind::Paragraph:
        print(static_cast<const ParagraphNode &>(node).text());
        break;
    case NodeKind::Table: {
        const auto &table = static_cast<const TableNode &>(node);
        for (const QString &cell : table.headers())
            print(cell);
        for (const QStringList &row : table.rows())
            for (const QString &cell : row)
                print(cell);
        break;
    }
    case NodeKind::Document:
    case NodeKind::Blockquote:
    case NodeKind::ListItem:
        for (const AstNodePtr &child : static_cast<const ContainerNode &>(node).children())
            printInline(out, *child, depth + 1);
        break;
    case NodeKind::List:
        for (const auto &item : static_cast<const ListNode &>(node).items())
            printInline(out, *item, depth + 1);
        break;
    case NodeKind::CodeBlock:
    case NodeKind::HorizontalRule:
        break;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qsizetype chunk = 0;
    const bool stats = args.contains(u"--stats"_s);
    const bool full = args.contains(u"--full"_s);
    const bool final = args.contains(u"--final"_s);
    const bool inlineTokens = args.contains(u"--inline"_s);
    const bool repairedOnly = args.contains(u"--repaired"_s);
    const bool tokensOnly = args.contains(u"--tokens"_s);
    if (const qsizetype i = args.indexOf(u"--chunk"_s); i >= 0) {
        bool ok = false;
        chunk = i + 1 < args.size() ? args[i + 1].toLongLong(&ok) : 0;
        if (!ok || chunk <= 0) {
            std::fputs("rillmark-dump: --chunk needs a positive number\n", stderr);
            return 2;
        }
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(in.readAll());
    QTextStream out(stdout);

    QElapsedTimer timer;
    timer.start();
    QString dump;
    std::shared_ptr<const DocumentNode> document;
    if (repairedOnly) {
        dump = repairMarkdown(text);
    } else if (tokensOnly) {
        Tokenizer tokenizer;
        BlockTokens tokens = tokenizer.feed(text);
        tokens.append(tokenizer.complete());
        for (const BlockToken &token : tokens)
            dump += toDebugString(token) + u'\n';
    } else if (chunk > 0) {
        FullRebuildStream fullStream;
        IncrementalStream incremental;
        for (qsizetype at = 0; at < text.size(); at += chunk) {
            const QStringView piece = QStringView(text).mid(at, chunk);
            full ? fullStream.append(piece) : incremental.append(piece);
        }
        if (final)
            full ? fullStream.finish() : incremental.finish();
        document = full ? fullStream.sharedDocument() : incremental.sharedDocument();
    } else {
        Tokenizer tokenizer;
        Parser parser;
        parser.feed(tokenizer.feed(text));
        parser.feed(tokenizer.complete());
        parser.complete();
        document = parser.sharedDocument();
    }
    const qint64 elapsed = timer.nsecsElapsed();
    if (document) {
        if (inlineTokens)
            printInline(out, *document, 0);
        else
            dump = dumpTree(*document);
    }
    out << dump;
    out.flush();
    if (stats)
        std::fprintf(stderr, "rillmark-dump: %lld UTF-16 units, %.3f ms\n",
                     static_cast<long long>(text.size()), double(elapsed) / 1e6);
    return 0;
}
