/*
 * Builds the built-in dark code theme and answers which background and default text colour a theme
 * gives. The table maps a class name to a style, where an unset colour stays nullopt so that a
 * style can change the slant or weight alone. Both lookups go from the theme's own field to the
 * "root" entry and then to the caller's fallback.
 */
#include "render/syntax_theme.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace rillmark {

namespace {

SyntaxTheme makeAtomOneDark()
{
    SyntaxTheme theme;
    // Gives one style to several names. A name put twice would keep the later style, since
    // insert() replaces.
    auto put = [&](std::initializer_list<const char16_t *> names, SyntaxStyle style) {
        for (const char16_t *n : names)
            theme.styles.insert(QString::fromUtf16(n), style);
    };
    // The fields are colour, background, italic and bold. The theme's own background and default
    // colour stay unset here, so the lookups below find these two.
    put({u"root"}, {QColor(0xAB, 0xB2, 0xBF), QColor(0x28, 0x2C, 0x34), false, false});
    put({u"comment", u"quote"}, {QColor(0x5C, 0x63, 0x70), std::nullopt, true, false});
    put({u"doctag", u"keyword", u"formula"}, {QColor(0xC6, 0x78, 0xDD), std::nullopt, false, false});
    put({u"section", u"name", u"selector-tag", u"deletion", u"subst"},
        {QColor(0xE0, 0x6C, 0x75), std::nullopt, false, false});
    put({u"literal"}, {QColor(0x56, 0xB6, 0xC2), std::nullopt, false, false});
    put({u"string", u"regexp", u"addition", u"attribute", u"meta-string"},
        {QColor(0x98, 0xC3, 0x79), std::nullopt, false, false});
    put({u"built_in", u"title.class_"}, {QColor(0xE6, 0xC0, 0x7B), std::nullopt, false, false});
    put({u"attr", u"variable", u"template-variable", u"type", u"selector-class", u"selector-attr",
         u"selector-pseudo", u"number"},
        {QColor(0xD1, 0x9A, 0x66), std::nullopt, false, false});
    put({u"symbol", u"bullet", u"link", u"meta", u"selector-id", u"title"},
        {QColor(0x61, 0xAE, 0xEE), std::nullopt, false, false});
    put({u"emphasis"}, {std::nullopt, std::nullopt, true, false});
    put({u"strong"}, {std::nullopt, std::nullopt, false, true});
    return theme;
}

} // namespace

SyntaxTheme SyntaxTheme::atomOneDark()
{
    // Made once: every document and highlighter holds a copy, and the copies share one table.
    static const SyntaxTheme theme = makeAtomOneDark();
    // A caller that changes its copy detaches it, and the static table stays as it was.
    return theme;
}

QColor SyntaxTheme::effectiveBackground(const QColor &fallback) const
{
    if (background)
        return *background;
    const auto root = styles.constFind(u"root"_s);
    // A missing root entry and one without a background both lead to the fallback.
    if (root != styles.cend() && root->background)
        return *root->background;
    return fallback;
}

QColor SyntaxTheme::effectiveDefaultColor(const QColor &fallback) const
{
    if (defaultColor)
        return *defaultColor;
    const auto root = styles.constFind(u"root"_s);
    if (root != styles.cend() && root->color)
        return *root->color;
    return fallback;
}

} // namespace rillmark
