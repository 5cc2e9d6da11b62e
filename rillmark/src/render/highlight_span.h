#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One run of highlighted code: where it lies in the code and the highlight.js scopes around it, the
// outermost first ("title.function_" for a class attribute "hljs-title function_").
namespace rillmark {

struct HighlightSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    QStringList scopes;
    bool operator==(const HighlightSpan &) const = default;
};

using HighlightSpans = QList<HighlightSpan>;

} // namespace rillmark
