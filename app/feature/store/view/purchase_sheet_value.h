/*
 * Carries one item's purchase details to QML as a self-contained value, filled in one call by of()
 * and read through the gadget's properties.
 */
#pragma once
// PurchaseSheetValue: what the purchase confirmation sheet shows for one item.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

struct PurchaseSheetValue {
    Q_GADGET
    QML_VALUE_TYPE(purchaseSheetValue)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString descriptionLine MEMBER descriptionLine)
    Q_PROPERTY(QString initial MEMBER initial)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)
    Q_PROPERTY(bool vectorLogo MEMBER vectorLogo)
    Q_PROPERTY(int priceCredits MEMBER priceCredits)
    Q_PROPERTY(bool hasUsageCharges MEMBER hasUsageCharges)
public:
    QString name;
    // Not empty once of() has run, since a blank description is replaced by a sentence chosen by
    // kind.
    QString descriptionLine;
    QString initial;
    QString imageUrl;
    bool vectorLogo = false;
    // Narrowed from the 64-bit argument of of(), which clamps it to the int range first.
    int priceCredits = 0;
    bool hasUsageCharges = false;

    // kind: "AI tool" or "skill".
    static PurchaseSheetValue of(const QString &name, const QString &description, const QString &kind,
                                 const QString &logoUrl, qint64 priceCredits, bool hasUsageCharges);
    bool operator==(const PurchaseSheetValue &) const = default;
};

} // namespace osvara::store
