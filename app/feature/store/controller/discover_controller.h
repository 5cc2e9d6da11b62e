#pragma once
// DiscoverController: the Discover page's state. It shows a per-user cached storefront (a day old
// at most) at once, loads the storefront from the backend, hands its agent catalog to the app-wide
// catalog and caches it, and when nothing is shown yet and the load fails, builds a fallback from
// three older requests. It filters skills by category and search text and asks for the detail
// pages, reloading the storefront when one closes. UI thread only.
#include "core/async/future.h"
#include "core/http/http_types.h"
#include "feature/store/controller/discover_state.h"
#include "feature/store/controller/mini_app_catalog_controller.h"
#include "feature/store/controller/service_catalog_controller.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>

namespace osvara::store {

class DiscoverController : public QObject {
    Q_OBJECT
public:
    struct Services {
        MiniAppCatalogController *catalog = nullptr;
        ServiceCatalogController *serviceCatalog = nullptr;
        // A GET through the shared HTTP client (the signed-in user's credentials).
        std::function<core::Future<core::HttpResult>(const QString &path)> get;
        // The signed-in user's id, "" when nobody is signed in.
        std::function<QString()> userId;
        std::function<QDateTime()> now;
        // Key-value storage; a failed read gives none, a failed write is ignored.
        std::function<std::optional<QString>(const QString &key)> read;
        std::function<void(const QString &key, const QString &value)> write;
    };

    static inline const QString cachePrefix = QStringLiteral("discover_storefront_v1");
    static inline const QString invalidStorefront = QStringLiteral("Invalid Discover storefront");
    static inline const QString loadFailedText = QStringLiteral("Unable to load Discover.");

    explicit DiscoverController(Services services, QObject *parent = nullptr);
    ~DiscoverController() override;

    const DiscoverState &state() const { return _state; }
    const Services &services() const { return _services; }
    const ServiceCatalogUiState &catalogState() const;
    const MiniAppCatalogState &agentCatalogState() const;

    // After the page's first frame: the cache, then a load (not awaited).
    void start();
    // Loads, applies and caches the storefront; the fallback when nothing is shown yet.
    core::Future<core::Done> loadStorefront();
    void retry() { loadStorefront(); }
    // Applies a payload; an invalid one changes nothing and gives the format error's message.
    std::optional<QString> applyStorefront(const core::JsonObject &payload, bool fromCache);

    void setSearchQuery(const QString &text);
    void setCategory(const QString &key);

    // "all" first, then the catalog's and the skills' category keys, sorted, each once; "all"
    // alone before a storefront is shown.
    QStringList categories() const;
    QString categoryLabel(const QString &key) const;
    // The skills of the category (or all) whose texts hold the trimmed, lower-cased query.
    QList<core::JsonObject> visiblePrompts(const QString &categoryKey) const;
    // The same skills as their positions in the state's skills; with `among`, only those positions
    // are tested.
    QList<qsizetype> visiblePromptPositions(const QString &categoryKey,
                                            const QList<qsizetype> *among = nullptr) const;
    // The first loaded skill with that id.
    std::optional<core::JsonObject> skill(const QString &id) const;

    // Pushes an agent's or a skill's detail page onto the Discover stack.
    void openDetail(const QString &packId);
    void openPrompt(const QString &id);
    // A detail page pushed from Discover has closed: the storefront reloads; the future is done once it has.
    core::Future<core::Done> detailClosed();

    // "discover_storefront_v1:" and the trimmed user id; none without a user.
    std::optional<QString> cacheKey() const;

    void dispose();

signals:
    void stateChanged();
    // A route for the Discover stack.
    void pushRequested(const QString &routeName, const QVariant &argument);

private:
    void setState(DiscoverState next);
    void hydrate();
    core::Future<core::Done> loadLegacy();
    // Reads each skill's category and lower-cased search text once, so a keystroke only compares.
    void indexSkills();

    Services _services;
    QPointer<MiniAppCatalogController> _catalog;
    QPointer<ServiceCatalogController> _serviceCatalog;
    DiscoverState _state;
    // Per skill of _state.skills, in its order.
    QStringList _skillSearchTexts;
    QStringList _skillCategoryKeys;
    bool _started = false;
    bool _disposed = false;
};

} // namespace osvara::store
