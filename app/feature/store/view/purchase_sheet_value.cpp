/*
 * Turns an item's raw fields into the purchase sheet's display values, filling in a description
 * when there is none and taking the logo's parts from PurchaseItemLogo.
 */
#include "feature/store/view/purchase_sheet_value.h"

#include "feature/store/model/purchase_item_logo.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {

PurchaseSheetValue PurchaseSheetValue::of(const QString &name, const QString &description,
                                          const QString &kind, const QString &logoUrl, qint64 priceCredits,
                                          bool hasUsageCharges)
{
    PurchaseSheetValue v;
    v.name = name;
    const QString trimmed = description.trimmed();
    // A description of nothing but spaces counts as missing; a kind other than "skill" gets the AI
    // tool wording.
    v.descriptionLine = !trimmed.isEmpty()   ? trimmed
                        : kind == u"skill"_s ? u"A skill for your Osvara library"_s
                                             : u"An AI tool for your Osvara library"_s;
    const PurchaseItemLogo logo = PurchaseItemLogo::of(name, logoUrl);
    v.initial = logo.initial;
    v.imageUrl = logo.imageUrl;
    v.vectorLogo = logo.vector;
    // A price beyond int saturates instead of wrapping: 3000000000 becomes 2147483647.
    v.priceCredits = int(std::clamp<qint64>(priceCredits, INT_MIN, INT_MAX));
    v.hasUsageCharges = hasUsageCharges;
    return v;
}

} // namespace osvara::store
