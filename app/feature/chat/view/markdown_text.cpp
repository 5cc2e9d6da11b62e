/*
 * Decides how chat text is cleaned, which links may open and what link data is drawn from a text.
 * The link checks work on parsed addresses by scheme, while the extractors scan the raw text with
 * patterns compiled once and give their results in text order. Only constant patterns and a field
 * list are kept between calls, so the functions can be called in any order.
 */
#include "feature/chat/view/markdown_text.h"

#include "feature/chat/model/link/link_metadata.h"
#include "feature/chat/view/markdown_sanitizer.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

bool hostHas(const QUrl &url)
{
    return !url.host().isEmpty();
}

} // namespace

// A new sanitizer starts with no kept lines, so each call cleans the whole text; for a growing
// text, one MarkdownSanitizer held across calls does less work.
QString sanitizeMarkdownText(const QString &text, bool streaming)
{
    return MarkdownSanitizer().clean(text, streaming);
}

bool isSafeUserLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return hostHas(url);
    if (scheme == u"mailto" || scheme == u"tel")
        return !url.path().isEmpty();
    return false;
}

bool isSafeAnswerLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return hostHas(url);
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return false;
}

QUrl outgoingLink(const QUrl &url)
{
    if (url.scheme().toLower() != u"mailto")
        return url;
    static const QStringList allowed{u"to"_s, u"cc"_s, u"subject"_s, u"body"_s};
    QUrlQuery kept;
    const QUrlQuery given(url);
    // Keys are compared decoded and in lower case but copied as given: ?Subject=Hi&bcc=x becomes
    // ?Subject=Hi. The result is built from scheme, path and these fields alone, so a fragment is
    // not carried over.
    for (const auto &[key, value] : given.queryItems(QUrl::FullyEncoded))
        if (allowed.contains(QUrl::fromPercentEncoding(key.toUtf8()).toLower()))
            kept.addQueryItem(key, value);
    QUrl out;
    out.setScheme(u"mailto"_s);
    out.setPath(url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (!kept.isEmpty())
        out.setQuery(kept.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return out;
}

bool isSourceCitation(const QString &text, const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        return false;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 30 || url.host().isEmpty())
        return false;
    static const QRegularExpression the(uR"(^the\s+)"_s);
    static const QRegularExpression words(uR"(\b(news|newspapers|media)\b)"_s);
    static const QRegularExpression other(uR"([^a-z0-9])"_s);
    static const QRegularExpression www(uR"(^www\.)"_s);
    // The order matters: the article and word patterns need the spaces, and the www pattern needs
    // its dot, all of which the last pattern strips.
    QString name = trimmed.toLower();
    name.remove(the);
    name.remove(words);
    name.remove(other);
    QString host = url.host().toLower();
    host.remove(www);
    host.remove(other);
    // An empty name is contained in any host, so short remainders, such as that of a name in a
    // non-Latin script, end here.
    if (name.size() < 3)
        return false;
    if (host.contains(name))
        return true;
    return name.size() >= 4 && host.startsWith(name.left(4));
}

QList<StandaloneLinkBlock> extractStandaloneLinkBlocks(const QString &text)
{
    struct Line {
        QString content;
        qsizetype start;
        qsizetype end;
    };
    QList<Line> lines;
    qsizetype at = 0;
    while (at <= text.size()) {
        const qsizetype nl = text.indexOf(u'\n', at);
        if (nl < 0) {
            lines.append({text.mid(at), at, text.size()});
            break;
        }
        lines.append({text.mid(at, nl - at), at, nl + 1});
        at = nl + 1;
    }
    static const QRegularExpression source(uR"(^\s*(?:[-*]\s+)?Source:\s*(.+?)\s*$)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression link(uR"(^\s*Link:\s*(https?://\S+)\s*$)"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(uR"(^\s*(?:Link:\s*)?(https?://\S+)\s*$)"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    QList<StandaloneLinkBlock> out;
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const auto s = source.match(lines[j].content);
        // A pair becomes one block: lines of 11 and 25 characters at the start of the text, each
        // with its line break, give a block from 0 to 38. The link line is then skipped, or the
        // bare pattern would report it again. If the address does not normalize, both lines are
        // tried on their own.
        if (s.hasMatch() && j + 1 < lines.size()) {
            const auto l = link.match(lines[j + 1].content);
            if (l.hasMatch()) {
                if (const auto url = normalizeLinkUrl(l.captured(1))) {
                    out.append({lines[j].start, lines[j + 1].end, *url, s.captured(1).trimmed(), 28});
                    ++j;
                    continue;
                }
            }
        }
        const auto b = bare.match(lines[j].content);
        if (b.hasMatch()) {
            if (const auto url = normalizeLinkUrl(b.captured(1)))
                out.append({lines[j].start, lines[j].end, *url, std::nullopt, 0});
        }
    }
    return out;
}

QList<LinkPreviewTarget> extractLinkPreviewTargets(const QString &text)
{
    struct Candidate {
        qsizetype start = 0;
        QString label;
        bool hasLabel = false;
        QString url;
    };
    QList<Candidate> candidates;
    QList<std::pair<qsizetype, qsizetype>> spans;
    static const QRegularExpression mdLink(uR"(\[([^\]]+)\]\((https?://[^\s)]+)\))"_s);
    static const QRegularExpression bareUrl(uR"(https?://[^\s<>()\[\]]+)"_s);
    static const QRegularExpression trailing(uR"([.,;:!?]+$)"_s);
    // Markdown links go first and record their spans, so that the second scan does not count the
    // address inside them again. One whose address does not normalize records no span, and its
    // address gets a second try as a bare one.
    auto it = mdLink.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const auto url = normalizeLinkUrl(m.captured(2));
        if (!url)
            continue;
        candidates.append({m.capturedStart(), m.captured(1).trimmed(), true, *url});
        spans.append({m.capturedStart(), m.capturedEnd()});
    }
    it = bareUrl.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const qsizetype start = m.capturedStart();
        if (std::any_of(spans.begin(), spans.end(),
                        [&](const auto &s) { return s.first <= start && start < s.second; }))
            continue;
        QString address = m.captured(0);
        address.remove(trailing);
        const auto url = normalizeLinkUrl(address);
        if (!url)
            continue;
        candidates.append({start, QString(), false, *url});
    }
    // The two scans append one after the other; sorting by start brings back text order. That
    // order decides which label survives when an address repeats: the first occurrence wins, even
    // without a label.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.start < b.start; });
    QList<LinkPreviewTarget> out;
    QSet<QString> seen;
    for (const Candidate &c : candidates) {
        if (seen.contains(c.url))
            continue;
        seen.insert(c.url);
        out.append({c.url, c.hasLabel ? std::optional<QString>(c.label) : std::nullopt});
    }
    return out;
}

QStringList markdownImageUrls(const QString &text)
{
    // The closing parenthesis is not required and a title after the address is not captured, so an
    // image still being streamed gives its address as far as it has come.
    static const QRegularExpression re(uR"(!\[[^\]]*\]\((https?://[^\s)]+))"_s);
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

} // namespace osvara::chat
