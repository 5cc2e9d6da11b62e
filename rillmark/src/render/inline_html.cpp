#include "render/inline_html.h"

#include "parser/inline_tokenizer.h"
#include "parser/repair.h"
#include "render/inline_object_source.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace rillmark {
namespace {

bool isSpace(QChar c)
{
    return c.isSpace();
}

QString colorCss(const QColor &c, double opacity = 1.0)
{
    if (opacity >= 1.0 && c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF() * opacity, 0, 'f',
                                                                                3);
}

struct Emphasis {
    int strong = 0;
    int emphasis = 0;
    int strike = 0;

    QString css() const
    {
        QString s;
        if (strong > 0)
            s += u"font-weight:700;"_s;
        if (emphasis > 0)
            s += u"font-style:italic;"_s;
        if (strike > 0)
            s += u"text-decoration:line-through;"_s;
        return s;
    }
};

void toggle(int &counter)
{
    counter = counter == 0 ? 1 : counter - 1;
}

// `out += a + b` with a string builder reserves the exact size: a long text built run by run would be
// copied whole for every run. Appending the joined piece grows `out` with room to spare.
void appendPiece(QString &out, const QString &piece)
{
    out.append(piece);
}

void appendSpan(QString &out, QStringView text, const QString &css)
{
    if (text.isEmpty())
        return;
    const QString escaped = text.toString().toHtmlEscaped();
    if (css.isEmpty()) {
        out += escaped;
        return;
    }
    appendPiece(out, u"<span style=\""_s + css + u"\">"_s + escaped + u"</span>"_s);
}

// One text run: the revealed head in full, then each new word at its own opacity.
int appendAnimated(InlineHtml &result, QStringView run, const QString &css, const InlineStyle &style,
                   int offset, int &wordIndex, const RevealState &reveal, qsizetype &steady)
{
    QString &out = result.html;
    const int n = int(run.size());
    const int done = std::clamp(reveal.prevContentLength - offset, 0, n);
    appendSpan(out, run.first(done), css);
    QStringView rest = run.sliced(done);
    if (!reveal.streaming || rest.isEmpty()) {
        appendSpan(out, rest, css);
        return offset + n;
    }
    if (steady < 0)
        steady = out.size();
    qsizetype i = 0;
    while (i < rest.size()) {
        qsizetype j = i;
        const bool space = isSpace(rest[i]);
        while (j < rest.size() && isSpace(rest[j]) == space)
            ++j;
        const QStringView piece = rest.sliced(i, j - i);
        if (space) {
            appendSpan(out, piece, css);
        } else if (reveal.covered) {
            ++wordIndex;
            result.fadingStarts << int(out.size());
            appendSpan(out, piece, css);
            result.fadingEnds << int(out.size());
        } else {
            const double f = std::clamp(
                (reveal.elapsedMs - double(reveal.staggerMs) * wordIndex) / reveal.durationMs, 0.0, 1.0);
            ++wordIndex;
            appendSpan(out, piece, css + u"color:"_s + colorCss(style.textColor, f) + u';');
        }
        i = j;
    }
    return offset + n;
}

bool parsesAsUri(const QString &url)
{
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() && !url.trimmed().isEmpty();
}

// An inline picture inside its anchor, centred on the line; recorded for assistive technology.
// The alt text is what a copy of the selected text holds in the picture's place.
void appendObject(InlineHtml &out, const InlineObject &object, const QString &anchor, const QString &kind,
                  const QString &copyText)
{
    const int width = std::max(1, int(std::ceil(object.size.width())));
    const int height = std::max(1, int(std::ceil(object.size.height())));
    appendPiece(out.html, u"<a href=\""_s + anchor.toHtmlEscaped() +
                              u"\" style=\"text-decoration:none;\"><img src=\""_s +
                              object.source.toHtmlEscaped() + u"\" alt=\""_s + copyText.toHtmlEscaped() +
                              u"\" width=\""_s + QString::number(width) + u"\" height=\""_s +
                              QString::number(height) + u"\" style=\"vertical-align:middle;\"/></a>"_s);
    out.objects << QVariantMap{{u"kind"_s, kind},
                               {u"anchor"_s, anchor},
                               {u"name"_s, object.accessibleName},
                               {u"source"_s, object.source},
                               {u"width"_s, width},
                               {u"height"_s, height}};
}

void appendLink(QString &out, const QString &label, const QString &url, const Emphasis &em,
                const InlineStyle &style)
{
    const QString css = em.css() + u"color:"_s + colorCss(style.linkColor) + u";text-decoration:underline;"_s;
    // The engine's placeholder for a half-written address, or an address that does not parse, is drawn
    // as a link but leads nowhere.
    if (url == QStringView(kIncompleteLinkUrl) || !parsesAsUri(url)) {
        appendSpan(out, label, css);
        return;
    }
    appendPiece(out, u"<a href=\""_s + url.toHtmlEscaped() + u"\" style=\""_s + css + u"\">"_s +
                         label.toHtmlEscaped() + u"</a>"_s);
}

} // namespace

int animatedSegmentCount(QStringView text)
{
    int count = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool word = !isSpace(c);
        if (word && !inWord)
            ++count;
        inWord = word;
    }
    return count;
}

int inlineRevealDurationMs(QStringView text)
{
    const int count = animatedSegmentCount(text);
    return count <= 1 ? 150 : 150 + 40 * (count - 1);
}

namespace {

// A buffer for a build's rich text that begins with `prefix` and has room for `room` units: one of
// `recent` that nothing else holds any more (keeping the units it has alike), else a new one.
QString bufferFor(QString (&recent)[InlineHtmlResume::kRecent],
                  const qsizetype (&alike)[InlineHtmlResume::kRecent], QStringView prefix, qsizetype room)
{
    QString out;
    qsizetype same = 0;
    for (int k = InlineHtmlResume::kRecent - 1; k >= 0; --k) {
        if (recent[k].isDetached()) {
            out = std::move(recent[k]);
            recent[k] = QString();
            same = std::min({alike[k], out.size(), prefix.size()});
            break;
        }
    }
    out.truncate(same);
    // Grown by half again when short, so that a paragraph growing by a line does not reallocate it
    // with every chunk.
    if (out.capacity() < room)
        out.reserve(room + room / 2);
    out.append(prefix.sliced(same));
    return out;
}

} // namespace

InlineHtml buildInlineHtml(QStringView text, const InlineStyle &style, const RevealState &reveal,
                           InlineObjectSource *objects, InlineHtmlResume *resume)
{
    // Text before `offset` is drawn as one span per run, independent of the reveal: every word there
    // shows in full, or nothing is revealed at all.
    const auto plainBefore = [&reveal](int offset) {
        return offset <= reveal.prevContentLength || (reveal.prevContentLength <= 0 && !reveal.streaming);
    };
    InlineHtml result;
    Emphasis em;
    int offset = 0;
    int wordIndex = 0;
    qsizetype from = 0;
    QString pending;
    // The buffers of the last builds, held here while the resume state is rewritten.
    QString recent[InlineHtmlResume::kRecent];
    qsizetype recentAlike[InlineHtmlResume::kRecent] = {};
    if (resume) {
        for (int k = 0; k < InlineHtmlResume::kRecent; ++k) {
            recent[k] = std::move(resume->recent[k]);
            recentAlike[k] = resume->recentAlike[k];
        }
    }
    qsizetype used = 0; // units of the kept rich text this build begins with
    if (resume && resume->point.position > 0 && resume->style == style && plainBefore(resume->offset) &&
        text.startsWith(resume->text)) {
        // Room for the new lines' rich text, so that appending does not copy it all again.
        used = resume->htmlLength;
        result.html = bufferFor(recent, recentAlike, QStringView(resume->html).first(used),
                                used + 4 * (text.size() - resume->point.position) + 256);
        em = Emphasis{resume->strong, resume->emphasis, resume->strike};
        offset = resume->offset;
        from = resume->point.position;
        pending = resume->point.pending;
    } else if (resume) {
        *resume = InlineHtmlResume{};
        std::fill(std::begin(recentAlike), std::end(recentAlike), 0);
    }
    qsizetype steady = -1;
    InlineResumePoint point;
    const InlineTokens tokens = InlineTokenizer::tokenize(text, from, pending, resume ? &point : nullptr);
    // Keeps the build's state at the new resume point, once it passes one further on than the kept one;
    // the rich text itself is taken when the build ends, shared rather than copied.
    bool kept = false;
    const auto keep = [&] {
        if (!resume || point.position <= resume->point.position || !result.objects.isEmpty() ||
            !plainBefore(offset))
            return;
        *resume = InlineHtmlResume{text.first(point.position).toString(),
                                   point,
                                   QString(),
                                   result.html.size(),
                                   em.strong,
                                   em.emphasis,
                                   em.strike,
                                   offset,
                                   style,
                                   {},
                                   {}};
        kept = true;
    };
    for (qsizetype index = 0; index < tokens.size(); ++index) {
        if (index == point.tokens)
            keep();
        const InlineToken &token = tokens[index];
        if (std::holds_alternative<StrongDelimToken>(token)) {
            toggle(em.strong);
        } else if (std::holds_alternative<EmphasisDelimToken>(token)) {
            toggle(em.emphasis);
        } else if (std::holds_alternative<StrikeDelimToken>(token)) {
            toggle(em.strike);
        } else if (const auto *t = std::get_if<InlineTextToken>(&token)) {
            offset = appendAnimated(result, t->text, em.css(), style, offset, wordIndex, reveal, steady);
        } else if (const auto *c = std::get_if<CodeSpanToken>(&token)) {
            appendSpan(result.html, c->code,
                       em.css() + u"font-family:monospace;background-color:"_s +
                           colorCss(style.codeBackground) + u';');
            offset += int(c->code.size());
        } else if (std::holds_alternative<HardBreakToken>(token)) {
            result.html += u"<br/>"_s;
            offset += 1;
        } else if (const auto *a = std::get_if<AutolinkToken>(&token)) {
            appendLink(result.html, a->url, a->url, em, style);
            offset += int(a->url.size());
        } else if (const auto *l = std::get_if<LinkToken>(&token)) {
            if (!l->isImage) {
                std::optional<InlineObject> chip;
                if (objects && l->url != QStringView(kIncompleteLinkUrl) && parsesAsUri(l->url))
                    chip = objects->linkChip(l->text, QUrl(l->url, QUrl::StrictMode));
                if (chip)
                    appendObject(result, *chip, l->url, u"chip"_s, l->text);
                else
                    appendLink(result.html, l->text, l->url, em, style);
                offset += int(l->text.size());
            } else if (const auto image = objects ? objects->inlineImage(l->text, l->url) : std::nullopt) {
                appendObject(result, *image, QStringView(kImageAnchorPrefix) + l->url, u"image"_s, l->text);
            } else {
                const QString label = l->text.trimmed().isEmpty()
                                          ? (style.imagesAsLinks ? u"Image link"_s : u"Image"_s)
                                          : l->text.trimmed();
                // An image link that may not open is muted, not underlined and not tappable.
                const bool opens = !style.imagesAsLinks || !objects || objects->imageLinkOpens(l->url);
                const QColor color = style.imagesAsLinks && opens ? style.linkColor : style.mutedColor;
                const QString css = em.css() + u"color:"_s + colorCss(color) + u';';
                if (opens) {
                    const QString href = QStringView(kImageAnchorPrefix) + l->url;
                    appendPiece(result.html, u"<a href=\""_s + href.toHtmlEscaped() + u"\" style=\""_s + css +
                                                 u"text-decoration:underline;\">\U0001F5BC "_s +
                                                 label.toHtmlEscaped() + u"</a>"_s);
                } else {
                    appendSpan(result.html, QString(u"\U0001F5BC "_s + label), css);
                }
            }
        }
    }
    if (point.tokens == tokens.size())
        keep();
    if (kept)
        resume->html = result.html;
    if (resume) {
        // This build's text and those before it, with what each has alike with the kept text.
        for (int k = InlineHtmlResume::kRecent - 1; k >= 1; --k) {
            resume->recent[k] = std::move(recent[k - 1]);
            resume->recentAlike[k] = kept ? std::min(recentAlike[k - 1], used) : recentAlike[k - 1];
        }
        resume->recent[0] = result.html;
        resume->recentAlike[0] = kept ? result.html.size() : used;
    }
    result.visibleLength = offset;
    result.steadyLength = steady < 0 ? result.html.size() : steady;
    return result;
}

} // namespace rillmark
