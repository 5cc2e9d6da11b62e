#pragma once
// An agent's presentation: details, example prompts, showcase and storefront look.
#include "feature/store/model/service_pack_storefront_presentation.h"
#include "feature/store/model/service_showcase_item.h"

#include <QList>

namespace osvara::store {

class ServicePackPresentation {
public:
    // Empty texts and lists, empty storefront presentation.
    ServicePackPresentation() = default;
    static ServicePackPresentation fromJson(const JsonObject &json);

    static constexpr int maxExamplePrompts = 5;
    static constexpr int maxShowcaseItems = 3;

    const QString &details() const { return _details; }
    const QString &featuredPrompt() const { return _featuredPrompt; }
    // Only text elements, trimmed, empty ones dropped, at most five.
    const QStringList &examplePrompts() const { return _examplePrompts; }
    // Only valid items, at most three.
    const QList<ServiceShowcaseItem> &showcase() const { return _showcase; }
    const ServicePackStorefrontPresentation &storefront() const { return _storefront; }

private:
    QString _details;
    QString _featuredPrompt;
    QStringList _examplePrompts;
    QList<ServiceShowcaseItem> _showcase;
    ServicePackStorefrontPresentation _storefront;
};

} // namespace osvara::store
