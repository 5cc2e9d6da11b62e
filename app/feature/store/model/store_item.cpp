/*
 * Gives packs and skill records one common face for the store, and derives a pack's state, colour
 * and button text. A StoreItem is filled either with a pack or with a record, and its accessors
 * branch on isSkill() before they touch one of the two. The free functions take a bare pack or
 * record and build on each other: usesAgentInChat and actionLabel rest on canOpen, and accentColor
 * on fnv1a.
 */
#include "feature/store/model/store_item.h"

#include "feature/store/model/service_pack_text.h"
#include "feature/store/model/store_json.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

QString recordText(const JsonObject &record, const QString &key)
{
    return json::text(record.value(key));
}

// Empty for anything but a number, so a missing rating stays apart from a rating of 0.
std::optional<double> recordNumber(const JsonObject &record, const QString &key)
{
    const JsonValue v = record.value(key);
    if (v.isInteger())
        return double(v.toInteger());
    if (v.isDouble())
        return v.toDouble();
    return std::nullopt;
}

} // namespace

StoreItem StoreItem::tool(ServicePack pack)
{
    StoreItem item;
    item._pack = std::move(pack);
    return item;
}

StoreItem StoreItem::skill(JsonObject record)
{
    StoreItem item;
    item._record = std::move(record);
    return item;
}

QString StoreItem::id() const
{
    return isSkill() ? skillId(*_record) : _pack->id();
}

QString StoreItem::key() const
{
    // The prefix keeps a skill and a tool with the same id apart: "skill:42" and "ai_tool:42".
    return (isSkill() ? u"skill:"_s : u"ai_tool:"_s) + id();
}

QString StoreItem::title() const
{
    return isSkill() ? recordText(*_record, u"title"_s) : _pack->name();
}

QString StoreItem::summary() const
{
    return isSkill() ? recordText(*_record, u"summary"_s) : _pack->storefrontTagline();
}

QString StoreItem::creator() const
{
    return isSkill() ? recordText(*_record, u"creatorName"_s) : _pack->creatorName();
}

QString StoreItem::category() const
{
    if (!isSkill())
        return prettifyCategory(_pack->categoryKey());
    return json::text(_record->value(u"category"_s), u"general"_s);
}

qint64 StoreItem::credits() const
{
    if (!isSkill())
        return _pack->acquisitionPriceCredits();
    return json::truncatedNumber(_record->value(u"priceCredits"_s)).value_or(0);
}

std::optional<quint32> StoreItem::accent() const
{
    if (isSkill())
        return std::nullopt;
    // Stricter than accentColor: the "#" and exactly six digits are needed, and anything else
    // gives no colour rather than a palette one.
    static const QRegularExpression sixDigits(u"^#[0-9a-fA-F]{6}$"_s);
    const QString hex = _pack->presentation().storefront().accentHex().trimmed();
    if (!sixDigits.match(hex).hasMatch())
        return std::nullopt;
    // The mask makes the colour opaque: "#3B315F" gives 0xFF3B315F.
    return 0xFF000000u | hex.mid(1).toUInt(nullptr, 16);
}

QString StoreItem::cover() const
{
    return isSkill() ? recordText(*_record, u"coverUrl"_s)
                     : _pack->presentation().storefront().coverImageUrl();
}

std::optional<double> StoreItem::rating() const
{
    return isSkill() ? recordNumber(*_record, u"ratingAverage"_s) : _pack->storeMetrics().ratingAverage();
}

qint64 StoreItem::ratingCount() const
{
    if (!isSkill())
        return _pack->storeMetrics().ratingCount();
    return json::truncatedNumber(_record->value(u"ratingCount"_s)).value_or(0);
}

bool StoreItem::owned() const
{
    return isSkill() ? skillOwned(*_record) : isInCollection(*_pack);
}

QString StoreItem::logoUrl() const
{
    if (!isSkill())
        return _pack->logoUrl();
    const QString logo = recordText(*_record, u"logoUrl"_s);
    return logo.isEmpty() ? recordText(*_record, u"coverUrl"_s) : logo;
}

QString StoreItem::cardByline() const
{
    const QString by = creator();
    return by.isEmpty() ? category() : u"by "_s + by;
}

QString StoreItem::rowByline() const
{
    const QString by = creator();
    return (isSkill() ? u"Skill"_s : u"AI tool"_s) + u" · "_s + (by.isEmpty() ? category() : by);
}

QString StoreItem::kindBadge() const
{
    return isSkill() ? u"SKILL"_s : u"AI TOOL"_s;
}

QString skillId(const JsonObject &record)
{
    return json::text(record.value(u"id"_s));
}

bool skillOwned(const JsonObject &record)
{
    return record.value(u"owned"_s).isTrue();
}

// Unlike StoreItem::category, this lower-cases the text and falls back to "productivity", not
// "general".
QString skillCategoryKey(const JsonObject &record)
{
    return json::text(record.value(u"category"_s), u"productivity"_s).toLower();
}

// Acquiring a priced pack is enough, while a free one must be installed, even if it is marked as
// acquired.
bool isInCollection(const ServicePack &pack)
{
    return pack.installed() || (pack.acquisitionPriceCents() > 0 && pack.acquired());
}

bool isComingSoon(const ServicePack &pack)
{
    const auto &providers = pack.providers();
    // Without this the loop below would let a pack with no providers pass as coming soon.
    if (providers.isEmpty())
        return false;
    for (const auto &p : providers) {
        if (!p.isComingSoon())
            return false;
    }
    return true;
}

bool canOpen(const ServicePack &pack, bool installing)
{
    return pack.installed() && pack.enabled() && pack.hasActiveRuntime() &&
           !pack.runtimeTemporarilyUnavailable() && !pack.runtimeSetupPending() && !installing;
}

bool usesAgentInChat(const ServicePack &pack, bool installing)
{
    return canOpen(pack, installing) && !pack.hasUpdate();
}

quint32 fnv1a(const QString &text)
{
    quint32 hash = 2166136261u;
    // The hash runs over UTF-8 bytes, and the cast to quint8 stops a signed char from spreading
    // its sign bit into the upper bits. The product wraps at 32 bits, as FNV-1a expects.
    for (const char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

quint32 accentColor(const ServicePack &pack)
{
    static constexpr quint32 palette[] = {0xFF3B315F, 0xFF214A4D, 0xFF553A35, 0xFF33465D, 0xFF4D3C55};
    QString hex = pack.presentation().storefront().accentHex();
    const qsizetype hash = hex.indexOf(u'#');
    if (hash >= 0)
        hex.remove(hash, 1);
    // Six digits get full opacity in front: "#3B315F" becomes "FF3B315F". Eight digits keep their
    // own first pair.
    if (hex.size() == 6)
        hex.prepend(u"FF"_s);
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    // Signs and spaces are no hex digits.
    static const QRegularExpression digits(u"^[0-9a-fA-F]{1,8}$"_s);
    if (ok && digits.match(hex).hasMatch())
        return value;
    // The hash of the id picks the fallback, so a pack keeps its colour as long as its id and the
    // palette stay the same.
    return palette[fnv1a(pack.id()) % 5];
}

// The first case that fits gives the text, so the order is part of the result: an update outranks
// "Use in Work", and a runtime failure outranks a temporary outage.
QString actionLabel(const ServicePack &pack, bool installing)
{
    if (installing)
        return u"Installing…"_s;
    if (isComingSoon(pack))
        return u"Coming soon"_s;
    if (!pack.acquired()) {
        if (pack.acquisitionPriceCents() != 0)
            return u"Buy for "_s + QString::number(pack.acquisitionPriceCredits()) + u" credits"_s;
        return u"Get for free"_s;
    }
    if (pack.installed() && pack.hasUpdate())
        return u"Update"_s;
    // Passing false is enough, since an install in progress has returned above.
    if (canOpen(pack, false))
        return u"Use in Work"_s;
    if (pack.hasRuntimeFailure())
        return u"Needs attention"_s;
    if (pack.runtimeTemporarilyUnavailable())
        return u"Check again"_s;
    if (pack.runtimeSetupPending())
        return u"Checking…"_s;
    if (pack.installed() && !pack.isConnected() && !pack.userFacingProviders().isEmpty())
        return u"Connect"_s;
    if (pack.installed() && !pack.enabled())
        return u"Enable"_s;
    // Reached, for example, by an acquired but not installed pack whose runtime reports no
    // failure, outage or pending setup.
    return u"Get"_s;
}

} // namespace osvara::store
