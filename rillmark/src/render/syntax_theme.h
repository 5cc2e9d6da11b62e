#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <optional>

// Colours of code blocks, keyed by highlight.js class names; "root" styles the code as a whole.
namespace rillmark {

struct SyntaxStyle {
    std::optional<QColor> color;
    std::optional<QColor> background;
    bool italic = false;
    bool bold = false;
    bool operator==(const SyntaxStyle &) const = default;
};

struct SyntaxTheme {
    QHash<QString, SyntaxStyle> styles;
    std::optional<QColor> background;
    std::optional<QColor> defaultColor;

    static SyntaxTheme atomOneDark();
    QColor effectiveBackground(const QColor &fallback) const;
    QColor effectiveDefaultColor(const QColor &fallback) const;
    bool operator==(const SyntaxTheme &) const = default;
};

} // namespace rillmark
