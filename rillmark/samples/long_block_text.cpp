/*
 * Grows a single block from numbered lines, with no random draws, until the size is reached, then
 * cuts it at the size or back to the last line break. The numbers make each line differ from the
 * others. name and named map the kinds to text and back.
 */
#include "samples/long_block_text.h"

using namespace Qt::StringLiterals;

namespace rillmark::samples {

QString LongBlockText::make(LongBlockKind kind, qsizetype size, LongBlockEnd end)
{
    QString out;
    switch (kind) {
    case LongBlockKind::table:
        out = u"| Step | Value | Notes |\n|:-----|------:|:-----:|\n"_s;
        // Row 3 reads "step 3" with the value 111.
        for (int row = 1; out.size() < size; ++row)
            out += u"| step "_s + QString::number(row) + u" | "_s + QString::number(row * 37) +
                   u" | **measured** with `probe` and [link](https://example.com/"_s + QString::number(row) +
                   u") |\n"_s;
        break;
    case LongBlockKind::list:
        for (int item = 1; out.size() < size; ++item) {
            out += u"- item "_s + QString::number(item) +
                   u" says *something* about `code` and **bold** text\n"_s;
            // The two leading spaces match the width of "- ", which places the point inside the
            // item just written: item 5 is followed by nested point 5.
            if (item % 5 == 0)
                out += u"  - nested point "_s + QString::number(item) + u" with a [link](https://a.io)\n"_s;
        }
        break;
    case LongBlockKind::code:
        out = u"```cpp\n"_s;
        for (int line = 1; out.size() < size; ++line)
            out += u"    int value"_s + QString::number(line) + u" = compute(items["_s +
                   QString::number(line) + u"], *ptr, `tick`); // _note_ <b>\n"_s;
        break;
    case LongBlockKind::quote:
        for (int line = 1; out.size() < size; ++line)
            out +=
                u"> line "_s + QString::number(line) + u" of the quote, with *emphasis* and `code` in it\n"_s;
        break;
    }
    out.truncate(size);
    if (end == LongBlockEnd::wholeLine) {
        // With no line break left, lastIndexOf gives -1 and the cut is at 0. Otherwise the break
        // itself is kept: "ab\ncd" has it at 2 and keeps 3 units.
        out.truncate(out.lastIndexOf(u'\n') + 1);
        // Added after both cuts so that the fence stays whole, which lets the result exceed the
        // size by up to 4 units.
        if (kind == LongBlockKind::code)
            out += u"```\n"_s;
    }
    return out;
}

const char *LongBlockText::name(LongBlockKind kind)
{
    switch (kind) {
    case LongBlockKind::table:
        return "table";
    case LongBlockKind::list:
        return "list";
    case LongBlockKind::code:
        return "code";
    case LongBlockKind::quote:
        return "quote";
    }
    return "";
}

std::optional<LongBlockKind> LongBlockText::named(QStringView name)
{
    for (LongBlockKind kind : kinds)
        if (name == QLatin1StringView(LongBlockText::name(kind)))
            return kind;
    return std::nullopt;
}

} // namespace rillmark::samples
