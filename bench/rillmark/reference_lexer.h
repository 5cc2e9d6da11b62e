#pragma once

#include "render/syntax_theme.h"

#include <QList>
#include <QString>
#include <optional>

// A small lexer per language that marks comments, strings, numbers, keywords, literals, built-ins,
// types and titles with highlight.js class names. Unknown languages give nothing (plain text).
namespace rillmark_reference {
using rillmark::SyntaxTheme;
using rillmark::SyntaxStyle;

struct HighlightSpan {
    qsizetype start = 0;
    qsizetype length = 0;
    QString className;
    bool operator==(const HighlightSpan &) const = default;
};

class CodeHighlighter {
public:
    // The canonical name of a language or alias ("py" -> "python"), or none when it is not known.
    static std::optional<QString> canonicalLanguage(const QString &language);
    static std::optional<QList<HighlightSpan>> highlight(QStringView code, const QString &language);
    // Rich text of the code with the theme's colours; plain escaped text for an unknown language.
    static QString toHtml(QStringView code, const QString &language, const SyntaxTheme &theme);
};

} // namespace rillmark_reference
