/*
 * Reads highlighter HTML back into runs over the code's own positions, and writes such runs out as
 * themed rich text. The reader keeps a stack of open scopes and compares each decoded character
 * with the code, giving up at the first mismatch, so the runs it returns are in order and don't
 * overlap. The writer takes its text from the code, not from the HTML, and gets the CSS for a run
 * from highlightStyle.
 */
#include "render/highlight_markup.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

// "hljs-title function_" -> "title.function_"; a sub-language's "language-css" has no scope.
QString scopeOfClass(QStringView classes)
{
    const auto parts = classes.split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty() || !parts.first().startsWith(u"hljs-"))
        return {};
    QString scope = parts.first().mid(5).toString();
    for (qsizetype i = 1; i < parts.size(); ++i)
        scope += u'.' + parts[i];
    return scope;
}

struct Entity {
    QStringView text;
    QChar ch;
};
constexpr Entity kEntities[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&#x27;", u'\''}};

// A later style replaces the colour but can only add italic or bold: an inner scope can't switch
// off what an outer one set.
void apply(SyntaxStyle &into, const SyntaxStyle &style)
{
    if (style.color)
        into.color = style.color;
    into.italic = into.italic || style.italic;
    into.bold = into.bold || style.bold;
}

} // namespace

QString highlightStyle(const QStringList &scopes, const SyntaxTheme &theme)
{
    SyntaxStyle merged;
    for (const QString &scope : scopes) {
        // Looks up ever longer prefixes, so the more specific entry is applied last. For
        // "title.function_" the dot is at 5: the first key is "title", then no further dot is
        // found and the whole scope is the last key.
        qsizetype dot = scope.indexOf(u'.');
        while (true) {
            const QString key = dot < 0 ? scope : scope.left(dot);
            const auto found = theme.styles.constFind(key);
            if (found != theme.styles.cend())
                apply(merged, *found);
            if (dot < 0)
                break;
            dot = scope.indexOf(u'.', dot + 1);
        }
    }
    QString css;
    if (merged.color)
        css += u"color:"_s + merged.color->name(QColor::HexRgb) + u';';
    if (merged.italic)
        css += u"font-style:italic;"_s;
    if (merged.bold)
        css += u"font-weight:700;"_s;
    return css;
}

std::optional<HighlightSpans> parseHighlightHtml(QStringView html, QStringView code)
{
    static constexpr QStringView open = u"<span class=\"";
    static constexpr QStringView close = u"</span>";
    HighlightSpans spans;
    QStringList stack;
    qsizetype at = 0; // position in the code
    qsizetype runStart = 0;
    // Closes the run that began at the last tag. For "int x" with "int" in a keyword span this
    // gives start 0, length 3; " x" lies outside any span, so it gets no run.
    auto endRun = [&] {
        if (at > runStart && !stack.isEmpty())
            spans.append({runStart, at - runStart, stack});
        runStart = at;
    };
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == u'<') {
            // Has to come before the stack changes, since the run takes the scopes that were open
            // over its text.
            endRun();
            if (html.sliced(i).startsWith(open)) {
                const qsizetype end = html.indexOf(u"\">", i + open.size());
                if (end < 0)
                    return std::nullopt;
                const QStringView classes = html.sliced(i + open.size(), end - i - open.size());
                // A quote or "<" here means that the "\">" found belongs to a longer attribute
                // list or to a later tag.
                if (classes.contains(u'<') || classes.contains(u'"'))
                    return std::nullopt;
                // A class without a scope is pushed as an empty string, so that its closing tag
                // has an entry of its own to remove.
                stack.append(scopeOfClass(classes));
                i = end + 2;
            } else if (html.sliced(i).startsWith(close) && !stack.isEmpty()) {
                stack.removeLast();
                i += close.size();
            } else {
                return std::nullopt;
            }
            continue;
        }
        QChar decoded = c;
        qsizetype width = 1;
        if (c == u'&') {
            // Zero marks an entity not in the table. A known one moves the two positions
            // differently: "&amp;" takes 5 units of HTML but 1 of the code.
            width = 0;
            for (const Entity &e : kEntities) {
                if (html.sliced(i).startsWith(e.text)) {
                    decoded = e.ch;
                    width = e.text.size();
                    break;
                }
            }
            if (width == 0)
                return std::nullopt;
        } else if (c == u'>') {
            return std::nullopt;
        }
        if (at >= code.size() || code[at] != decoded)
            return std::nullopt;
        ++at;
        i += width;
    }
    endRun();
    // Rejects spans left open and HTML whose text stops before the code does.
    if (!stack.isEmpty() || at != code.size())
        return std::nullopt;
    // Runs whose scopes carry no name (a sub-language's wrapper only) need no span.
    spans.removeIf([](const HighlightSpan &s) {
        return std::all_of(s.scopes.cbegin(), s.scopes.cend(),
                           [](const QString &scope) { return scope.isEmpty(); });
    });
    return spans;
}

QString highlightedRichText(QStringView code, const HighlightSpans &spans, const SyntaxTheme &theme)
{
    QString out;
    out.reserve(code.size() * 2 + 16);
    out += u"<pre>"_s;
    QHash<QString, QString> cssCache;
    qsizetype at = 0;
    for (const HighlightSpan &span : spans) {
        // A run that overlaps what is already written or reaches past the code is passed over.
        // `at` stays put, so its text still goes out, unstyled, with the next plain stretch.
        if (span.start < at || span.start + span.length > code.size())
            continue;
        out += code.sliced(at, span.start - at).toString().toHtmlEscaped();
        // Scopes read by parseHighlightHtml contain no spaces, since class names are split at
        // them, so the joined key keeps different lists apart.
        const QString key = span.scopes.join(u' ');
        auto css = cssCache.constFind(key);
        if (css == cssCache.cend())
            css = cssCache.insert(key, highlightStyle(span.scopes, theme));
        const QString text = code.sliced(span.start, span.length).toString().toHtmlEscaped();
        if (css->isEmpty())
            out += text;
        else
            out += u"<span style=\""_s + *css + u"\">"_s + text + u"</span>"_s;
        at = span.start + span.length;
    }
    out += code.sliced(at).toString().toHtmlEscaped();
    out += u"</pre>"_s;
    return out;
}

QString plainRichText(QStringView code)
{
    return u"<pre>"_s + code.toString().toHtmlEscaped() + u"</pre>"_s;
}

} // namespace rillmark
