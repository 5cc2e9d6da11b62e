#pragma once
// How an agent shows on the storefront: tagline, cover image and accent colour.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class ServicePackStorefrontPresentation {
public:
    // All three texts empty.
    ServicePackStorefrontPresentation() = default;
    static ServicePackStorefrontPresentation fromJson(const JsonObject &json);

    const QString &tagline() const { return _tagline; }
    const QString &coverImageUrl() const { return _coverImageUrl; }
    const QString &accentHex() const { return _accentHex; }

private:
    QString _tagline;
    QString _coverImageUrl;
    QString _accentHex;
};

} // namespace osvara::store
