/*
 * Derives a logo's initial from the name and its picture from a strictly parsed address.
 */
#include "feature/store/model/purchase_item_logo.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace osvara::store {

PurchaseItemLogo PurchaseItemLogo::of(const QString &name, const QString &address)
{
    PurchaseItemLogo logo;
    const QString trimmed = name.trimmed();
    logo.initial = trimmed.isEmpty() ? u"O"_s : trimmed.left(1).toUpper();
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The initial is already set, so a rejected address still leaves a drawable logo.
    if (!url.isValid() || (scheme != u"https"_s && scheme != u"http"_s) || url.host().isEmpty())
        return logo;
    logo.imageUrl = url.toString();
    // Only the path is tested, so "/a.SVG?v=2" counts as a vector.
    logo.vector = url.path().toLower().endsWith(u".svg"_s);
    return logo;
}

} // namespace osvara::store
