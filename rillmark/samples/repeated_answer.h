#pragma once

#include <QString>

namespace rillmark::samples {

// A long answer made of a sample answer read again and again, cut at its size.
class RepeatedAnswer {
public:
    // The sample under numbered headings ("## Part 1", "## Part 2", ...), a blank line after each
    // copy.
    static QString numberedParts(const QString &sample, qsizetype size);
    // The sample end to end; empty for an empty sample.
    static QString repeated(const QString &sample, qsizetype size);
};

} // namespace rillmark::samples
