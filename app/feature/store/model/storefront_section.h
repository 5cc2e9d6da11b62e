#pragma once
// One section of the storefront: a title, a layout and the packs and skills it lists.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class StorefrontSection {
public:
    static StorefrontSection fromJson(const JsonObject &json);

    const QString &id() const { return _id; }
    const QString &title() const { return _title; }
    const QString &layout() const { return _layout; }
    const QStringList &packIds() const { return _packIds; }
    // Each element as text, neither trimmed nor filtered.
    const QStringList &skillIds() const { return _skillIds; }

private:
    StorefrontSection() = default;
    QString _id;
    QString _title;
    QString _layout;
    QStringList _packIds;
    QStringList _skillIds;
};

} // namespace osvara::store
