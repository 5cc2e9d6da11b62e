#include "feature/chat/view/markdown_sanitizer.h"

#include <QRegularExpression>
#include <QUrl>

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

} // namespace

QString MarkdownSanitizer::cleanLine(QStringView line, bool &fence, bool sparedLastLine)
{
    QString unwrapped = unwrapInlineUrlCodeSpans(line);
    const QString trimmed = unwrapped.trimmed();
    if (trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~")) {
        fence = !fence;
        return unwrapped;
    }
    if (fence || !trimmed.startsWith(u"![") || sparedLastLine)
        return unwrapped;
    if (!standaloneImageRe().match(trimmed).hasMatch())
        return u"Image unavailable"_s;
    return unwrapped;
}

void MarkdownSanitizer::reset()
{
    _raw.clear();
    _rawLength = 0;
    _cleaned.clear();
    _fence = false;
}

QString MarkdownSanitizer::clean(const QString &text, bool streaming)
{
    if (!QStringView(text).startsWith(QStringView(_raw).first(_rawLength)))
        reset();
    // Complete lines after the kept ones join the kept part; the last line is cleaned on its own.
    qsizetype at = _rawLength;
    for (qsizetype end = text.indexOf(u'\n', at); end >= 0; end = text.indexOf(u'\n', at)) {
        _cleaned += cleanLine(QStringView(text).sliced(at, end - at), _fence, false);
        _cleaned += u'\n';
        at = end + 1;
    }
    // The text itself, shared rather than copied: its beginning up to `at` is what was cleaned.
    _raw = text;
    _rawLength = at;
    bool fence = _fence;
    return _cleaned + cleanLine(QStringView(text).sliced(at), fence, streaming);
}

} // namespace osvara::chat
