#pragma once

#include "render/highlight_span.h"
#include "render/syntax_theme.h"

#include <QString>
#include <QStringView>
#include <optional>

// highlight.js's HTML read back into runs of the code, and runs drawn as Qt rich text in a theme.
namespace rillmark {

// The runs of `html` (only <span class="..."> and </span> tags, the five HTML escapes), or none
// when the markup has anything else or its text is not exactly `code`.
std::optional<HighlightSpans> parseHighlightHtml(QStringView html, QStringView code);

// Rich text (inside <pre>) of the code with each run in its scopes' style; text outside runs is
// escaped plain text.
QString highlightedRichText(QStringView code, const HighlightSpans &spans, const SyntaxTheme &theme);

// The style of nested scopes as a style sheet, outer ones first; "title.function_" takes "title" and
// then its own entry, as the theme's class selectors do.
QString highlightStyle(const QStringList &scopes, const SyntaxTheme &theme);

// The code as escaped plain rich text (inside <pre>).
QString plainRichText(QStringView code);

} // namespace rillmark
