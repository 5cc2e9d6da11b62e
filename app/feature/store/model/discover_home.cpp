/*
 * Builds the storefront home in one pass over its inputs. The catalog becomes one list of items
 * plus an index from key to position, and the ranked lists, hero and sections are then looked up
 * in it by keys of the form "kind:id". A key that finds no item is dropped, so these lists can be
 * shorter than the payload's.
 */
#include "feature/store/model/discover_home.h"

#include "feature/store/model/store_json.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

QList<StoreItem> DiscoverHome::itemsOf(const QStringList &keys) const
{
    QList<StoreItem> out;
    for (const QString &key : keys) {
        const auto at = _index.constFind(key);
        if (at != _index.constEnd())
            out.append(all.at(*at));
    }
    return out;
}

QStringList keysOf(const QList<StoreItem> &items)
{
    QStringList keys;
    keys.reserve(items.size());
    for (const StoreItem &item : items)
        keys.append(item.key());
    return keys;
}

DiscoverHome DiscoverHome::build(const DiscoverHomeInputs &in)
{
    DiscoverHome home;
    for (const ServicePack &pack : in.packs)
        home.all.append(StoreItem::tool(pack));
    for (const JsonObject &record : in.skills)
        home.all.append(StoreItem::skill(record));
    // The index must be complete before the first lookup below; until then itemsOf would find
    // nothing.
    for (qsizetype i = 0; i < home.all.size(); ++i)
        home._index.insert(home.all.at(i).key(), i);

    // An entry's kind and id are joined into a key, such as "skill:42", which must equal the
    // item's own key to be found.
    const auto ranked = [&home](const QList<JsonObject> &entries) {
        QStringList keys;
        for (const JsonObject &entry : entries)
            keys.append(json::text(entry.value(u"kind"_s)) + u':' + json::text(entry.value(u"id"_s)));
        return home.itemsOf(keys);
    };
    home.trending = ranked(in.trending);
    home.topFree = ranked(in.topFree);
    home.topPaid = ranked(in.topPaid);

    // A hero skill takes precedence over a hero pack. If the key finds no item, the first trending
    // item serves, then the first of the catalog; an empty catalog leaves no hero.
    QString heroKey = u"ai_tool:"_s;
    if (in.storefront) {
        if (!in.storefront->heroSkillId().isEmpty())
            heroKey = u"skill:"_s + in.storefront->heroSkillId();
        else
            heroKey += in.storefront->heroPackId();
    }
    if (const auto hero = home.itemsOf({heroKey}); !hero.isEmpty())
        home.hero = hero.first();
    else if (!home.trending.isEmpty())
        home.hero = home.trending.first();
    else if (!home.all.isEmpty())
        home.hero = home.all.first();

    for (const ServicePack &pack : in.packs) {
        if (isInCollection(pack))
            home.collectionAgents.append(pack);
    }
    // Ownership here comes from the given id set, while the explore list below asks each item.
    for (const JsonObject &record : in.skills) {
        if (in.ownedSkillIds.contains(skillId(record)))
            home.ownedSkills.append(record);
    }
    for (const StoreItem &item : home.all) {
        if (!item.owned())
            home.explore.append(item);
    }
    if (home.explore.isEmpty())
        home.explore = home.all;

    if (in.storefront) {
        for (const StorefrontSection &section : in.storefront->sections()) {
            QStringList keys;
            for (const QString &id : section.packIds())
                keys.append(u"ai_tool:"_s + id);
            for (const QString &id : section.skillIds())
                keys.append(u"skill:"_s + id);
            // Within a section, packs come before skills. A section is added even when none of its
            // keys resolve, so its item list may be empty.
            home.sections.append({section.title(), section.layout(), home.itemsOf(keys)});
        }
    }
    return home;
}

} // namespace osvara::store
