#pragma once
// StoreCard: what one Discover card, row or banner draws for a store item, decided in C++: texts,
// logo, cover, accent, price and the action button's label, state and kind.
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::store {

class StoreItem;

struct StoreCard {
    Q_GADGET
    QML_VALUE_TYPE(storeCard)
    Q_PROPERTY(QString key MEMBER key FINAL)
    Q_PROPERTY(QString id MEMBER id FINAL)
    Q_PROPERTY(bool isSkill MEMBER isSkill FINAL)
    Q_PROPERTY(QString kindBadge MEMBER kindBadge FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString summary MEMBER summary FINAL)
    Q_PROPERTY(QString cardByline MEMBER cardByline FINAL)
    Q_PROPERTY(QString rowByline MEMBER rowByline FINAL)
    Q_PROPERTY(QString logoUrl MEMBER logoUrl FINAL)
    Q_PROPERTY(QString initial MEMBER initial FINAL)
    Q_PROPERTY(QColor logoColor MEMBER logoColor FINAL)
    Q_PROPERTY(QString coverUrl MEMBER coverUrl FINAL)
    Q_PROPERTY(bool showsLogo MEMBER showsLogo FINAL)
    Q_PROPERTY(QColor accent MEMBER accent FINAL)
    Q_PROPERTY(bool owned MEMBER owned FINAL)
    Q_PROPERTY(int credits MEMBER credits FINAL)
    Q_PROPERTY(bool showsPrice MEMBER showsPrice FINAL)
    Q_PROPERTY(QString priceText MEMBER priceText FINAL)
    Q_PROPERTY(QString ratingLine MEMBER ratingLine FINAL)
    Q_PROPERTY(QString priceLine MEMBER priceLine FINAL)
    Q_PROPERTY(QString actionLabel MEMBER actionLabel FINAL)
    Q_PROPERTY(bool actionEnabled MEMBER actionEnabled FINAL)
    Q_PROPERTY(bool actionUses MEMBER actionUses FINAL)
    Q_PROPERTY(int rank MEMBER rank FINAL)
public:
    // Which view draws the item, and so which button rules apply.
    enum class Style {
        store,       // storefront rows, banners and editorial cards: "Open" or "Get", never disabled
        catalogTool, // the filtered catalog's agent card
        collection,  // the collection's agent row
        prompt,      // a skill card: "Open" or "Get"
    };

    static StoreCard of(const StoreItem &item, Style style, bool installing, int rank = 0);
    // A collection's skill: owned whatever its record says ("Open", no price).
    static StoreCard ownedSkill(const StoreItem &item);
    // The price under a card's button for that many credits, grouped as in English.
    static QString priceTextOf(int credits);

    QString key;
    QString id;
    bool isSkill = false;
    QString kindBadge;
    QString title;
    QString summary;
    QString cardByline;
    QString rowByline;
    QString logoUrl;
    QString initial;
    QColor logoColor;
    // Only an https cover; empty otherwise.
    QString coverUrl;
    // The logo stands beside the text only when the item has no cover at all.
    bool showsLogo = true;
    QColor accent;
    bool owned = false;
    int credits = 0;
    bool showsPrice = false;
    // Under the action button: "Free" or "1,200 credits".
    QString priceText;
    // "4.0 ★ (12)", empty without a rating or ratings.
    QString ratingLine;
    // An editorial card's: "Open", "Get · Free" or "Get · N credits".
    QString priceLine;
    QString actionLabel;
    bool actionEnabled = true;
    // The action puts the agent into Work; otherwise it opens the item.
    bool actionUses = false;
    // 1, 2, 3 … in a ranked list; 0 without.
    int rank = 0;

    bool operator==(const StoreCard &) const = default;
};

} // namespace osvara::store
