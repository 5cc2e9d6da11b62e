/*
 * Drives the agent detail page by merging the pack's state and the reviews' state into one page
 * state for the view. Changes in either controller lead to refresh(), which rebuilds the whole
 * state and signals when it differs from the last. User actions are checked against the current
 * state, sent to one of the services, and answered with a success or error message. Buying is a
 * longer path: acquire() may ask for confirmation, purchaseAnswered() resumes it, and
 * sendAcquire() posts the request and reloads. After close(), late replies are dropped through the
 * _closed flag.
 */
#include "feature/store/view/service_detail_page_controller.h"

#include "core/network/path_segment.h"
#include "feature/store/model/ratings_summary.h"
#include "feature/store/model/service_about_information.h"
#include "feature/store/model/service_detail_header_state.h"
#include "feature/store/model/service_provider_row.h"

#include <QJsonObject>
#include <utility>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

// Doubles as a marker: refresh() compares the error text with it and offers no retry on a match,
// so the wording must equal the one the detail controller reports.
const QString noLongerAvailable = u"This AI tool is no longer available."_s;
const QString couldNotAcquire = u"Could not acquire this AI tool."_s;

// The reply's "message" as text when its body is an object; empty otherwise.
QString replyMessage(const core::HttpError &error)
{
    if (!error.response || !error.response->data.isObject())
        return QString();
    const QJsonValue message = error.response->data.toObject().value(u"message"_s);
    if (message.isString())
        return message.toString();
    // Numbers and booleans are turned into text, so a message of 42 reads "42". A missing message,
    // null, an array or an object gives the empty string, and the caller falls back to its own
    // wording.
    if (message.isDouble())
        return QString::number(message.toDouble());
    if (message.isBool())
        return message.toBool() ? u"true"_s : u"false"_s;
    return QString();
}

} // namespace

// The carousel is built from _services, so _services must be declared before _examples in the
// class: members are initialised in declaration order. The scheduler, detail and reviews services
// are used without a check and must be set.
ServiceDetailPageController::ServiceDetailPageController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)),
      _examples(*_services.scheduler, _services.reducedMotion)
{
    // Start point for the duration logged when the first content appears.
    _openedAtMs = _services.scheduler->nowMilliseconds();
    connect(_services.detail.get(), &ServiceDetailController::stateChanged, this,
            &ServiceDetailPageController::refresh);
    connect(_services.reviews.get(), &AgentReviewController::changed, this,
            &ServiceDetailPageController::refresh);
    refresh();
}

ServiceDetailPageController::~ServiceDetailPageController()
{
    _examples.dispose();
}

const QString &ServiceDetailPageController::packId() const
{
    return _services.detail->packId();
}

void ServiceDetailPageController::success(const QString &text)
{
    // The message handlers are optional, and a closed page shows no more messages.
    if (!_closed && _services.showSuccess)
        _services.showSuccess(text);
}

void ServiceDetailPageController::error(const QString &text)
{
    if (!_closed && _services.showError)
        _services.showError(text);
}

core::Future<core::Done> ServiceDetailPageController::loadBoth()
{
    // Set before the refresh below, so the skeleton no longer stands for "not started" and depends
    // on the pack's loading flag.
    _loadStarted = true;
    std::vector<core::Future<core::Done>> both{_services.detail->loadPack(), _services.reviews->load()};
    refresh();
    // Folds both results into one, so a caller that waits on it continues after the pack and the
    // reviews have finished.
    return core::whenAll(std::move(both)).then(nullptr, [](const std::vector<core::Done> &) {});
}

void ServiceDetailPageController::load()
{
    if (_closed)
        return;
    static_cast<void>(loadBoth());
}

// Gives the action the main button may run now, or nothing while work is under way or no action is
// available. refresh() uses it to enable the button and primary() asks again on the click, so a
// click from an outdated view passes the same test.
std::optional<ServicePrimaryAction> ServiceDetailPageController::primaryAction() const
{
    const ServiceDetailUiState &d = _services.detail->state();
    if (!d.pack || d.busyKey || _acquiring)
        return std::nullopt;
    const ServiceDetailPresentation presentation = ServiceDetailPresentation::resolve(d.operation, *d.pack);
    if (presentation.isRunning() || presentation.action == ServicePrimaryAction::unavailable)
        return std::nullopt;
    return presentation.action;
}

// Builds a fresh state from both controllers instead of patching the old one, so no value lingers
// from an earlier pack or error.
void ServiceDetailPageController::refresh()
{
    const ServiceDetailUiState &d = _services.detail->state();
    const AgentReviewState &r = _services.reviews->state();
    ServiceDetailPageState s;
    // With a pack in hand a reload shows no skeleton; it appears as refreshing instead.
    s.showSkeleton = (d.isLoading || !_loadStarted) && !d.pack;
    // An error message replaces the content even when a pack is loaded, and a finished load that
    // left no pack counts as an error too.
    s.showError = !s.showSkeleton && (d.errorMessage.has_value() || !d.pack);
    if (s.showError) {
        s.errorText = d.errorMessage.value_or(u"Could not load this AI tool."_s);
        s.errorRetry = s.errorText != noLongerAvailable;
    }
    s.showContent = !s.showSkeleton && !s.showError;
    if (d.pack) {
        const ServicePack &pack = *d.pack;
        const ServiceDetailPresentation presentation = ServiceDetailPresentation::resolve(d.operation, pack);
        const bool busy = d.busyKey.has_value() || _acquiring;
        s.refreshing = d.isLoading;
        s.header = ServiceDetailHeaderValue::from(ServiceDetailHeaderState::resolve(
            pack, presentation, busy, primaryAction().has_value(), presentation.canCancel()));
        // Figures from the loaded reviews page take precedence; the pack's own stand in until it
        // arrives.
        const MetricsRowValue metrics =
            RatingsSummary::metricsOf(r.page ? r.page->metrics : pack.storeMetrics());
        s.ratingValue = metrics.ratingValue;
        s.ratingLabel = metrics.ratingLabel;
        s.ratingStar = metrics.ratingStar;
        s.installsValue = metrics.countValue;
        s.description = pack.presentationDetails();
        const QStringList prompts = pack.examplePrompts();
        s.hasExamples = !prompts.isEmpty();
        s.exampleLabel = presentation.isActive ? u"Try in chat"_s : u"Enable to try"_s;
        // The example buttons follow busyKey alone, the same test that tryPrompt() makes.
        s.examplesBusy = d.busyKey.has_value();
        s.examplesEnabled = !d.busyKey.has_value();
        for (const ServiceShowcaseItem &item : pack.presentation().showcase()) {
            // Shows the first three valid items; invalid ones are passed over without using up a
            // place.
            if (!item.isValid() || s.showcase.size() >= 3)
                continue;
            s.showcase.append(QVariantMap{{u"prompt"_s, item.prompt()},
                                          {u"mediaUrl"_s, item.mediaUrl()},
                                          {u"mediaType"_s, item.mediaType()}});
        }
        s.showConnections = pack.hasUserFacingConnections();
        s.connectionsSubtitle = ServiceProviderRow::sectionSubtitle(presentation.isActive);
        ServiceProviderRow::Context context;
        context.agentActive = presentation.isActive;
        context.supportsProviderAuth = pack.supportsProviderAuth();
        context.busyProviderId = providerBusyId(d.busyKey).value_or(QString());
        context.authorizationBusy = isAuthBusyKey(d.busyKey);
        context.hasConnectHandler = context.supportsProviderAuth;
        context.hasDisconnectHandler = context.supportsProviderAuth;
        // The rows live in their own model outside the page state, so they are updated even when
        // the comparison at the end finds no difference.
        _providerRows.setRows(ServiceProviderRow::rowsOf(pack, context));
        const ServiceAboutInformation about = ServiceAboutInformation::of(pack);
        s.category = about.category;
        s.version = about.version;
        s.availableUpdate = about.availableUpdate;
        s.creator = about.creator;
        // setPrompts() restarts the carousel's wait, and refresh() runs on many unrelated changes.
        // Passing the list on each time could keep the row from ever advancing. Nothing remembered
        // yet counts as a difference, so the first list is passed on even if empty.
        if (!_lastPrompts || *_lastPrompts != prompts) {
            _lastPrompts = prompts;
            _examples.setPrompts(prompts);
        }
        // Logged once per page, at the first refresh that has a pack; later reloads do not repeat
        // it.
        if (!_firstContentLogged) {
            _firstContentLogged = true;
            if (_services.logInfo)
                _services.logInfo(u" Agent detail first content pack="_s + pack.id() + u" durationMs="_s +
                                  QString::number(_services.scheduler->nowMilliseconds() - _openedAtMs));
        }
    }
    s.ratings = RatingsSectionValue::of(r, true);
    // Stops the signal when nothing visible changed, which spares the view a needless update.
    if (s == _state)
        return;
    _state = std::move(s);
    emit stateChanged();
}

// Reports the outcome of a service action, with a second stage for results that need provider
// authorization. The page may be closed or deleted before either stage replies, so both check self
// and _closed first.
void ServiceDetailPageController::runAction(core::Future<ServiceActionResult> action)
{
    QPointer<ServiceDetailPageController> self(this);
    action.onFinished(this, [self](const ServiceActionResult &result) {
        if (!self || self->_closed)
            return;
        if (!result.success) {
            self->error(result.message.value_or(u"Request failed."_s));
            return;
        }
        if (!result.requiresAuth) {
            // A result that merely started an operation gets no success message, because the work
            // has not finished yet.
            if (!result.operationStarted)
                self->success(result.message.value_or(u"Updated successfully."_s));
            return;
        }
        // The first result is handed on to complete the authorization, and the user hears about
        // that outcome rather than the first.
        self->_services.detail->completeProviderAuth(result).onFinished(
            self, [self](const ServiceActionResult &outcome) {
                if (!self || self->_closed)
                    return;
                if (outcome.success)
                    self->success(outcome.message.value_or(u"Connection updated successfully."_s));
                else
                    self->error(outcome.message.value_or(u"Provider authorization failed."_s));
            });
    });
}

void ServiceDetailPageController::primary()
{
    const auto action = primaryAction();
    if (!action || _closed)
        return;
    ServiceDetailController &detail = *_services.detail;
    switch (*action) {
    case ServicePrimaryAction::acquire:
        acquire();
        return;
    // These three share one toggle call; the detail controller works out the direction.
    case ServicePrimaryAction::install:
    case ServicePrimaryAction::turnOn:
    case ServicePrimaryAction::disable:
        runAction(detail.toggleEnable());
        return;
    case ServicePrimaryAction::update:
        runAction(detail.updatePack());
        return;
    case ServicePrimaryAction::retry: {
        // A failed operation is retried as such. With no operation, or one in another state, the
        // pack is synced instead.
        const auto &operation = detail.state().operation;
        runAction(operation && operation->state() == u"failed"_s ? detail.retryOperation()
                                                                 : detail.syncPack());
        return;
    }
    case ServicePrimaryAction::checkAgain:
        static_cast<void>(detail.checkRuntimeStatus());
        return;
    case ServicePrimaryAction::unavailable:
        return;
    }
}

void ServiceDetailPageController::cancelConfirmed()
{
    if (!_closed)
        static_cast<void>(_services.detail->cancelOperation());
}

void ServiceDetailPageController::tryPrompt(const QString &prompt)
{
    const ServiceDetailUiState &d = _services.detail->state();
    if (_closed || !d.pack || d.busyKey)
        return;
    // On an inactive agent the tap enables it and the prompt is not kept, which is why the button
    // then reads "Enable to try". The user taps again once it is active.
    if (!ServiceDetailPresentation::resolve(d.operation, *d.pack).isActive) {
        runAction(_services.detail->toggleEnable());
        return;
    }
    const QString text = prompt.trimmed();
    if (text.isEmpty() || !_services.openPromptInWork)
        return;
    _services.openPromptInWork(*d.pack, text);
}

void ServiceDetailPageController::connectProvider(const QString &providerId)
{
    const auto &pack = _services.detail->state().pack;
    if (_closed || !pack || !pack->supportsProviderAuth())
        return;
    runAction(_services.detail->enableProvider(providerId));
}

QString ServiceDetailPageController::providerName(const QString &providerId) const
{
    if (const auto &pack = _services.detail->state().pack) {
        for (const ServicePackProvider &provider : pack->providers()) {
            // A blank name gets the same fallback as an unknown provider, so the text that uses it
            // still reads as a sentence.
            if (provider.id() == providerId)
                return provider.name().trimmed().isEmpty() ? u"this service"_s : provider.name();
        }
    }
    return u"this service"_s;
}

void ServiceDetailPageController::disconnectConfirmed(const QString &providerId)
{
    const auto &pack = _services.detail->state().pack;
    if (_closed || !pack || !pack->supportsProviderAuth())
        return;
    runAction(_services.detail->disableProvider(providerId));
}

void ServiceDetailPageController::rate()
{
    const auto &page = _services.reviews->state().page;
    if (_closed || !page)
        return;
    const auto &mine = page->currentReview;
    // An earlier sheet that is still open is replaced. Its deletion waits for the event loop,
    // since the view may be using it until the signal below.
    if (_ratingSheet)
        _ratingSheet->deleteLater();
    // Starts from the viewer's own review when there is one, otherwise from 0 stars and no text.
    _ratingSheet =
        new RatingSheetController(mine ? mine->rating : 0, mine ? mine->text : QString(), u"agent"_s, this);
    emit ratingSheetChanged();
}

void ServiceDetailPageController::ratingAnswered(bool saved)
{
    // The member is cleared before the signal, so the view lets go of the sheet before it is
    // deleted.
    const QPointer<RatingSheetController> sheet = std::exchange(_ratingSheet, nullptr);
    emit ratingSheetChanged();
    // Called even for a dismissed sheet or a closed page, because takeAnswer() is also what
    // schedules the sheet's deletion.
    const auto answer = sheet ? sheet->takeAnswer(saved) : std::nullopt;
    if (!answer || _closed)
        return;
    QPointer<ServiceDetailPageController> self(this);
    _services.reviews->save(answer->rating, answer->text).onFinished(this, [self](bool ok) {
        if (!self || self->_closed)
            return;
        if (ok)
            self->success(u"Your rating was saved."_s);
        else
            self->error(u"Your rating could not be saved."_s);
    });
}

void ServiceDetailPageController::deleteReviewConfirmed()
{
    if (!_closed)
        static_cast<void>(_services.reviews->deleteReview());
}

void ServiceDetailPageController::reportChosen(const QString &reviewId, const QString &reason)
{
    // A reason outside these four is ignored without a message, so a new choice in the view must
    // be added here as well.
    static const QStringList reasons{u"spam"_s, u"abusive"_s, u"irrelevant"_s, u"other"_s};
    if (_closed || reviewId.isEmpty() || !reasons.contains(reason))
        return;
    QPointer<ServiceDetailPageController> self(this);
    _services.reviews->report(reviewId, reason).onFinished(this, [self](bool ok) {
        if (!self || self->_closed)
            return;
        if (ok)
            self->success(u"Review reported."_s);
        else
            self->error(u"Could not report review."_s);
    });
}

void ServiceDetailPageController::loadMore()
{
    if (!_closed)
        static_cast<void>(_services.reviews->loadMore());
}

// Starts a purchase. A second call is ignored while a request is running or the confirmation sheet
// is still unanswered.
void ServiceDetailPageController::acquire()
{
    const auto &pack = _services.detail->state().pack;
    if (_acquiring || _awaitingPurchase || !pack || pack->acquired())
        return;
    const qint64 price = pack->acquisitionPriceCents();
    if (price == 0) {
        sendAcquire(0);
        return;
    }
    // Any price but 0 is confirmed first: a negative one would spend credits unasked.
    if (_services.lightHaptic)
        _services.lightHaptic();
    // Set before the signal, so an answer given while the signal is still being handled is
    // accepted.
    _awaitingPurchase = true;
    // The sheet shows the price in credits, while the request itself carries cents.
    emit purchaseRequested(PurchaseSheetValue::of(pack->name(), pack->description(), u"AI tool"_s,
                                                  pack->logoUrl(), pack->acquisitionPriceCredits(), true));
}

void ServiceDetailPageController::purchaseAnswered(bool confirmed)
{
    if (!_awaitingPurchase)
        return;
    // Cleared first so that one confirmation counts once; a repeated answer stops at the check
    // above.
    _awaitingPurchase = false;
    const auto &pack = _services.detail->state().pack;
    // Checked again because the pack may have been reloaded or acquired while the sheet was open.
    if (!confirmed || _closed || _acquiring || !pack || pack->acquired())
        return;
    sendAcquire(pack->acquisitionPriceCents());
}

void ServiceDetailPageController::sendAcquire(qint64 priceCents)
{
    const auto path = core::joinPath(u"/creator-market/ai-tools"_s, {packId(), u"acquire"_s});
    // No path could be built from the pack id, so nothing is sent and the page does not turn busy.
    if (!path) {
        error(couldNotAcquire);
        return;
    }
    // Set before the refresh, so the header turns busy and primaryAction() offers nothing until
    // finish() clears it.
    _acquiring = true;
    refresh();
    QPointer<ServiceDetailPageController> self(this);
    // Shared by the three endings: success, a changed offer and any other failure. Each must reach
    // it, or the main button would stay blocked.
    const auto finish = [self] {
        if (!self || self->_closed)
            return;
        self->_acquiring = false;
        self->refresh();
    };
    _services.client->post(*path, QJsonObject{{u"expectedPriceCents"_s, priceCents}})
        .onFinished(this, [self, finish](const core::HttpResult &result) {
            if (!self || self->_closed)
                return;
            if (result.hasValue()) {
                // The page stays busy until the reload ends. Clearing the flag earlier could offer
                // the purchase again from the old pack.
                self->loadBoth().onFinished(self, [self, finish](const core::Done &) {
                    if (!self || self->_closed)
                        return;
                    self->success(u"AI tool added. Enable it when you are ready."_s);
                    finish();
                });
                return;
            }
            const QString message = replyMessage(result.error());
            // The server's own message is preferred, with the general text as fallback.
            const QString shown = message.isEmpty() ? couldNotAcquire : message;
            const auto &response = result.error().response;
            if (response && response->statusCode == 409) {
                // The price or the offer changed: the page shows the new one before the message.
                self->loadBoth().onFinished(self, [self, finish, shown](const core::Done &) {
                    if (!self || self->_closed)
                        return;
                    self->error(shown);
                    finish();
                });
                return;
            }
            // Other failures are shown at once without a reload, and the button is freed for
            // another try.
            self->error(shown);
            finish();
        });
}

bool ServiceDetailPageController::back()
{
    // Tells the caller whether the detail controller recorded a change during the visit.
    const bool changed = _services.detail->state().didMutate;
    close();
    return changed;
}

void ServiceDetailPageController::close()
{
    // Replies still on their way see this flag and stop. Disposing the carousel as well cancels
    // its timer and keeps a later setPrompts() from starting a new one.
    _closed = true;
    _examples.dispose();
}

void ServiceDetailPageController::release()
{
    close();
    // The page deletes itself only when its services say the view releases it; otherwise it stays
    // in memory, closed.
    if (_services.releasedByView)
        deleteLater();
}

} // namespace osvara::store
