#pragma once
// PurchaseItemLogo: how the purchase sheet draws an item's logo: its initial, and the picture only
// for an http(s) address with a host, as a vector image when the path ends in ".svg".
#include <QString>

namespace osvara::store {

struct PurchaseItemLogo {
    QString initial;  // the trimmed name's first character in upper case, else "O"
    QString imageUrl; // empty when the address does not count
    bool vector = false;

    static PurchaseItemLogo of(const QString &name, const QString &address);
    bool operator==(const PurchaseItemLogo &) const = default;
};

} // namespace osvara::store
