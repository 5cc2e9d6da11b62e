// Cost of the block parts a growing block redraws from: a code block cut into pieces of a few lines
// (the whole block's rich text cut again and compared piece by piece, or the pieces made from the
// code and its runs from the changed line on), and a list whose last item changed, compared by index.
#include "render/block_items_model.h"
#include "render/code_lines_model.h"
#include "render/rich_text_lines.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Rich text of highlighted-looking code: every line holds a few coloured runs.
QString codeHtml(int lines, const QString &tail = {})
{
    QString out = u"<pre>"_s;
    for (int i = 0; i < lines; ++i) {
        out += u"<span style=\"color:#c678dd\">def</span> <span style=\"color:#61aeee\">f"_s +
               QString::number(i) +
               u"</span>(x): <span style=\"color:#98c379\">&quot;value &lt; 10&quot;</span>  "_s
               u"<span style=\"color:#5c6370\"># line comment</span>\n"_s;
    }
    out += tail + u"</pre>"_s;
    return out;
}

// Lines of code and their runs: a keyword and a comment on every line, and with `everyRun` the
// function's name and the string too.
std::pair<QString, rillmark::HighlightSpans> highlightedCode(int lines, bool everyRun)
{
    QString code;
    rillmark::HighlightSpans spans;
    for (int i = 0; i < lines; ++i) {
        const qsizetype at = code.size();
        code += u"def f"_s + QString::number(i) + u"(x): \"value < 10\"  # line comment\n"_s;
        spans.append({at, 3, {u"keyword"_s}});
        if (everyRun) {
            spans.append({at + 4, 2 + (i > 9) + (i > 99) + (i > 999), {u"title"_s, u"function_"_s}});
            spans.append({code.size() - 28, 12, {u"string"_s}});
        }
        spans.append({code.size() - 15, 14, {u"comment"_s}});
    }
    return {code, spans};
}

void splitCode(benchmark::State &state)
{
    const QString html = codeHtml(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            rillmark::splitRichTextLines(html, rillmark::CodeLinesModel::kDefaultLinesPerPiece));
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size() * 2);
}
BENCHMARK(splitCode)->ArgName("lines")->Arg(20)->Arg(100)->Arg(400);

// One streamed chunk into a code block of n lines: new text at its end, pieces compared, the last
// one changed.
void growCodeBlock(benchmark::State &state)
{
    const int lines = int(state.range(0));
    rillmark::CodeLinesModel model;
    int step = 0;
    for (auto _ : state) {
        model.setHtml(codeHtml(lines, QString(u"tail "_s + QString::number(++step))));
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(growCodeBlock)->ArgName("lines")->Arg(20)->Arg(100)->Arg(400);

// The same chunk made from the code and its runs (CodeRichTextPieces, as the code block's view makes
// its pieces): only the pieces from the changed line are made again, whatever the block's length.
void growCodePieces(benchmark::State &state)
{
    const auto [code, spans] = highlightedCode(int(state.range(0)), false);
    const rillmark::SyntaxTheme theme = rillmark::SyntaxTheme::atomOneDark();
    rillmark::CodeRichTextPieces pieces(rillmark::CodeLinesModel::kDefaultLinesPerPiece);
    pieces.update(code, spans, code.size(), 0, theme);
    const qsizetype base = code.size();
    // Two chunks in turn: the last line changes every time.
    const QString grown[2] = {code + u"tail 1"_s, code + u"tail 22"_s};
    int step = 0;
    for (auto _ : state) {
        const QString &text = grown[++step % 2];
        benchmark::DoNotOptimize(pieces.update(text, spans, text.size(), base, theme));
    }
}
BENCHMARK(growCodePieces)->ArgName("lines")->Arg(20)->Arg(100)->Arg(400)->Arg(1500);

// Every piece of a block of n lines made from its code and runs: a block's first drawing with its
// runs, and what its closing frame cost when the whole text's runs made every piece again.
void makeAllCodePieces(benchmark::State &state)
{
    const auto [code, spans] = highlightedCode(int(state.range(0)), true);
    const rillmark::SyntaxTheme theme = rillmark::SyntaxTheme::atomOneDark();
    rillmark::CodeRichTextPieces pieces(rillmark::CodeLinesModel::kDefaultLinesPerPiece);
    for (auto _ : state)
        benchmark::DoNotOptimize(pieces.update(code, spans, code.size(), 0, theme));
    state.SetBytesProcessed(int64_t(state.iterations()) * code.size() * 2);
}
BENCHMARK(makeAllCodePieces)->ArgName("lines")->Arg(400)->Arg(1500)->Unit(benchmark::kMicrosecond);

// Runs arriving for a block shown plain: every piece compared, colour-only changes told apart
// from text changes, one applied now and the rest held for later frames.
void recolourCodeBlock(benchmark::State &state)
{
    const int lines = int(state.range(0));
    QString plain = u"<pre>"_s;
    for (int i = 0; i < lines; ++i)
        plain += u"def f"_s + QString::number(i) + u"(x): &quot;value &lt; 10&quot;  # line comment\n"_s;
    plain += u"</pre>"_s;
    const QString coloured = codeHtml(lines);
    rillmark::CodeLinesModel model;
    for (auto _ : state) {
        model.setHtml(plain);
        model.setHtml(coloured);
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(recolourCodeBlock)->ArgName("lines")->Arg(20)->Arg(100)->Arg(400);

// One streamed chunk into a list of n items: the last item's text grows.
void growList(benchmark::State &state)
{
    const int items = int(state.range(0));
    QVariantList list;
    for (int i = 0; i < items; ++i)
        list << QVariantMap{
            {u"marker"_s, u"\u2022"_s},
            {u"children"_s,
             QVariantList{QVariantMap{{u"html"_s, QString(u"item text number "_s + QString::number(i))}}}}};
    rillmark::BlockItemsModel model;
    model.setItems(list);
    int step = 0;
    for (auto _ : state) {
        QVariantMap last = list.last().toMap();
        last[u"children"_s] =
            QVariantList{QVariantMap{{u"html"_s, QString(u"grown "_s + QString::number(++step))}}};
        list.last() = last;
        model.setItems(list);
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(growList)->ArgName("items")->Arg(5)->Arg(30)->Arg(120);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
