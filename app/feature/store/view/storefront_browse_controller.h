#pragma once
// StorefrontBrowseController: one browse page of Discover ("See all", a quick link): its items,
// the search text, the kind and category filters, the rows as a model by key with ranks when the
// page is ranked and unfiltered, and the chips. Opening a row waits for the opened page to close
// and the storefront to reload, then takes the items again from the current catalog.
#include "core/async/future.h"
#include "feature/store/model/discover_home.h"
#include "feature/store/model/storefront_browse.h"
#include "feature/store/view/store_card_list.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::store {

struct StorefrontBrowseUiState {
    Q_GADGET
    QML_VALUE_TYPE(storefrontBrowseUiState)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString searchHint MEMBER searchHint FINAL)
    Q_PROPERTY(QString query MEMBER query FINAL)
    Q_PROPERTY(bool showsCategories MEMBER showsCategories FINAL)
public:
    QString title;
    // "Search " and the title.
    QString searchHint;
    QString query;
    bool showsCategories = false;

    bool operator==(const StorefrontBrowseUiState &) const = default;
};

class StorefrontBrowseController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Discover page")
    Q_PROPERTY(osvara::store::StorefrontBrowseUiState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::store::StoreCardList *rows READ rows CONSTANT FINAL)
    Q_PROPERTY(osvara::store::DiscoverCategoryList *kinds READ kinds CONSTANT FINAL)
    Q_PROPERTY(osvara::store::DiscoverCategoryList *categories READ categories CONSTANT FINAL)
public:
    struct Config {
        QString title;
        QList<StoreItem> items;
        // The items again from the current catalog: those whose keys are still known, in order.
        std::function<QList<StoreItem>(const QStringList &keys)> refresh;
        // Opens an item; true once its page has closed and the storefront has reloaded.
        std::function<core::Future<bool>(const StoreItem &item)> open;
        bool ranked = false;
        bool showCategories = false;
    };

    explicit StorefrontBrowseController(Config config, QObject *parent = nullptr);

    const StorefrontBrowseUiState &state() const { return _state; }
    const StorefrontBrowseFilter &filter() const { return _filter; }
    StoreCardList *rows() { return &_rows; }
    DiscoverCategoryList *kinds() { return &_kinds; }
    DiscoverCategoryList *categories() { return &_categories; }

    Q_INVOKABLE void setQuery(const QString &text);
    // "All", "Skills" or "AI tools".
    Q_INVOKABLE void setKind(const QString &kind);
    // "All" or a lower-cased category.
    Q_INVOKABLE void setCategory(const QString &category);
    // A row's tap or its button; done once the refreshed items are shown (or the open failed).
    Q_INVOKABLE void open(const QString &key);
    core::Future<core::Done> openItem(const QString &key);
    // The page has gone.
    Q_INVOKABLE void release();

signals:
    void stateChanged();

private:
    const QList<StoreItem> &current() const { return _refreshed ? *_refreshed : _config.items; }
    void rebuild();

    Config _config;
    std::optional<QList<StoreItem>> _refreshed;
    StorefrontBrowseFilter _filter;
    StorefrontBrowseUiState _state;
    StoreCardList _rows;
    DiscoverCategoryList _kinds;
    DiscoverCategoryList _categories;
};

} // namespace osvara::store
