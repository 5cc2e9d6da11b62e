/*
 * Keeps two maps in step, character to agent and agent id to character. Only tokenFor writes them
 * and nothing is removed, so a token issued once keeps resolving in whatever text is passed in
 * later. The readers walk a text by code points and look each one up, leaving characters not
 * issued here as ordinary text. The free functions at the end only join strings and take a token
 * that was already issued.
 */
#include "feature/chat/controller/composer_mini_app/mini_app_text_editing_controller.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

QString trimmedEnd(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString fromCodePoint(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

} // namespace

QList<char32_t> codePointsOf(const QString &text)
{
    QList<char32_t> out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            // A surrogate without its partner is kept as its own value, so malformed text loses
            // nothing here.
            out.append(c.unicode());
        }
    }
    return out;
}

QString MiniAppTextEditingController::tokenFor(const SelectedMiniApp &miniApp)
{
    if (const auto it = _byPackId.constFind(miniApp.packId); it != _byPackId.constEnd()) {
        // The character stays the same, but the stored agent is replaced, so a new name or logo
        // shows for tokens already in the text.
        _byCodePoint.insert(*it, miniApp);
        return fromCodePoint(*it);
    }
    char32_t next = firstToken;
    // The first agent gets U+E100, the next U+E101. When the range is used up neither map changes,
    // and agents already known still get their character.
    while (next <= lastToken && _byCodePoint.contains(next))
        ++next;
    if (next > lastToken)
        return QString();
    _byCodePoint.insert(next, miniApp);
    _byPackId.insert(miniApp.packId, next);
    return fromCodePoint(next);
}

std::optional<SelectedMiniApp> MiniAppTextEditingController::miniAppFor(char32_t codePoint) const
{
    const auto it = _byCodePoint.constFind(codePoint);
    if (it == _byCodePoint.constEnd())
        return std::nullopt;
    return *it;
}

bool MiniAppTextEditingController::holdsTokenOf(const QString &packId) const
{
    const auto it = _byPackId.constFind(packId);
    // Having been issued a token is not enough, since the maps outlive the text; the character
    // must also occur in the text last set.
    return it != _byPackId.constEnd() && _text.contains(fromCodePoint(*it));
}

QString MiniAppTextEditingController::plainTextOf(const QString &text) const
{
    if (_byCodePoint.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    for (const char32_t cp : codePointsOf(text)) {
        // With a token issued for the id "mail", "ask " and that token become "ask @mail".
        if (const auto it = _byCodePoint.constFind(cp); it != _byCodePoint.constEnd())
            out += u'@' + it->packId;
        else
            out += fromCodePoint(cp);
    }
    return out;
}

QList<SelectedMiniApp> MiniAppTextEditingController::inlineMiniAppsIn(const QString &text) const
{
    QList<SelectedMiniApp> out;
    if (_byCodePoint.isEmpty())
        return out;
    QSet<QString> seen;
    for (const char32_t cp : codePointsOf(text)) {
        const auto it = _byCodePoint.constFind(cp);
        if (it == _byCodePoint.constEnd() || seen.contains(it->packId))
            continue;
        seen.insert(it->packId);
        out.append(*it);
    }
    return out;
}

QString appendMiniAppMentionToken(const QString &text, const QString &token)
{
    const QString head = trimmedEnd(text);
    const QString mark = token.trimmed();
    // The closing blank ends the mention, so what is typed next does not run into the token.
    return head.isEmpty() ? QString(mark + u' ') : QString(head + u' ' + mark + u' ');
}

QString mergeMiniAppComposerDraftText(bool alreadyMentioned, const QString &text, const QString &token,
                                      const QString &draftText)
{
    const QString head = trimmedEnd(text);
    QString out = head;
    if (!head.isEmpty())
        out += u"\n\n"_s;
    // For "hi", token T and draft "go" the result is "hi", an empty line and "T go"; an agent
    // already mentioned leaves just "go" there, so it is not named twice.
    if (!alreadyMentioned)
        out += token.trimmed() + u' ';
    out += draftText.trimmed();
    return out;
}

} // namespace osvara::chat
