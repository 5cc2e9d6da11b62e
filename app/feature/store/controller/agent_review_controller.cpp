/*
 * Drives the review requests of one pack and turns their outcomes into state. Loading, saving and
 * deleting first set a progress flag through copyWith and setState, then send the request, and the
 * continuation clears the flag and stores a page or an error. Save and delete do not edit the held
 * page themselves: after a success they chain load(), so what is shown comes from the store.
 * Reporting and marking the prompt leave the state alone.
 */
#include "feature/store/controller/agent_review_controller.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

// The reply's object when the store answered with success, else none.
std::optional<JsonObject> loaded(const StoreResult &result)
{
    // The order matters: the first test rules out a raised failure, the second a missing reply,
    // and only then can isSuccess be asked.
    if (!result.hasValue() || !result.value() || !result.value()->isSuccess())
        return std::nullopt;
    return result.value()->payload();
}

bool succeeded(const StoreResult &result)
{
    return result.hasValue() && result.value() && result.value()->isSuccess();
}

using Changes = AgentReviewState::Changes;

} // namespace

// Page is an optional inside an optional: the outer one says whether to replace it, the inner one
// may be empty, which removes the page. The error has one level only, so clearError does the
// removing and wins when a message is given too. With neither, the old message stays.
AgentReviewState AgentReviewState::copyWith(const Changes &changes) const
{
    AgentReviewState next = *this;
    if (changes.page)
        next.page = *changes.page;
    if (changes.isLoading)
        next.isLoading = *changes.isLoading;
    if (changes.isLoadingMore)
        next.isLoadingMore = *changes.isLoadingMore;
    if (changes.isSubmitting)
        next.isSubmitting = *changes.isSubmitting;
    if (changes.clearError)
        next.errorMessage.reset();
    else if (changes.errorMessage)
        next.errorMessage = changes.errorMessage;
    return next;
}

AgentReviewController::AgentReviewController(ServiceNetworkService &service, QString packId, QObject *parent)
    : QObject(parent), _service(service), _packId(std::move(packId))
{}

void AgentReviewController::setState(AgentReviewState next)
{
    // An equal state emits nothing. For example, a reload with a page held, no error and isLoading
    // already false gives no signal until the reply changes something.
    if (next == _state)
        return;
    _state = std::move(next);
    emit changed();
}

core::Future<core::Done> AgentReviewController::load()
{
    // Only a load without a page counts as loading; a reload after a save keeps the old reviews in
    // view.
    setState(_state.copyWith({.isLoading = !_state.page.has_value(), .clearError = true}));
    QPointer<AgentReviewController> self(this);
    return _service.getAgentReviews(_packId).then(this, [self](const StoreResult &result) {
        if (!self)
            return;
        // The first page replaces the whole held page, so reviews appended by loadMore are gone
        // after a reload.
        if (const auto page = loaded(result))
            self->setState(self->_state.copyWith(
                {.page = AgentReviewPage::fromPayload(*page), .isLoading = false, .clearError = true}));
        else
            self->setState(self->_state.copyWith(
                {.isLoading = false, .errorMessage = u"Ratings could not be loaded."_s}));
    });
}

core::Future<core::Done> AgentReviewController::loadMore()
{
    if (!_state.page || !_state.page->nextCursor || _state.isLoadingMore)
        return core::Future<core::Done>::ready({});
    // Copied first, because setState replaces the state that the cursor is read from.
    const QString cursor = *_state.page->nextCursor;
    setState(_state.copyWith({.isLoadingMore = true, .clearError = true}));
    QPointer<AgentReviewController> self(this);
    return _service.getAgentReviews(_packId, cursor).then(this, [self](const StoreResult &result) {
        if (!self)
            return;
        const auto payload = loaded(result);
        if (!payload) {
            // The held page and its cursor stay as they are, so the same page can be asked for
            // again.
            self->setState(self->_state.copyWith(
                {.isLoadingMore = false, .errorMessage = u"More reviews could not be loaded."_s}));
            return;
        }
        // The joined list goes into the new page, not the old one: with a and b held and c
        // arriving, the result is the new page carrying a, b, c.
        const AgentReviewPage next = AgentReviewPage::fromPayload(*payload);
        QList<AgentReview> reviews = self->_state.page ? self->_state.page->reviews : QList<AgentReview>();
        reviews.append(next.reviews);
        self->setState(self->_state.copyWith(
            {.page = next.copyWith(reviews), .isLoadingMore = false, .clearError = true}));
    });
}

core::Future<core::Done> AgentReviewController::markPromptShown()
{
    return _service.markRatingPromptShown(_packId).then(this, [](const StoreResult &) {});
}

core::Future<bool> AgentReviewController::save(int rating, const std::optional<QString> &text)
{
    // Set again if the save fails. An empty value counts as well, and then leaves the state
    // without a page.
    const std::optional<AgentReviewPage> held = _state.page;
    setState(_state.copyWith({.isSubmitting = true, .clearError = true}));
    QPointer<AgentReviewController> self(this);
    // A missing text is sent as an empty one, so the request does not tell the two apart.
    return _service.saveAgentReview(_packId, rating, text.value_or(QString()))
        .then(this, [self, held](const StoreResult &result) -> core::Future<bool> {
            if (!self)
                return core::Future<bool>::ready(false);
            // Separates a refusal, which shows the store's own error, from no reply at all, which
            // shows the fixed text.
            const bool answered = result.hasValue() && result.value().has_value();
            if (!answered || !result.value()->isSuccess()) {
                self->setState(
                    self->_state.copyWith({.page = held,
                                           .isSubmitting = false,
                                           .errorMessage = answered ? result.value()->envelope().error()
                                                                    : u"Rating could not be saved."_s}));
                return core::Future<bool>::ready(false);
            }
            // isSubmitting stays true until the reload ends. The result is true even if that
            // reload fails, since the rating is already saved; the load's error message then
            // remains in the state.
            return self->load().then(self.data(), [self](const core::Done &) {
                if (self)
                    self->setState(self->_state.copyWith({.isSubmitting = false}));
                return true;
            });
        });
}

core::Future<bool> AgentReviewController::deleteReview()
{
    setState(_state.copyWith({.isSubmitting = true, .clearError = true}));
    QPointer<AgentReviewController> self(this);
    return _service.deleteAgentReview(_packId).then(
        this, [self](const StoreResult &result) -> core::Future<bool> {
            if (!self)
                return core::Future<bool>::ready(false);
            if (!succeeded(result)) {
                // The page is not touched, so the review that could not be deleted stays visible.
                self->setState(self->_state.copyWith(
                    {.isSubmitting = false, .errorMessage = u"Review could not be deleted."_s}));
                return core::Future<bool>::ready(false);
            }
            // As after a save, a failed reload still gives true.
            return self->load().then(self.data(), [self](const core::Done &) {
                if (self)
                    self->setState(self->_state.copyWith({.isSubmitting = false}));
                return true;
            });
        });
}

core::Future<bool> AgentReviewController::report(const QString &reviewId, const QString &reason)
{
    // The continuation uses no member, so it needs no guard pointer.
    return _service.reportAgentReview(_packId, reviewId, reason).then(this, [](const StoreResult &result) {
        return succeeded(result);
    });
}

} // namespace osvara::store
