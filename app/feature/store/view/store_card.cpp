/*
 * Turns a store item into the ready texts, colours and button state of one card. StoreCard::of
 * copies the item's own fields, derives price, cover, logo and rating, and last lets the style
 * pick the button rules. ownedSkill takes the same path and then overrides what depends on
 * ownership.
 */
#include "feature/store/view/store_card.h"

#include "feature/store/model/store_item.h"

#include <QLocale>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

const QColor indigo(0x2B, 0x24, 0x5C);

QString initialOf(const QString &name)
{
    if (name.isEmpty())
        return u"A"_s;
    // Cuts at a grapheme boundary, so a letter with a combining accent or a surrogate pair stays
    // whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1).toUpper();
}

} // namespace

StoreCard StoreCard::of(const StoreItem &item, Style style, bool installing, int rank)
{
    StoreCard c;
    c.key = item.key();
    c.id = item.id();
    c.isSkill = item.isSkill();
    c.kindBadge = item.kindBadge();
    c.title = item.title();
    c.summary = item.summary();
    c.cardByline = item.cardByline();
    c.rowByline = item.rowByline();
    c.logoUrl = item.logoUrl();
    c.owned = item.owned();
    // Clamped before narrowing to int, so a negative price becomes 0 and reads "Free". priceLine
    // below takes the item's own number without grouping: 1200 gives "1,200 credits" here and "Get
    // · 1200 credits" there.
    c.credits = int(std::clamp<qint64>(item.credits(), 0, std::numeric_limits<int>::max()));
    c.priceText = priceTextOf(c.credits);
    c.rank = rank;
    const QString cover = item.cover();
    c.coverUrl = cover.startsWith(u"https://"_s) ? cover : QString();
    c.showsLogo = cover.isEmpty();
    c.accent = item.accent() ? QColor::fromRgba(*item.accent()) : indigo;
    if (item.pack()) {
        c.initial = initialOf(item.pack()->name());
        c.logoColor = QColor::fromRgba(accentColor(*item.pack()));
    }
    if (const auto rating = item.rating(); rating && item.ratingCount() > 0)
        c.ratingLine =
            QString::number(*rating, 'f', 1) + u" ★ ("_s + QString::number(item.ratingCount()) + u')';
    if (c.owned)
        c.priceLine = u"Open"_s;
    else if (item.credits() < 1)
        c.priceLine = u"Get · Free"_s;
    else
        c.priceLine = u"Get · "_s + QString::number(item.credits()) + u" credits"_s;

    switch (style) {
    case Style::store:
    case Style::prompt:
        c.actionLabel = c.owned ? u"Open"_s : u"Get"_s;
        c.showsPrice = !c.owned;
        break;
    case Style::catalogTool:
    case Style::collection: {
        // Both styles are for agents: the item must have a pack.
        const ServicePack &pack = *item.pack();
        const bool inCollection = isInCollection(pack);
        const bool soon = isComingSoon(pack);
        const bool uses = usesAgentInChat(pack, installing);
        // For a coming-soon pack already in the collection, the catalog card says "Coming soon"
        // while the collection row keeps "Use in Work" or "Open"; the button is disabled in both.
        if (style == Style::catalogTool && soon)
            c.actionLabel = u"Coming soon"_s;
        else if (inCollection)
            c.actionLabel = uses ? u"Use in Work"_s : u"Open"_s;
        else
            c.actionLabel = soon ? u"Coming soon"_s : u"Get"_s;
        c.actionUses = inCollection && uses;
        c.actionEnabled = !soon && !installing;
        c.showsPrice = !inCollection;
        break;
    }
    }
    return c;
}

QString StoreCard::priceTextOf(int credits)
{
    if (credits < 1)
        return u"Free"_s;
    // Fixed to US English, so the grouping doesn't follow the user's locale.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(credits) + u" credits"_s;
}

StoreCard StoreCard::ownedSkill(const StoreItem &item)
{
    StoreCard c = of(item, Style::prompt, false);
    // These four fields follow the record's owned flag in of(), so they are overridden together; a
    // new field there that depends on ownership needs a line here too.
    c.owned = true;
    c.priceLine = u"Open"_s;
    c.actionLabel = u"Open"_s;
    c.showsPrice = false;
    return c;
}

} // namespace osvara::store
