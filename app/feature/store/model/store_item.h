#pragma once
// StoreItem: one entry of the storefront, an AI tool (an agent, ServicePack) or a skill (the
// creator's record as the storefront payload sends it), with what every Discover card reads, and
// the rules that turn an agent's state into its store action's label.
#include "feature/store/model/service_pack.h"

#include <QList>
#include <optional>

namespace osvara::store {

class StoreItem {
public:
    static StoreItem tool(ServicePack pack);
    static StoreItem skill(JsonObject record);

    bool isSkill() const { return _record.has_value(); }
    const std::optional<ServicePack> &pack() const { return _pack; }
    const std::optional<JsonObject> &record() const { return _record; }

    QString id() const;
    // "ai_tool:" or "skill:" and the id: unique across kinds and stable across reloads.
    QString key() const;
    QString title() const;
    QString summary() const;
    QString creator() const;
    // A skill without one is "general".
    QString category() const;
    qint64 credits() const;
    // Opaque ARGB; only an AI tool whose trimmed accent is "#" and six hex digits has one.
    std::optional<quint32> accent() const;
    QString cover() const;
    std::optional<double> rating() const;
    qint64 ratingCount() const;
    bool owned() const;
    // A skill's "logoUrl", else its "coverUrl"; an AI tool's logo.
    QString logoUrl() const;

    // "by " and the creator, or the category when there is no creator.
    QString cardByline() const;
    // "AI tool" or "Skill", " · ", then the creator or the category.
    QString rowByline() const;
    // "AI TOOL" or "SKILL".
    QString kindBadge() const;

private:
    StoreItem() = default;
    std::optional<ServicePack> _pack;
    std::optional<JsonObject> _record;
};

// The text form of a skill record's "id".
QString skillId(const JsonObject &record);
// A skill record's "owned" is the JSON literal true.
bool skillOwned(const JsonObject &record);
// A skill record's category: its "category" text in lower case, "productivity" when absent.
QString skillCategoryKey(const JsonObject &record);

// Installed, or priced above 0 cents and acquired.
bool isInCollection(const ServicePack &pack);
// At least one provider, and every provider coming soon.
bool isComingSoon(const ServicePack &pack);
// Installed, enabled, with an active runtime that is neither unavailable nor being set up, and not
// installing.
bool canOpen(const ServicePack &pack, bool installing);
bool usesAgentInChat(const ServicePack &pack, bool installing);
// The accent with one "#" removed ("FF" put before six digits) as ARGB; otherwise a palette entry
// chosen by the FNV-1a hash of the id, the same on every run and machine.
quint32 accentColor(const ServicePack &pack);
// The label of the agent's store action, by the first rule that applies.
QString actionLabel(const ServicePack &pack, bool installing);
// 32-bit FNV-1a over the UTF-8 bytes.
quint32 fnv1a(const QString &text);

} // namespace osvara::store
