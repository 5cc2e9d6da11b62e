/*
 * Answers the composer's mention questions without keeping state between calls: each function
 * works only on its arguments. The "@" lookup yields a query and a range; the query narrows the
 * catalog, and the range can go to the replacement functions, which return new text and a caret
 * and edit nothing in place. Offsets count UTF-16 units and fit only the text they were read from,
 * so a range kept across a wait goes through the variant that compares characters first.
 */
#include "feature/chat/controller/composer_mini_app/mention_rules.h"

#include "feature/chat/controller/composer_mini_app/mini_app_text_editing_controller.h"

#include <QPointF>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::chat::mention_rules {
namespace {

bool isBreak(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

std::optional<MentionToken> activeMentionToken(const QString &text, int caret)
{
    if (caret < 0 || caret > text.size())
        return std::nullopt;
    // Caret 0 needs its own case: lastIndexOf takes a start of -1 as the last character, so it
    // would find an "@" anywhere behind the caret.
    const qsizetype at = caret == 0 ? -1 : text.lastIndexOf(u'@', caret - 1);
    if (at < 0)
        return std::nullopt;
    // An "@" inside a word, as in a mail address, opens no mention; it has to begin the text or
    // follow one of the four breaks.
    if (at > 0 && !isBreak(text.at(at - 1)))
        return std::nullopt;
    const QString query = text.mid(at + 1, caret - at - 1);
    if (std::any_of(query.begin(), query.end(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    // The end runs past the caret so that a replacement takes the whole word: in "hi @me now" with
    // the caret at 5, the query is "m" and the range is 3 to 6.
    qsizetype end = caret;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return MentionToken{int(at), int(end), query};
}

QString searchTextOf(const store::ServicePack &pack)
{
    QStringList parts{pack.id(), pack.name(), pack.description(), pack.categoryKey(),
                      pack.displayCapabilitiesSummary()};
    parts += pack.providerNames();
    for (const auto &provider : pack.providers())
        parts.append(provider.name());
    for (const auto &provider : pack.providers())
        parts += provider.capabilities();
    parts += pack.discovery().keywords();
    parts += pack.discovery().intents();
    parts += pack.discovery().synonyms();
    parts += pack.discovery().examples();
    // The blank between parts keeps a query without white space from matching across the end of
    // one field and the start of the next.
    return parts.join(u' ');
}

QList<store::ServicePack> filterCatalog(const QList<store::ServicePack> &catalog, const QString &query,
                                        const QList<SelectedMiniApp> &selected)
{
    const QString needle = query.trimmed().toLower();
    QSet<QString> selectedIds;
    for (const SelectedMiniApp &app : selected)
        selectedIds.insert(app.packId);
    QList<store::ServicePack> out;
    for (const store::ServicePack &pack : catalog) {
        if (selectedIds.contains(pack.id()))
            continue;
        if (needle.isEmpty() || searchTextOf(pack).toLower().contains(needle))
            out.append(pack);
    }
    return out;
}

bool canAdd(const store::ServicePack &pack, bool catalogFresh)
{
    return catalogFresh && pack.isReadyForUse();
}

bool canEnableInline(const store::ServicePack &pack, bool catalogFresh)
{
    return catalogFresh && pack.canBeEnabled();
}

MiniAppRowAction::Value rowAction(const store::ServicePack &pack, bool catalogFresh)
{
    // Add is tested first, so it wins if both tests hold. Both need a fresh catalog, so with a
    // stale one every row falls to View.
    if (canAdd(pack, catalogFresh))
        return MiniAppRowAction::Add;
    if (canEnableInline(pack, catalogFresh))
        return MiniAppRowAction::Enable;
    return MiniAppRowAction::View;
}

SelectedMiniApp selectedMiniAppOf(const store::ServicePack &pack)
{
    QStringList providerLogos;
    for (const auto &provider : pack.providers())
        providerLogos.append(provider.logoUrl());
    return SelectedMiniApp::fromServicePack(pack.id(), pack.name(), pack.logoUrl(), providerLogos);
}

std::optional<TextEdit> replaceMentionRange(const QString &text, int start, int end, const QString &token)
{
    if (start < 0 || end < start || text.size() < end)
        return std::nullopt;
    const QString before = text.left(start);
    const QString after = text.mid(end);
    // With token T, "hi @me" and the range 3 to 6 give "hi T " and caret 5. If white space already
    // follows, no second blank is added and the caret stands before it.
    const bool blankBefore = !before.isEmpty() && !before.back().isSpace();
    const bool blankAfter = after.isEmpty() || !after.front().isSpace();
    const QString inserted = (blankBefore ? u" "_s : QString()) + token + (blankAfter ? u" "_s : QString());
    return TextEdit{before + inserted + after, int(before.size() + inserted.size())};
}

TextEdit replaceMentionRangeIfUnchanged(const QString &now, int start, int end, const QString &readText,
                                        const QString &token)
{
    // The lengths are checked before the slices are compared, as mid would shorten a range that
    // overruns. If "@me" became "x @me" meanwhile, the range 0 to 3 now holds "x @", so the token
    // is appended and the typed query stays.
    const bool sameRange =
        start >= 0 && end >= start && now.size() >= end && readText.size() >= end &&
        QStringView(now).mid(start, end - start) == QStringView(readText).mid(start, end - start);
    if (sameRange) {
        if (const auto replaced = replaceMentionRange(now, start, end, token))
            return *replaced;
    }
    const QString appended = appendMiniAppMentionToken(now, token);
    return TextEdit{appended, int(appended.size())};
}

PopoverPlacement quickActionPlacement(QSizeF window, std::optional<QPointF> anchor)
{
    const double w = window.width();
    const double h = window.height();
    const QPointF at = anchor.value_or(QPointF((w - 940) / 2, h - 120));
    PopoverPlacement p;
    p.width = std::clamp(w - 32, 380.0, 460.0);
    // Where the bounds cross (a window under 412 px), the left margin wins.
    p.left = std::max(16.0, std::min(at.x() - 10, w - p.width - 16));
    // The anchor's y runs down from the top while bottom is measured up from the lower edge. A
    // 1200 by 800 window without an anchor gives left 120, bottom 130, width 460 and maxHeight
    // 430.
    p.bottom = h - at.y() + 10;
    p.maxHeight = std::clamp(at.y() - 24, 300.0, 430.0);
    return p;
}

} // namespace osvara::chat::mention_rules
