#pragma once
// ServiceDetailPageController: one agent's page. It watches the pack's detail controller and its
// ratings, decides the page's state, runs the header's primary action and the page's handlers,
// acquires a priced AI tool after the purchase sheet's answer, and tells each outcome in a toast.
// Once closed it shows nothing more: late answers are dropped. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "core/http/http_client.h"
#include "feature/store/controller/agent_review_controller.h"
#include "feature/store/controller/service_detail_controller.h"
#include "feature/store/view/prompt_carousel_controller.h"
#include "feature/store/view/purchase_sheet_value.h"
#include "feature/store/view/rating_sheet_controller.h"
#include "feature/store/view/service_detail_page_state.h"
#include "feature/store/view/service_provider_rows.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace osvara::store {

class ServiceDetailPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route")
    Q_PROPERTY(osvara::store::ServiceDetailPageState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::store::ServiceProviderRows *providerRows READ providerRows CONSTANT FINAL)
    Q_PROPERTY(osvara::store::PromptCarouselController *examples READ examples CONSTANT FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion CONSTANT FINAL)
    Q_PROPERTY(bool acquiring READ acquiring NOTIFY stateChanged FINAL)
    Q_PROPERTY(
        osvara::store::RatingSheetController *ratingSheet READ ratingSheet NOTIFY ratingSheetChanged FINAL)
public:
    struct Services {
        std::shared_ptr<ServiceDetailController> detail;
        std::shared_ptr<AgentReviewController> reviews;
        std::shared_ptr<core::HttpClient> client;
        core::Scheduler *scheduler = nullptr;
        bool reducedMotion = false;
        std::function<void(const QString &)> showSuccess;
        std::function<void(const QString &)> showError;
        // Fills Work's composer with the agent and the prompt and shows Work; the shell stays.
        std::function<void(const ServicePack &pack, const QString &prompt)> openPromptInWork;
        std::function<void()> lightHaptic;                // may be empty
        std::function<void(const QString &line)> logInfo; // may be empty
        bool releasedByView = false;                      // the view's release() deletes the controller
    };

    explicit ServiceDetailPageController(Services services, QObject *parent = nullptr);
    ~ServiceDetailPageController() override;

    const ServiceDetailPageState &state() const { return _state; }
    ServiceProviderRows *providerRows() { return &_providerRows; }
    PromptCarouselController *examples() { return &_examples; }
    bool reducedMotion() const { return _services.reducedMotion; }
    bool acquiring() const { return _acquiring; }
    RatingSheetController *ratingSheet() const { return _ratingSheet.data(); }
    const QString &packId() const;
    bool isClosed() const { return _closed; }

    // Loads the pack and its ratings side by side.
    Q_INVOKABLE void load();
    Q_INVOKABLE void retry() { load(); }
    Q_INVOKABLE void primary();
    Q_INVOKABLE void cancelConfirmed();
    Q_INVOKABLE void tryPrompt(const QString &prompt);
    Q_INVOKABLE void connectProvider(const QString &providerId);
    // The provider's name for the disconnect question, "this service" when it has none.
    Q_INVOKABLE QString providerName(const QString &providerId) const;
    Q_INVOKABLE void disconnectConfirmed(const QString &providerId);
    // Opens the rating sheet when the ratings are loaded.
    Q_INVOKABLE void rate();
    Q_INVOKABLE void ratingAnswered(bool saved);
    Q_INVOKABLE void deleteReviewConfirmed();
    Q_INVOKABLE void reportChosen(const QString &reviewId, const QString &reason);
    Q_INVOKABLE void loadMore();
    // The purchase sheet's answer: true only for "Confirm purchase".
    Q_INVOKABLE void purchaseAnswered(bool confirmed);
    // The back button: whether the pack changed on the server; the page is closed.
    Q_INVOKABLE bool back();
    // The page is gone: nothing is shown from here on.
    Q_INVOKABLE void close();
    // The view is destroyed: closes, and deletes the controller when the view owns it.
    Q_INVOKABLE void release();

signals:
    void stateChanged();
    void ratingSheetChanged();
    // The view opens the purchase sheet and answers with purchaseAnswered.
    void purchaseRequested(const osvara::store::PurchaseSheetValue &sheet);

private:
    core::Future<core::Done> loadBoth();
    void runAction(core::Future<ServiceActionResult> action);
    void acquire();
    void sendAcquire(qint64 priceCents);
    void refresh();
    std::optional<ServicePrimaryAction> primaryAction() const;
    void success(const QString &text);
    void error(const QString &text);

    Services _services;
    ServiceProviderRows _providerRows;
    PromptCarouselController _examples;
    ServiceDetailPageState _state;
    std::optional<QStringList> _lastPrompts;
    bool _loadStarted = false;
    QPointer<RatingSheetController> _ratingSheet;
    bool _acquiring = false;
    bool _awaitingPurchase = false;
    bool _closed = false;
    bool _firstContentLogged = false;
    qint64 _openedAtMs = 0;
};

} // namespace osvara::store
