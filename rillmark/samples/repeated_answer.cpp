/*
 * Fills a size with copies of a sample and cuts the last copy wherever the size falls, even inside
 * markup.
 */
#include "samples/repeated_answer.h"

using namespace Qt::StringLiterals;

namespace rillmark::samples {

QString RepeatedAnswer::numberedParts(const QString &sample, qsizetype size)
{
    QString out;
    // The heading adds text on each pass, so this loop ends even for an empty sample.
    for (int part = 1; out.size() < size; ++part)
        out += u"## Part "_s + QString::number(part) + u"\n\n"_s + sample + u"\n\n"_s;
    out.truncate(size);
    return out;
}

QString RepeatedAnswer::repeated(const QString &sample, qsizetype size)
{
    // An empty sample would never reach the size.
    if (sample.isEmpty())
        return {};
    QString out;
    while (out.size() < size)
        out += sample;
    out.truncate(size);
    return out;
}

} // namespace rillmark::samples
