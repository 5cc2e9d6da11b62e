#include "feature/store/controller/agent_review_controller.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::store {
namespace {

// The reply's object when the store answered with success, else none.
std::optional<JsonObject> loaded(const StoreResult &result)
{
    if (!result.hasValue() || !result.value() || !result.value()->isSuccess())
        return std::nullopt;
    return result.value()->payload();
}

} // namespace

AgentReviewPage AgentReviewPage::fromPayload(const JsonObject &page)
{
    AgentReviewPage p;
    const JsonObject viewer = json::object(page.value(u"viewer"_s));
    p.shouldPrompt = viewer.value(u"shouldPrompt"_s).isTrue();
    p.canRate = viewer.value(u"canRate"_s).isTrue();
    p.writesEnabled = !page.value(u"writesEnabled"_s).isFalse();
    p.eligibilityMessage = json::text(viewer.value(u"eligibilityMessage"_s));
    if (viewer.value(u"currentReview"_s).isMap())
        p.currentRating = int(
            json::wholeNumberText(viewer.value(u"currentReview"_s).toMap().value(u"rating"_s)).value_or(0));
    p.reviewCount = int(json::objects(page.value(u"reviews"_s)).size());
    return p;
}

AgentReviewController::AgentReviewController(ServiceNetworkService &service, QString packId, QObject *parent)
    : QObject(parent), _service(service), _packId(std::move(packId))
{}

void AgentReviewController::setState(AgentReviewState next)
{
    if (next == _state)
        return;
    _state = std::move(next);
    emit changed();
}

core::Future<core::Done> AgentReviewController::load()
{
    AgentReviewState next = _state;
    next.isLoading = !_state.page.has_value();
    next.errorMessage.reset();
    setState(next);
    QPointer<AgentReviewController> self(this);
    return _service.getAgentReviews(_packId).then(this, [self](const StoreResult &result) {
        if (!self)
            return;
        AgentReviewState done = self->_state;
        done.isLoading = false;
        if (const auto page = loaded(result)) {
            done.page = AgentReviewPage::fromPayload(*page);
            done.errorMessage.reset();
        } else {
            done.errorMessage = u"Ratings could not be loaded."_s;
        }
        self->setState(done);
    });
}

core::Future<core::Done> AgentReviewController::markPromptShown()
{
    return _service.markRatingPromptShown(_packId).then(this, [](const StoreResult &) {});
}

core::Future<bool> AgentReviewController::save(int rating, const std::optional<QString> &text)
{
    const std::optional<AgentReviewPage> held = _state.page;
    AgentReviewState next = _state;
    next.isSubmitting = true;
    next.errorMessage.reset();
    setState(next);
    QPointer<AgentReviewController> self(this);
    return _service.saveAgentReview(_packId, rating, text.value_or(QString()))
        .then(this, [self, held](const StoreResult &result) -> core::Future<bool> {
            if (!self)
                return core::Future<bool>::ready(false);
            const bool answered = result.hasValue() && result.value().has_value();
            if (!answered || !result.value()->isSuccess()) {
                AgentReviewState failed = self->_state;
                failed.page = held;
                failed.isSubmitting = false;
                failed.errorMessage =
                    answered ? result.value()->envelope().error() : u"Rating could not be saved."_s;
                self->setState(failed);
                return core::Future<bool>::ready(false);
            }
            return self->load().then(self.data(), [self](const core::Done &) {
                if (self) {
                    AgentReviewState done = self->_state;
                    done.isSubmitting = false;
                    self->setState(done);
                }
                return true;
            });
        });
}

} // namespace osvara::store
