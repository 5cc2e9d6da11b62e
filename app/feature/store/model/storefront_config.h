#pragma once
// The storefront's layout that comes with the catalog: the hero pack and skill and the sections.
#include "feature/store/model/storefront_section.h"

#include <QList>

namespace osvara::store {

class StorefrontConfig {
public:
    static StorefrontConfig fromJson(const JsonObject &json);

    const QString &heroPackId() const { return _heroPackId; }
    const QString &heroSkillId() const { return _heroSkillId; }
    // In order, sections without an id dropped.
    const QList<StorefrontSection> &sections() const { return _sections; }

private:
    StorefrontConfig() = default;
    QString _heroPackId;
    QString _heroSkillId;
    QList<StorefrontSection> _sections;
};

} // namespace osvara::store
