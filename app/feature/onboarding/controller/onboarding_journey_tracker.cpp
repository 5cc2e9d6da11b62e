/*
 * Builds the analytics events of the setup flow and hands them to an injected track function, so
 * neither the sink nor the clock is fixed here. The named methods funnel into event(), which
 * merges the version with the caller's parameters. The one piece of changing state is the time
 * stored by stepViewed, which stepCompleted reads to work out the elapsed time, so stepViewed has
 * to run first for each step shown.
 */
#include "feature/onboarding/controller/onboarding_journey_tracker.h"

#include "core/analytics/osvara_analytics.h"
#include "feature/onboarding/model/onboarding_keys.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace osvara::onboarding {

OnboardingJourneyTracker::Services OnboardingJourneyTracker::Services::application()
{
    Services s;
    s.version = [] { return keys::onboardingVersion; };
    s.track = [](const QString &name, const QVariantMap &parameters) {
        (void)core::OsvaraAnalytics::track(name, parameters, true);
    };
    s.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return s;
}

OnboardingJourneyTracker::OnboardingJourneyTracker(Services services) : _services(std::move(services)) {}

void OnboardingJourneyTracker::event(const QString &name, const QVariantMap &parameters) const
{
    // The version goes in first and the loop then inserts over it, so a caller passing its own
    // onboarding_version wins.
    QVariantMap all{
        {u"onboarding_version"_s, _services.version ? _services.version() : keys::onboardingVersion}};
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        all.insert(it.key(), it.value());
    if (_services.track)
        _services.track(name, all);
}

void OnboardingJourneyTracker::flowStarted() const
{
    event(u"onboarding_started"_s);
}

void OnboardingJourneyTracker::stepViewed(const OnboardingStepDefinition &step, int position)
{
    _stepShownAtMs = _services.nowMs ? _services.nowMs() : 0;
    event(u"onboarding_step_viewed"_s, {{u"step_id"_s, step.stepId()}, {u"step_index"_s, position}});
}

void OnboardingJourneyTracker::stepCompleted(const OnboardingStepDefinition &step, int position) const
{
    QVariantMap parameters{{u"step_id"_s, step.stepId()}, {u"step_index"_s, position}};
    // Without an earlier stepViewed or a clock, elapsed_ms is left out; shown at 1000 and
    // completed at 3500 gives 2500.
    if (_stepShownAtMs && _services.nowMs)
        parameters.insert(u"elapsed_ms"_s, qint64(_services.nowMs() - *_stepShownAtMs));
    event(u"onboarding_step_completed"_s, parameters);
}

void OnboardingJourneyTracker::validationFailed(const OnboardingStepDefinition &step) const
{
    event(u"onboarding_validation_failed"_s,
          {{u"step_id"_s, step.stepId()}, {u"error_code"_s, u"required_answer"_s}});
}

void OnboardingJourneyTracker::backTapped(const OnboardingStepDefinition &step) const
{
    event(u"onboarding_back_tapped"_s, {{u"step_id"_s, step.stepId()}});
}

} // namespace osvara::onboarding
