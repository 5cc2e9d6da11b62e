/*
 * Splits a block's raw text into a flat list of inline tokens in one pass from left to right.
 * Plain units gather in a buffer, which is flushed as a text token before any other token is
 * emitted, so the output keeps the order of the text. An opener that finds no match joins the
 * buffer as text and the scan goes on after it. Meanwhile `reach` follows how far ahead the
 * decisions have read, which tells at each line break whether the tokens so far are final and a
 * later scan may resume there.
 */
#include "parser/inline_tokenizer.h"

#include "parser/repair.h"
#include "parser/text_utils.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

const QRegularExpression &autolinkRe()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(u"^(?:https?://[^\\s<>\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}"
                             u"\\x{202f}\\x{205f}\\x{3000}\\x{feff}]+|mailto:[^\\s<>@\\x{a0}\\x{1680}"
                             u"\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}]+@"
                             u"[^\\s<>\\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}"
                             u"\\x{205f}\\x{3000}\\x{feff}]+)$"_s);
        r.optimize();
        return r;
    }();
    return re;
}

// The class "[\\`*_{}\[\]()#+\-.!~|]".
constexpr bool isEscapable(char16_t c)
{
    switch (c) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'{':
    case u'}':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'#':
    case u'+':
    case u'-':
    case u'.':
    case u'!':
    case u'~':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Look-ups shared by every link attempt of one scan, built on first need so that text with many
// unmatched "[" or unterminated addresses stays linear.
class LinkScanner {
public:
    explicit LinkScanner(QStringView text) : _text(text) {}

    // The "]" that closes the "[" at `open` (backslash pairs skipped), or -1.
    qsizetype closingBracket(qsizetype open)
    {
        // A built table has one entry more than the text has units, so empty can only mean not
        // built yet, even for an empty text.
        if (_partner.empty())
            buildPartners();
        return _partner[size_t(open)];
    }
    // First position at or after `from` holding one of `)`, space, tab, `"` (backslash pairs skipped).
    qsizetype addressEnd(qsizetype from)
    {
        if (_addressStop.empty())
            _addressStop =
                buildStops([](char16_t c) { return c == u')' || c == u' ' || c == u'\t' || c == u'"'; });
        return _addressStop[size_t(from)];
    }
    // First `"` at or after `from` (backslash pairs skipped), or the text's size when there is
    // none. The caller passes the place after the opening quote, or it would get that quote back.
    qsizetype titleEnd(qsizetype from)
    {
        if (_quoteStop.empty())
            _quoteStop = buildStops([](char16_t c) { return c == u'"'; });
        return _quoteStop[size_t(from)];
    }

private:
    // Pairs brackets with a stack, so nested ones match inside out: in "[a[b]c]" the "[" at 2 gets
    // 4 and the one at 0 gets 6. A "[" still on the stack at the end keeps -1.
    void buildPartners()
    {
        const qsizetype n = _text.size();
        _partner.assign(size_t(n) + 1, -1);
        std::vector<qsizetype> open;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = _text[i].unicode();
            if (c == u'\\' && i + 1 < n) {
                ++i;
            } else if (c == u'[') {
                open.push_back(i);
            } else if (c == u']' && !open.empty()) {
                _partner[size_t(open.back())] = i;
                open.pop_back();
            }
        }
    }
    // Fills the table from the end, so each entry copies the answer of a later one and a look-up
    // costs one read. A backslash takes the answer from two places on, which hides the unit it
    // escapes. The entry at the text's size stays valid and means no stop, as a look-up may start
    // there.
    template <class Stop> std::vector<qsizetype> buildStops(Stop isStop) const
    {
        const qsizetype n = _text.size();
        std::vector<qsizetype> stop(size_t(n) + 2, n);
        for (qsizetype i = n - 1; i >= 0; --i) {
            const char16_t c = _text[i].unicode();
            if (isStop(c))
                stop[size_t(i)] = i;
            else if (c == u'\\' && i + 1 < n)
                stop[size_t(i)] = stop[size_t(i + 2)];
            else
                stop[size_t(i)] = stop[size_t(i + 1)];
        }
        return stop;
    }

    QStringView _text;
    std::vector<qsizetype> _partner;
    std::vector<qsizetype> _addressStop;
    std::vector<qsizetype> _quoteStop;
};

struct LinkParseResult {
    LinkToken token;
    // The position after the closing ")", where the scan goes on.
    qsizetype end = -1;
};

qsizetype skipSpaces(QStringView text, qsizetype i)
{
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    return i;
}

// `reach`: the last position the attempt read (the text's size when it ran to the end).
std::optional<LinkParseResult> tryParseLink(QStringView text, qsizetype start, bool isImage,
                                            LinkScanner &scan, qsizetype &reach)
{
    const qsizetype n = text.size();
    reach = std::max(reach, start);
    if (start >= n || text[start] != u'[')
        return std::nullopt;
    const qsizetype close = scan.closingBracket(start);
    if (close < 0 || close + 1 >= n) {
        // Text added later could still bring the missing "]" or the "(" after it, so the failure
        // is not final and no line break from here on may become a resume point.
        reach = n;
        return std::nullopt;
    }
    reach = std::max(reach, close + 1);
    if (text[close + 1] != u'(')
        return std::nullopt;
    // For `[a](b "c")` the address runs from 4 to 5, the title's quotes stand at 6 and 8, the ")"
    // is found at 9 and the end is 10. The address may be empty, and backslashes inside text,
    // address and title are kept as written.
    qsizetype i = skipSpaces(text, close + 2);
    const qsizetype addressEnd = scan.addressEnd(i);
    const QStringView url = text.mid(i, addressEnd - i);
    i = skipSpaces(text, addressEnd);
    std::optional<QString> title;
    if (i < n && text[i] == u'"') {
        const qsizetype quote = scan.titleEnd(i + 1);
        if (quote >= n) {
            reach = n;
            return std::nullopt;
        }
        title = text.mid(i + 1, quote - i - 1).toString();
        i = skipSpaces(text, quote + 1);
    }
    reach = std::max(reach, i);
    if (i >= n || text[i] != u')')
        return std::nullopt;
    return LinkParseResult{
        LinkToken{text.mid(start + 1, close - start - 1).toString(), url.toString(), title, isImage}, i + 1};
}

bool isAddressEnd(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'<' || c == u'>' || c == u'"' || c == u'\'';
}

bool isTrailingPunctuation(char16_t c)
{
    return c == u'.' || c == u',' || c == u'!' || c == u'?' || c == u')' || c == u':' || c == u';';
}

// Whether `text` holds `prefix` at `p`; `reach` takes the last position compared.
bool holdsAt(QStringView text, qsizetype p, QStringView prefix, qsizetype &reach)
{
    for (qsizetype k = 0; k < prefix.size(); ++k) {
        if (p + k >= text.size()) {
            // The text ran out while it still agreed with the prefix, so a longer text could
            // complete it.
            reach = text.size();
            return false;
        }
        reach = std::max(reach, p + k);
        if (text[p + k] != prefix[k])
            return false;
    }
    return true;
}

} // namespace

InlineTokens InlineTokenizer::tokenize(QStringView text)
{
    return tokenize(text, 0, QString(), nullptr);
}

// Scans `whole` from `from`, with `pending` as text already gathered but not yet emitted.
// `resume`, when given, receives the last safe line break: the absolute position after it, the
// number of tokens this call had emitted and the buffer at that moment. For "a\nb" that is 2, 0
// and "a "; a scan started with these values gives the single text "a b" again.
InlineTokens InlineTokenizer::tokenize(QStringView whole, qsizetype from, QString pending,
                                       InlineResumePoint *resume)
{
    // The text before `from` ends in a line break that nothing after it changes: the scan goes on from
    // there over the rest alone (a "_" at its start follows the line break, no word character).
    const QStringView text = whole.mid(from);
    InlineTokens out;
    QString buffer = std::move(pending);
    // The last position any decision so far read: a line break at or after it ends text whose tokens
    // no later text can change.
    qsizetype reach = -1;
    if (resume)
        *resume = InlineResumePoint{};
    const auto flush = [&] {
        if (!buffer.isEmpty())
            out.append(InlineTextToken{std::exchange(buffer, QString())});
    };
    LinkScanner links(text);
    const qsizetype n = text.size();
    // It is searched again only once the scan has passed it, and the text's size stands for none,
    // so many "<" without a ">" cost one search.
    qsizetype nextGt = -1; // the first ">" after the last "<" tried
    qsizetype p = 0;
    while (p < n) {
        const char16_t c = text[p].unicode();
        // Whether this backslash escapes depends on the next unit, even when that is not there
        // yet.
        if (c == u'\\')
            reach = std::max(reach, p + 1);
        if (c == u'\\' && p + 1 < n && isEscapable(text[p + 1].unicode())) {
            buffer += text[p + 1];
            p += 2;
            continue;
        }
        if (c == u'\n') {
            // Two or more spaces or a backslash before the line break make a hard break and are
            // dropped from the text; otherwise the line break becomes one space.
            if (buffer.endsWith(u"  "_s)) {
                while (buffer.endsWith(u' '))
                    buffer.chop(1);
                flush();
                out.append(HardBreakToken{});
            } else if (buffer.endsWith(u'\\')) {
                buffer.chop(1);
                flush();
                out.append(HardBreakToken{});
            } else {
                buffer += u' ';
            }
            ++p;
            // A decision that read only up to the line break itself leaves `reach` at p - 1 at
            // most, which passes. One that ran to the end of the text set it to n, which p never
            // exceeds.
            if (resume && reach < p)
                *resume = InlineResumePoint{from + p, out.size(), buffer};
            continue;
        }
        if (c == u'`') {
            qsizetype d = p;
            while (d < n && text[d] == u'`')
                ++d;
            const qsizetype r = d - p;
            const qsizetype e = findInlineCodeClose(text, d, r);
            reach = std::max(reach, e < 0 ? n : e + r);
            if (e < 0) {
                // The whole run becomes text at once; stepping by one unit would try its shorter
                // remainder as an opener of its own.
                buffer += text.mid(p, r);
                p = d;
                continue;
            }
            flush();
            QStringView code = text.mid(d, e - d);
            // One space is taken off each side so that code can begin or end with a backtick: "``
            // ` ``" gives "`". Code that is only blank keeps its spaces.
            if (code.size() >= 2 && code.front() == u' ' && code.back() == u' ' && !text::isBlank(code))
                code = code.mid(1, code.size() - 2);
            out.append(CodeSpanToken{code.toString()});
            p = e + r;
            continue;
        }
        if (c == u'h' && (holdsAt(text, p, u"http://", reach) || holdsAt(text, p, u"https://", reach))) {
            qsizetype e = p;
            while (e < n && !isAddressEnd(text[e].unicode()))
                ++e;
            // Taken before the trim below, since the unit that ended the address also decides
            // which punctuation is trailing.
            reach = std::max(reach, e);
            while (e - p > 8 && isTrailingPunctuation(text[e - 1].unicode()))
                --e;
            flush();
            out.append(AutolinkToken{text.mid(p, e - p).toString()});
            p = e;
            continue;
        }
        if (c == u'<') {
            if (nextGt <= p) {
                nextGt = text.indexOf(u'>', p + 1);
                if (nextGt < 0)
                    nextGt = n;
            }
            reach = std::max(reach, nextGt);
            if (nextGt < n) {
                const QStringView inner = text.mid(p + 1, nextGt - p - 1);
                if (autolinkRe().match(inner).hasMatch()) {
                    flush();
                    out.append(AutolinkToken{inner.toString()});
                    p = nextGt + 1;
                    continue;
                }
            }
            buffer += text[p];
            ++p;
            continue;
        }
        if (c == u'!')
            reach = std::max(reach, p + 1);
        if (c == u'!' && p + 1 < n && text[p + 1] == u'[') {
            if (auto link = tryParseLink(text, p + 1, true, links, reach)) {
                flush();
                out.append(std::move(link->token));
                p = link->end;
                continue;
            }
        }
        if (c == u'[') {
            if (auto link = tryParseLink(text, p, false, links, reach)) {
                flush();
                out.append(std::move(link->token));
                p = link->end;
                continue;
            }
        }
        if (c == u'*' || c == u'_') {
            qsizetype q = p;
            while (q < n && text[q] == c)
                ++q;
            reach = std::max(reach, q);
            const qsizetype r = q - p;
            // An underscore run between two word characters is text, as in "snake_case"; a run of
            // "*" there still gives delimiters.
            if (c == u'_' && p > 0 && q < n && text::isInlineWordChar(text[p - 1].unicode()) &&
                text::isInlineWordChar(text[q].unicode())) {
                buffer += text.mid(p, r);
                p = q;
                continue;
            }
            flush();
            // The run is split by length alone: "***" gives one strong and then one emphasis
            // delimiter, "****" two strong ones.
            for (qsizetype k = 0; k < r / 2; ++k)
                out.append(StrongDelimToken{});
            if (r % 2 == 1)
                out.append(EmphasisDelimToken{QString(QChar(c))});
            p = q;
            continue;
        }
        if (c == u'~')
            reach = std::max(reach, p + 1);
        if (c == u'~' && p + 1 < n && text[p + 1] == u'~') {
            flush();
            out.append(StrikeDelimToken{});
            p += 2;
            continue;
        }
        // Failed links and images end up here too, with only their first unit taken as text, so
        // delimiters inside the brackets still get their own tokens.
        buffer += text[p];
        ++p;
    }
    flush();
    return out;
}

} // namespace rillmark
