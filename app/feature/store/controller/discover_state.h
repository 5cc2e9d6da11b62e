#pragma once
// DiscoverState: what the Discover page holds beside the agent catalog: the storefront's skills and
// ranked lists, whether a storefront has been shown, whether the fallback found nothing, and the
// search text as typed. An immutable value the Discover controller replaces on every change.
#include "core/json/json_value.h"

#include <QList>
#include <QSet>
#include <QString>

namespace osvara::store {

struct DiscoverState {
    // In payload order.
    QList<core::JsonObject> skills;
    // Text forms of the ids of the skills the user owns.
    QSet<QString> ownedSkillIds;
    bool skillsLoaded = false;
    // A storefront (cached, fresh or the fallback) has been applied at least once.
    bool storefrontLoaded = false;
    // The fallback found neither skills nor agents.
    bool loadFailed = false;
    QString searchQuery;
    QList<core::JsonObject> trending;
    QList<core::JsonObject> topFree;
    QList<core::JsonObject> topPaid;
};

} // namespace osvara::store
