#pragma once
// DiscoverHome: the storefront home built from the catalog and the storefront payload: every item
// (agents in catalog order, then skills in payload order), the ranked lists resolved to items, the
// hero, the collection, the explore list and the editorial sections. A pure value, rebuilt on
// every change of its inputs.
#include "feature/store/model/store_item.h"
#include "feature/store/model/storefront_config.h"

#include <QHash>
#include <QSet>

namespace osvara::store {

struct DiscoverHomeInputs {
    QList<ServicePack> packs;
    QList<JsonObject> skills;
    QSet<QString> ownedSkillIds;
    QList<JsonObject> trending;
    QList<JsonObject> topFree;
    QList<JsonObject> topPaid;
    std::optional<StorefrontConfig> storefront;
};

struct DiscoverHomeSection {
    QString title;
    // "landscape" draws a row of editorial cards; anything else a list.
    QString layout;
    QList<StoreItem> items;
};

struct DiscoverHome {
    static DiscoverHome build(const DiscoverHomeInputs &inputs);

    QList<StoreItem> all;
    QList<StoreItem> trending;
    QList<StoreItem> topFree;
    QList<StoreItem> topPaid;
    std::optional<StoreItem> hero;
    QList<ServicePack> collectionAgents;
    QList<JsonObject> ownedSkills;
    // The items not owned; all of them when every item is owned.
    QList<StoreItem> explore;
    QList<DiscoverHomeSection> sections;

    bool isEmpty() const { return all.isEmpty(); }
    // The items of the keys that still resolve, in the keys' order (a browse page's refresh).
    QList<StoreItem> itemsOf(const QStringList &keys) const;

private:
    QHash<QString, qsizetype> _index; // key -> position in all; the later of two equal keys
};

QStringList keysOf(const QList<StoreItem> &items);

} // namespace osvara::store
