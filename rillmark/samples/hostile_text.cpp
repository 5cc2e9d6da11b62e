/*
 * Builds repeatable text in eight shapes that are hard to parse as a stream. make seeds one
 * Numbers, hands it to the generator function of the kind and cuts the result; the generators
 * append whole pieces until they hold at least the size. They all draw from that one sequence, so
 * adding or removing a draw changes the text that follows it for a given seed. name and named map
 * the kinds to text and back.
 */
#include "samples/hostile_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace rillmark::samples {

namespace {

// A linear congruential generator: the same numbers on every platform and Qt version.
class Numbers {
public:
    explicit Numbers(quint32 seed) : _seed(seed) {}
    // Each call advances the state, which is why the generators take Numbers by reference: a copy
    // would replay the same draws. The result is below the bound, which must not be 0. From seed 0
    // the state becomes 12345, the shift leaves 48, and a bound of 5 gives 3.
    quint32 operator()(quint32 bound)
    {
        _seed = _seed * 1103515245u + 12345u;
        return (_seed >> 8) % bound;
    }
    // The bound comes from the array's own length, so a longer list needs no change here, though
    // it alters the text made from a given seed.
    template <size_t N> QString pick(const QString (&from)[N]) { return from[(*this)(quint32(N))]; }

private:
    quint32 _seed;
};

// Plain words without markup, mixed in so that the hard pieces stand in ordinary prose.
const QString kWords[] = {u"value"_s, u"the"_s,  u"index"_s, u"count"_s, u"of"_s,   u"list"_s,
                          u"and"_s,   u"node"_s, u"when"_s,  u"size"_s,  u"left"_s, u"right"_s};

QString angles(Numbers &next, qsizetype size)
{
    // Comparisons, generics and arrows in one paragraph of prose, now and then a tag-like run.
    static const QString pieces[] = {u"a<b"_s, u"if i<n then"_s, u"Vec<T"_s,    u"x <= y"_s,
                                     u"<-"_s,  u"<div class"_s,  u"Map<K, V"_s, u"n<10"_s,
                                     u"<br"_s, u"left<right"_s,  u"</ end"_s,   u"1 < 2"_s};
    QString out;
    // Offset in the text where the current line starts; the text's size minus this is the line's
    // length.
    qsizetype line = 0;
    while (out.size() < size) {
        out += next(3) == 0 ? next.pick(pieces) : next.pick(kWords);
        // The limit is drawn anew after each piece: a line of 60 units or fewer never breaks here,
        // and one of 90 or more always does. One break in 12 is a blank line, which ends the
        // paragraph.
        if (out.size() - line > 60 + qsizetype(next(30))) {
            out += next(12) == 0 ? u"\n\n"_s : u"\n"_s;
            line = out.size();
        } else {
            out += u' ';
        }
    }
    return out;
}

QString longLine(Numbers &next, qsizetype size)
{
    // Words, addresses and base64 with no line break at all.
    static const QString alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"_s;
    // The prefix is written whatever the size; make cuts it when the size is smaller.
    QString out = u"Data: "_s;
    while (out.size() < size) {
        switch (next(3)) {
        // A base64-like run of 40 characters. The bound of 64 must equal the alphabet's length: a
        // larger one would index past its end.
        case 0:
            for (int i = 0; i < 40; ++i)
                out += alphabet[qsizetype(next(64))];
            break;
        case 1:
            out += u"https://example.com/path/"_s + QString::number(next(100000)) + u"?q=a&b=c"_s;
            break;
        default:
            out += next.pick(kWords);
            break;
        }
        // One separator in four is a comma with no space, which joins neighbouring pieces into a
        // longer unbroken run.
        out += next(4) == 0 ? u","_s : u" "_s;
    }
    return out;
}

QString backticks(Numbers &next, qsizetype size)
{
    // Runs of 1 to 40 backticks among words, many left unmatched, the lines long.
    QString out;
    qsizetype line = 0;
    while (out.size() < size) {
        // The inner draw picks the bound of the outer one: one run in four has 1 to 40 backticks,
        // the others 1 to 3. Lengths are drawn independently, so a run often finds no partner of
        // equal length.
        if (next(3) == 0)
            out += QString(qsizetype(1 + next(next(4) == 0 ? 40 : 3)), u'`');
        else
            out += next.pick(kWords);
        if (out.size() - line > 200 + qsizetype(next(200))) {
            out += u'\n';
            line = out.size();
        } else {
            out += u' ';
        }
    }
    return out;
}

QString emphasisRuns(Numbers &next, qsizetype size)
{
    // Long runs of "*" and "_" and words inside them, lines long and paragraphs longer.
    QString out;
    qsizetype line = 0;
    while (out.size() < size) {
        // The run goes straight before the word with no space, as in "**index", so it reads as an
        // opening marker. No closing run is written on purpose; one run in five may reach 30
        // marks.
        if (next(2) == 0)
            out += QString(qsizetype(1 + next(next(5) == 0 ? 30 : 3)), next(2) == 0 ? u'*' : u'_');
        out += next.pick(kWords);
        if (out.size() - line > 300 + qsizetype(next(300))) {
            // One break in eight is a blank line, so a paragraph usually spans several long lines.
            out += next(8) == 0 ? u"\n\n"_s : u"\n"_s;
            line = out.size();
        } else {
            out += u' ';
        }
    }
    return out;
}

QString nesting(Numbers &next, qsizetype size)
{
    // Lines of quotes and list markers nested up to 60 deep, the depth drifting.
    QString out;
    int depth = 1;
    while (out.size() < size) {
        // The depth moves by -2 to +2 a line and stays within 1 to 60: depth 59 with a draw of 4
        // gives 61, held at 60. The cast keeps the sum signed, since the draw is unsigned and the
        // step may be negative.
        depth = std::clamp(depth + int(next(5)) - 2, 1, 60);
        // Each level draws its own mark, so two lines of equal depth rarely share the same mix of
        // quotes and lists once they are deep.
        for (int level = 0; level < depth; ++level)
            out += next(2) == 0 ? u"> "_s : u"- "_s;
        out += next.pick(kWords) + u' ' + next.pick(kWords) + u'\n';
    }
    return out;
}

QString tableRows(Numbers &next, qsizetype size)
{
    // A table whose rows hold 200 cells each.
    constexpr int kCells = 200;
    // The first pipe opens the row and each cell brings its closing one, so the header runs from
    // h0 to h199.
    QString out = u"|"_s;
    for (int cell = 0; cell < kCells; ++cell)
        out += u" h"_s + QString::number(cell) + u" |"_s;
    // The delimiter row needs as many cells as the header, or Markdown would not read the lines as
    // a table; both take their count from kCells.
    out += u"\n|"_s + QString(u"---|"_s).repeated(kCells) + u'\n';
    while (out.size() < size) {
        out += u'|';
        for (int cell = 0; cell < kCells; ++cell)
            out += u' ' + next.pick(kWords) + (next(9) == 0 ? u" *e*"_s : QString()) + u" |"_s;
        out += u'\n';
    }
    return out;
}

QString brackets(Numbers &next, qsizetype size)
{
    // Links, images, references and stray brackets in long lines.
    static const QString pieces[] = {u"[a](b)"_s, u"![img](x.png)"_s, u"[ref][1]"_s,    u"[open"_s,
                                     u"]"_s,      u"![alt"_s,         u"[x](http://"_s, u"[[nested]]"_s,
                                     u"(p)"_s,    u"[^note]"_s};
    QString out;
    qsizetype line = 0;
    while (out.size() < size) {
        // Pieces fall in random order, so an opener such as "[open" may meet a stray "]" much
        // later in the line or none at all.
        out += next(2) == 0 ? next.pick(pieces) : next.pick(kWords);
        if (out.size() - line > 400 + qsizetype(next(400))) {
            out += u'\n';
            line = out.size();
        } else {
            out += u' ';
        }
    }
    return out;
}

QString fenceLines(Numbers &next, qsizetype size)
{
    // Fences opened and closed by long runs, with long info strings, a few code lines inside.
    QString out;
    while (out.size() < size) {
        // The opening run has 3 to 302 marks, and the info string adds up to 499 more characters
        // after "js ".
        const qsizetype run = 3 + qsizetype(next(300));
        const QChar mark = next(3) == 0 ? u'~' : u'`';
        out += QString(run, mark) + u"js "_s + QString(qsizetype(next(500)), u'x') + u'\n';
        // The count is drawn once, in the initializer, so a block holds 0 to 3 code lines.
        for (quint32 line = next(4); line > 0; --line)
            out += u"let a = "_s + QString::number(next(1000)) + u";\n"_s;
        // The closing fence uses the same mark and is never shorter than the opening one, as
        // Markdown requires to close a block: a run of 10 is closed by 10 to 12.
        out += QString(run + qsizetype(next(3)), mark) + u'\n';
    }
    return out;
}

} // namespace

// The size only decides where a generator stops, not what it draws, so for one kind and seed a
// shorter text is a prefix of a longer one.
QString HostileText::make(HostileKind kind, qsizetype size, quint32 seed)
{
    Numbers next(seed);
    QString out;
    switch (kind) {
    case HostileKind::angles:
        out = angles(next, size);
        break;
    case HostileKind::longLine:
        out = longLine(next, size);
        break;
    case HostileKind::backticks:
        out = backticks(next, size);
        break;
    case HostileKind::emphasisRuns:
        out = emphasisRuns(next, size);
        break;
    case HostileKind::nesting:
        out = nesting(next, size);
        break;
    case HostileKind::tableRows:
        out = tableRows(next, size);
        break;
    case HostileKind::brackets:
        out = brackets(next, size);
        break;
    case HostileKind::fenceLines:
        out = fenceLines(next, size);
        break;
    }
    out.truncate(size);
    return out;
}

const char *HostileText::name(HostileKind kind)
{
    switch (kind) {
    case HostileKind::angles:
        return "angles";
    case HostileKind::longLine:
        return "long_line";
    case HostileKind::backticks:
        return "backticks";
    case HostileKind::emphasisRuns:
        return "emphasis_runs";
    case HostileKind::nesting:
        return "nesting";
    case HostileKind::tableRows:
        return "table_rows";
    case HostileKind::brackets:
        return "brackets";
    case HostileKind::fenceLines:
        return "fence_lines";
    }
    return "";
}

std::optional<HostileKind> HostileText::named(QStringView name)
{
    // Compares against name(), so the spelling lives in one place. The match is exact and
    // case-sensitive, and an unknown name gives nullopt.
    for (HostileKind kind : kinds) {
        if (name == QLatin1StringView(HostileText::name(kind)))
            return kind;
    }
    return std::nullopt;
}

} // namespace rillmark::samples
