/*
 * Fills a string with random pieces of one kind until the size is reached, then cuts it, so the
 * text can stop inside a marker run, a cell or a line. name and named map the kinds to text and
 * back.
 */
#include "samples/adversarial_text.h"

using namespace Qt::StringLiterals;

namespace rillmark::samples {

QString AdversarialText::make(AdversarialKind kind, qsizetype size)
{
    // A linear congruential generator: the same numbers on every platform and Qt version.
    quint32 seed = 20261215;
    // Gives 0 to bound - 1, so the bound must not be 0. The shift drops the low bits, which repeat
    // after short periods in this kind of generator.
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    QString out;
    switch (kind) {
    case AdversarialKind::emphasis: {
        static const QString marks = u"*_`~ ab"_s;
        while (out.size() < size)
            out += next(60) == 0 ? QChar(u'\n') : marks[qsizetype(next(quint32(marks.size())))];
        break;
    }
    case AdversarialKind::fences:
        // Runs are 3 to 8 marks long, so a later fence is often shorter than the open one or uses
        // the other mark and does not close it.
        while (out.size() < size)
            out += QString(qsizetype(3 + next(6)), next(4) == 0 ? u'~' : u'`') +
                   (next(3) == 0 ? u"js"_s : QString()) + u'\n' + (next(2) == 0 ? u"x\n"_s : QString());
        break;
    case AdversarialKind::pipes:
        out = u"|a|b|c|d|e|f|g|h|\n|-|-|-|-|-|-|-|-|\n"_s;
        while (out.size() < size) {
            // The bound is drawn again before each cell: the first 8 always pass and a twelfth
            // never does, so rows have 8 to 11 cells under a header of 8.
            for (int cell = 0; cell < 8 + int(next(4)); ++cell)
                out += u'|' + QString(qsizetype(next(3)), u'x');
            out += next(8) == 0 ? u"\\|\n"_s : u"|\n"_s;
        }
        break;
    }
    out.truncate(size);
    return out;
}

const char *AdversarialText::name(AdversarialKind kind)
{
    switch (kind) {
    case AdversarialKind::emphasis:
        return "emphasis";
    case AdversarialKind::fences:
        return "fences";
    case AdversarialKind::pipes:
        return "pipes";
    }
    return "";
}

std::optional<AdversarialKind> AdversarialText::named(QStringView name)
{
    for (AdversarialKind kind : kinds)
        if (name == QLatin1StringView(AdversarialText::name(kind)))
            return kind;
    return std::nullopt;
}

} // namespace rillmark::samples
