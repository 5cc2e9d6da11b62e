/*
 * Builds repeatable text of seven kinds: four grow one block from numbered lines, and three mix
 * random markers drawn from a fixed seed. make fills the string up to or past the size and cuts it
 * there; a whole-line end then cuts back to the last line break. name and named map the kinds to
 * text and back.
 */
#include "samples/sample_text.h"

using namespace Qt::StringLiterals;

namespace rillmark::samples {

QString SampleText::make(SampleKind kind, qsizetype size, SampleEnd end)
{
    // A linear congruential generator: the same numbers on every platform and Qt version.
    quint32 seed = 20261215;
    // Captures the seed by reference so that each draw continues the sequence. Only the emphasis,
    // fences and pipes kinds draw; changing the order or number of their draws changes the text
    // they give.
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    QString out;
    switch (kind) {
    case SampleKind::table:
        // The header and delimiter rows are written before the size is checked, so a small size
        // cuts inside them.
        out = u"| Step | Value | Notes |\n|:-----|------:|:-----:|\n"_s;
        for (int row = 1; out.size() < size; ++row)
            out += u"| step "_s + QString::number(row) + u" | "_s + QString::number(row * 37) +
                   u" | **measured** with `probe` and [link](https://example.com/"_s + QString::number(row) +
                   u") |\n"_s;
        break;
    case SampleKind::list:
        for (int item = 1; out.size() < size; ++item) {
            out += u"- item "_s + QString::number(item) +
                   u" says *something* about `code` and **bold** text\n"_s;
            if (item % 5 == 0)
                out += u"  - nested point "_s + QString::number(item) + u" with a [link](https://a.io)\n"_s;
        }
        break;
    case SampleKind::code:
        out = u"```cpp\n"_s;
        for (int line = 1; out.size() < size; ++line)
            out += u"    int value"_s + QString::number(line) + u" = compute(items["_s +
                   QString::number(line) + u"], *ptr, `tick`); // _note_ <b>\n"_s;
        break;
    case SampleKind::quote:
        for (int line = 1; out.size() < size; ++line)
            out +=
                u"> line "_s + QString::number(line) + u" of the quote, with *emphasis* and `code` in it\n"_s;
        break;
    case SampleKind::emphasis: {
        static const QString marks = u"*_`~ ab"_s;
        // About one draw in 60 breaks the line; the others pick one of the 7 characters, so
        // openers and closers pair up only by chance.
        while (out.size() < size)
            out += next(60) == 0 ? QChar(u'\n') : marks[qsizetype(next(quint32(marks.size())))];
        break;
    }
    case SampleKind::fences:
        while (out.size() < size)
            out += QString(qsizetype(3 + next(6)), next(4) == 0 ? u'~' : u'`') +
                   (next(3) == 0 ? u"js"_s : QString()) + u'\n' + (next(2) == 0 ? u"x\n"_s : QString());
        break;
    case SampleKind::pipes:
        out = u"|a|b|c|d|e|f|g|h|\n|-|-|-|-|-|-|-|-|\n"_s;
        while (out.size() < size) {
            // The condition draws a new bound for each cell, which gives 8 to 11 cells a row
            // against 8 in the header. A draw of 0 for the length leaves a cell empty.
            for (int cell = 0; cell < 8 + int(next(4)); ++cell)
                out += u'|' + QString(qsizetype(next(3)), u'x');
            // One row in eight ends in an escaped pipe, which is cell text and does not close the
            // last cell.
            out += next(8) == 0 ? u"\\|\n"_s : u"|\n"_s;
        }
        break;
    }
    out.truncate(size);
    if (end == SampleEnd::wholeLine) {
        // The cut keeps the last line break. A text without one, such as a short emphasis run, is
        // cut to nothing, since -1 + 1 is 0.
        out.truncate(out.lastIndexOf(u'\n') + 1);
        // The fence opened at the top is closed only here; with the other end the code block stays
        // open, as in a stream that is still running.
        if (kind == SampleKind::code)
            out += u"```\n"_s;
    }
    return out;
}

const char *SampleText::name(SampleKind kind)
{
    switch (kind) {
    case SampleKind::table:
        return "table";
    case SampleKind::list:
        return "list";
    case SampleKind::code:
        return "code";
    case SampleKind::quote:
        return "quote";
    case SampleKind::emphasis:
        return "emphasis";
    case SampleKind::fences:
        return "fences";
    case SampleKind::pipes:
        return "pipes";
    }
    return "";
}

std::optional<SampleKind> SampleText::named(QStringView name)
{
    // A kind can be found by name only if kinds lists it, so a new kind needs an entry there as
    // well as a case in name().
    for (SampleKind kind : kinds)
        if (name == QLatin1StringView(SampleText::name(kind)))
            return kind;
    return std::nullopt;
}

} // namespace rillmark::samples
