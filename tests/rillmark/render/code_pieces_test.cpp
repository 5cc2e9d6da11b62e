#include "render/code_highlight.h"
#include "render/code_highlighter.h"
#include "render/common_prefix.h"
#include "render/highlight_markup.h"
#include "render/rich_text_lines.h"
#include "wait.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rillmark;
using osvara::test::waitFor;

namespace {

// A run cut by a piece's end leaves an empty run in the next piece, which draws nothing.
QStringList withoutEmptyRuns(QStringList pieces)
{
    static const QRegularExpression empty(uR"(<span [^>]*></span>)"_s);
    for (QString &piece : pieces)
        piece.remove(empty);
    return pieces;
}

HighlightSpans runsOf(const QString &code, const QString &marked)
{
    // `marked` is the code with every run of a scope between [ and ]: "[int] x" -> {0, 3, keyword}.
    HighlightSpans spans;
    qsizetype at = 0;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        if (marked[i] == u'[') {
            const qsizetype close = marked.indexOf(u']', i);
            spans.append({at, close - i - 1, {i % 2 ? u"string"_s : u"keyword"_s}});
            at += close - i - 1;
            i = close;
        } else {
            ++at;
        }
    }
    EXPECT_EQ(at, code.size());
    return spans;
}

struct PiecesCase {
    const char *name;
    QString marked; // the code with its runs in brackets
    int lines;
};

QString codeOf(const QString &marked)
{
    QString code = marked;
    return code.remove(u'[').remove(u']');
}

// Two texts' shared beginning, against a plain walk, for lengths and first differences on either side
// of every step the search takes.
TEST(CommonPrefixLength, IsWhereAPlainWalkFindsTheFirstDifference)
{
    QString text;
    for (int i = 0; text.size() < 1700; ++i)
        text += QChar(u'a' + i % 23);
    const auto plain = [](QStringView a, QStringView b) {
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return i;
    };
    const qsizetype places[] = {0, 1, 2, 510, 511, 512, 513, 1023, 1024, 1025, 1535, 1536, 1537, 1699};
    for (qsizetype length : places) {
        const QStringView a = QStringView(text).first(length);
        ASSERT_EQ(commonPrefixLength(a, a), length);
        for (qsizetype shorter : places) {
            if (shorter > length)
                continue;
            ASSERT_EQ(commonPrefixLength(a, a.first(shorter)), shorter) << length << " " << shorter;
        }
        for (qsizetype differs : places) {
            if (differs >= length)
                continue;
            QString other = a.toString();
            other[differs] = u'#';
            ASSERT_EQ(commonPrefixLength(a, other), plain(a, other)) << length << " " << differs;
            ASSERT_EQ(commonPrefixLength(other, a), differs) << length << " " << differs;
        }
    }
}

class CodePieces : public ::testing::TestWithParam<PiecesCase> {};

// Made from the code and its runs, growing a few units at a time, the pieces are at every step the
// ones cut from the whole block's rich text, and a step makes again only the pieces it reaches.
TEST_P(CodePieces, AreTheWholeBlocksPiecesAtEveryLengthAndOnlyTheChangedOnesAreMadeAgain)
{
    const QString code = codeOf(GetParam().marked);
    const HighlightSpans all = runsOf(code, GetParam().marked);
    const SyntaxTheme theme = SyntaxTheme::atomOneDark();
    CodeRichTextPieces pieces(GetParam().lines);
    QStringList before;
    for (qsizetype length = 0; length <= code.size(); length += 3) {
        const QStringView prefix = QStringView(code).first(length);
        HighlightSpans spans;
        // A run shows once the text has it whole: the runs change from its start.
        qsizetype changedFrom = std::max<qsizetype>(0, length - 3);
        for (const HighlightSpan &s : all) {
            if (s.start + s.length > length)
                continue;
            spans.append(s);
            if (s.start + s.length > length - 3)
                changedFrom = std::min(changedFrom, s.start);
        }
        const int first = pieces.update(prefix, spans, length, changedFrom, theme);
        const QStringList whole =
            withoutEmptyRuns(splitRichTextLines(highlightedRichText(prefix, spans, theme), GetParam().lines));
        ASSERT_EQ(withoutEmptyRuns(pieces.pieces()).join(u'|').toStdString(), whole.join(u'|').toStdString())
            << "at " << length;
        for (int p = 0; p < first; ++p)
            EXPECT_EQ(pieces.pieces()[p], before[p]) << "piece " << p << " at " << length;
        // Only from the piece with the first changed line, or the one before when a piece is added.
        const int changedPiece = int(prefix.first(changedFrom).count(u'\n')) / GetParam().lines;
        EXPECT_GE(first, std::min(changedPiece, int(before.size()) - 1)) << "at " << length;
        before = pieces.pieces();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, CodePieces,
    ::testing::Values(PiecesCase{"flat_runs", u"[int] a = 1;\n[int] b = 2;\n[return] a;\nx\ny\nz\n"_s, 2},
                      PiecesCase{"run_across_cuts", u"a [/* one\ntwo\nthree\nfour */] b\nc [\"x\"]\n"_s, 1},
                      PiecesCase{"escapes", u"[a < b] && c > d\n\"q\" & 'r'\n[<tag>]\n"_s, 2},
                      PiecesCase{"empty_lines", u"\n\n[k]\n\n\nz"_s, 2},
                      PiecesCase{"no_trailing_newline", u"one\ntwo\n[three]"_s, 3},
                      PiecesCase{"run_ends_the_code", u"x\n[y\n]"_s, 1}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(CodePieces, ANewThemeMakesEveryPieceAgain)
{
    const QString code = u"int a;\nint b;\nint c;\n"_s;
    const HighlightSpans spans{{0, 3, {u"keyword"_s}}, {7, 3, {u"keyword"_s}}, {14, 3, {u"keyword"_s}}};
    CodeRichTextPieces pieces(1);
    pieces.update(code, spans, code.size(), 0, SyntaxTheme::atomOneDark());
    SyntaxTheme other = SyntaxTheme::atomOneDark();
    other.styles.insert(u"keyword"_s, {QColor(0x01, 0x02, 0x03), std::nullopt, false, false});
    EXPECT_EQ(pieces.update(code, spans, code.size(), code.size(), other), 0);
    for (const QString &piece : pieces.pieces())
        EXPECT_TRUE(piece.contains(u"#010203"_s)) << piece.toStdString();
}

// The real highlighter with a code block streamed a few units at a time: the runs that reach the view
// are the whole text's, though the worker only highlighted each chunk's changed lines.
class StreamedHighlighting : public ::testing::TestWithParam<int> {};

const QString kCppBlock = uR"(#include <vector>
/* A comment
   over three lines */
int main(int argc, char **argv) {
    std::vector<int> values{1, 2, 3};
    const char *text = "a \"quoted\" string";
    for (int v : values) { // a line comment
        if (v > 1 && argc < 3) return v;
    }
    return 0;
}
)"_s;

// The C++ block streamed into a highlighted code block, each chunk waiting for its runs, so the
// worker sees every text: the block ends showing `want`, the whole text's highlighting.
struct StreamedCppBlock {
    CodeHighlighter highlighter;
    CodeHighlight block;
    HighlightJsEngine engine{std::chrono::seconds(30)};
    SyntaxTheme theme = SyntaxTheme::atomOneDark();
    QString want;

    StreamedCppBlock()
    {
        block.setHighlighter(&highlighter);
        block.setLanguage(u"cpp"_s);
        block.classBegin();
        block.componentComplete();
        want = highlighted(kCppBlock);
    }

    QString highlighted(const QString &text)
    {
        const auto runs = engine.highlight(text, u"cpp"_s);
        EXPECT_TRUE(std::holds_alternative<HighlightSpans>(runs));
        return std::holds_alternative<HighlightSpans>(runs)
                   ? highlightedRichText(text, std::get<HighlightSpans>(runs), theme)
                   : QString();
    }

    void stream(int step)
    {
        for (qsizetype length = step; length < kCppBlock.size() + step; length += step) {
            const QString prefix = kCppBlock.first(std::min(length, kCppBlock.size()));
            block.setCode(prefix);
            const QString shown = highlighted(prefix);
            ASSERT_TRUE(waitFor([&] { return block.html() == shown; })) << "at " << prefix.size() << "\n"
                                                                        << block.html().toStdString() << "\n"
                                                                        << shown.toStdString();
        }
    }
};

TEST_P(StreamedHighlighting, ShowsTheWholeTextsRunsAndHighlightsOnlyTheChangedLines)
{
    StreamedCppBlock cpp;
    ASSERT_NO_FATAL_FAILURE(cpp.stream(GetParam()));
    // The pieces are the whole text's pieces.
    const QString &all = cpp.want;
    QStringList shown;
    for (const QVariant &piece : cpp.block.lines()->items())
        shown << piece.toString();
    EXPECT_EQ(withoutEmptyRuns(shown),
              withoutEmptyRuns(splitRichTextLines(all, CodeLinesModel::kDefaultLinesPerPiece)));
}

INSTANTIATE_TEST_SUITE_P(Chunks, StreamedHighlighting, ::testing::Values(7, 20, 61));

// A block highlighted while it streamed is highlighted whole once it closes; those runs are the ones
// shown, so not one piece is made again (nor laid out), and the pieces stay the whole text's.
TEST(StreamedHighlighting, TheClosedBlocksWholeRunsMakeNoPieceAgain)
{
    StreamedCppBlock cpp;
    ASSERT_NO_FATAL_FAILURE(cpp.stream(20));
    CodeHighlighter &highlighter = cpp.highlighter;
    CodeHighlight &block = cpp.block;
    const QString &want = cpp.want;
    ASSERT_EQ(block.html(), want);
    const QStringList streamed = block.pieces().pieces();
    QSignalSpy changed(block.lines(), &QAbstractItemModel::dataChanged);

    block.setClosed(true);
    ASSERT_TRUE(waitFor([&] { return highlighter.cached(u"cpp"_s, kCppBlock).has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(block.html(), want);
    const QStringList closed = block.pieces().pieces();
    ASSERT_EQ(closed.size(), streamed.size());
    for (qsizetype p = 0; p < closed.size(); ++p)
        EXPECT_TRUE(closed[p].isSharedWith(streamed[p])) << "piece " << p << " was made again";
    EXPECT_EQ(changed.count(), 0);
}

// Each chunk's job highlights from the start of its first changed line: the work per chunk does not
// grow with the block.
TEST(StreamedHighlighting, AChunkIsHighlightedFromItsFirstChangedLine)
{
    HighlightWorker worker({});
    QList<HighlightOutcome> outcomes;
    QObject::connect(&worker, &HighlightWorker::finished,
                     [&](quint64, const HighlightOutcome &outcome) { outcomes << outcome; });
    const QString first = u"int a = 1;\nint b = 2;\nint c"_s;
    worker.runStream(1, 7, u"cpp"_s, first, false);
    worker.runStream(2, 7, u"cpp"_s, first + u" = 3;\nint d"_s, false);
    worker.runStream(3, 7, u"cpp"_s, u"int a = 1;\nint X = 2;\n"_s, false); // an earlier line changed
    worker.runStream(4, 7, u"cpp"_s, u"int a = 1;\nint X = 2;\n"_s, true);  // started again
    ASSERT_EQ(outcomes.size(), 4);
    EXPECT_EQ(outcomes[0].from, 0);
    EXPECT_EQ(outcomes[0].settled, 22); // after "int b = 2;\n"
    EXPECT_EQ(outcomes[1].from, 22);
    EXPECT_EQ(outcomes[1].settled, 33);
    EXPECT_EQ(outcomes[2].from, 0); // no mark lies within the unchanged "int a = 1;\nint "
    EXPECT_EQ(outcomes[3].from, 0);
    for (const HighlightOutcome &outcome : outcomes) {
        ASSERT_TRUE(outcome.spans);
        for (const HighlightSpan &span : *outcome.spans)
            EXPECT_GE(span.start, outcome.from);
    }
}

} // namespace
