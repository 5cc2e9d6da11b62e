#pragma once
// A category of the catalog: its key (trimmed, lower case) and label.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class ServiceCatalogCategory {
public:
    // None when the key is empty once trimmed.
    static std::optional<ServiceCatalogCategory> fromJson(const JsonObject &json);

    const QString &key() const { return _key; }
    const QString &label() const { return _label; }

private:
    ServiceCatalogCategory() = default;
    QString _key;
    QString _label;
};

} // namespace osvara::store
