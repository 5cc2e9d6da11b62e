#include "feature/chat/view/markdown_sanitizer.h"

#include "feature/chat/view/growing_text.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

const QRegularExpression &standaloneImageRe()
{
    static const QRegularExpression re(uR"(^!\[[^\]]*\]\(https?://[^\s)]+(?:\s+"[^"]*")?\)$)"_s);
    return re;
}

bool hasWhiteSpace(QStringView s)
{
    for (QChar c : s)
        if (c.isSpace())
            return true;
    return false;
}

// A run of backticks, content without backticks or line breaks, the same run again; a span that
// holds only a web address becomes that address. Spans never cross a line break.
QString unwrapInlineUrlCodeSpans(QStringView line)
{
    if (!line.contains(u'`'))
        return line.toString();
    static const QRegularExpression re(uR"((`+)([^`\n]+)\1)"_s);
    QString out;
    qsizetype at = 0;
    auto it = re.globalMatch(line);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString content = m.captured(2);
        const QUrl url(content, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        const bool bare = content == content.trimmed() && !hasWhiteSpace(content);
        out += line.sliced(at, m.capturedStart() - at);
        if (bare && url.isValid() && (scheme == u"http" || scheme == u"https"))
            out += content;
        else
            out += m.capturedView(0);
        at = m.capturedEnd();
    }
    out += line.sliced(at);
    return out;
}

// Whether a streamed line may still grow into a standalone web image: its address, as far as it has
// come, is empty or on its way to "http://" or "https://". A file:, data: or relative one never is.
bool mayBecomeWebImage(QStringView trimmed)
{
    const qsizetype close = trimmed.indexOf(u"](");
    if (close < 0)
        return !trimmed.contains(u']');
    QStringView address = trimmed.sliced(close + 2);
    for (qsizetype i = 0; i < address.size(); ++i)
        if (address[i].isSpace() || address[i] == u')') {
            address = address.first(i);
            break;
        }
    for (const QStringView scheme : {QStringView(u"http://"), QStringView(u"https://")}) {
        const qsizetype n = std::min(address.size(), scheme.size());
        if (address.first(n) == scheme.first(n))
            return true;
    }
    return false;
}

} // namespace

QString MarkdownSanitizer::cleanLine(QStringView line, bool &fence, bool sparedLastLine)
{
    QString unwrapped = unwrapInlineUrlCodeSpans(line);
    const QString trimmed = unwrapped.trimmed();
    if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~")) {
        fence = !fence;
        return unwrapped;
    }
    if (fence || !trimmed.startsWith(u"![") || (sparedLastLine && mayBecomeWebImage(trimmed)))
        return unwrapped;
    if (!standaloneImageRe().match(trimmed).hasMatch())
        return u"Image unavailable"_s;
    return unwrapped;
}

void MarkdownSanitizer::reset()
{
    _raw.clear();
    _kept = 0;
    _cleaned.clear();
    _changed = false;
    _fence = false;
}

QString MarkdownSanitizer::clean(const QString &text, bool streaming)
{
    if (!beginsWithPrefixOf(text, _raw, _kept))
        reset();
    // The previous text is held, not its kept part copied: a streamed answer's revision is up to
    // hundreds of kilobytes and comes several times a second.
    _raw = text;
    // Complete lines after the kept ones join the kept part; the last line is cleaned on its own.
    qsizetype at = _kept;
    for (qsizetype end = text.indexOf(u'\n', at); end >= 0; end = text.indexOf(u'\n', at)) {
        const QStringView line = QStringView(text).sliced(at, end - at);
        const QString cleaned = cleanLine(line, _fence, false);
        if (!_changed && cleaned != line) {
            _changed = true;
            _cleaned = text.left(at);
        }
        if (_changed) {
            _cleaned += cleaned;
            _cleaned += u'\n';
        }
        at = end + 1;
    }
    _kept = at;
    bool fence = _fence;
    const QStringView tail = QStringView(text).sliced(at);
    const QString last = cleanLine(tail, fence, streaming);
    if (!_changed && last == tail)
        return text;
    return (_changed ? _cleaned : text.left(at)) + last;
}

} // namespace osvara::chat
