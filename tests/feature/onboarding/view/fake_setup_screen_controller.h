/*
 * Stands in for the page's controller with no setup logic behind it: an action is only logged, so
 * the state stays as last seeded until the test calls seed() again. Focus signals go out when the
 * test asks for them, and start and dispose are counted apart from the log.
 */
#pragma once
// A setup screen controller for view tests: publishes the state the test seeds and records every
// action the page takes, in order ("continuePressed(3)", "selectChoice(friend)").
#include "fake_scheduler.h"
#include "feature/onboarding/controller/art/onboarding_art_motion.h"
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller_base.h"

#include <QStringList>

namespace osvara::onboarding::test {

class FakeSetupScreenController final : public OnboardingSetupScreenControllerBase {
public:
    // The flag is only reported by reducedMotion(); _motion is not told of it.
    explicit FakeSetupScreenController(bool reducedMotion = true)
        : _motion(OnboardingArtMotion::Services{&_clock, nullptr, nullptr, {}}), _reducedMotion(reducedMotion)
    {}

    void seed(OnboardingSetupScreenUiState next) { setState(std::move(next)); }
    void requestNameFocus() { emit nameFocusRequested(); }
    void clearFocus() { emit focusCleared(); }

    QStringList calls;
    // The answer backRequested() gives; the call is logged whichever value is set.
    bool backAllowed = false;
    // Counters, not flags, so a repeated start or dispose shows up as 2.
    int started = 0;
    int disposed = 0;

    // The const override has to return a mutable pointer, hence the cast. It points into this
    // object, so it must not be used after the controller is destroyed.
    OnboardingArtMotion *artMotion() const override { return const_cast<OnboardingArtMotion *>(&_motion); }
    bool reducedMotion() const override { return _reducedMotion; }

    void start() override { ++started; }
    void dispose() override { ++disposed; }
    void continuePressed(int builtForStep) override
    {
        record(u"continuePressed", QString::number(builtForStep));
    }
    bool backRequested() override
    {
        record(u"backRequested", {});
        return backAllowed;
    }
    void unsurePressed() override { record(u"unsurePressed", {}); }
    void selectCount(int count) override { record(u"selectCount", QString::number(count)); }
    void selectSpend(int amount) override { record(u"selectSpend", QString::number(amount)); }
    void commitSpend(int amount) override { record(u"commitSpend", QString::number(amount)); }
    void selectChoice(const QString &id) override { record(u"selectChoice", id); }
    void setNameText(const QString &text) override { record(u"setNameText", text); }
    void submitName() override { record(u"submitName", {}); }
    void setTimezoneText(const QString &text) override { record(u"setTimezoneText", text); }
    void chooseTimezone(const QString &zone) override { record(u"chooseTimezone", zone); }

private:
    void record(QStringView action, const QString &argument)
    {
        // The brackets stay when the argument is empty: submitName() and setNameText("") log
        // "submitName()" and "setNameText()".
        calls << action.toString() + u'(' + argument + u')';
    }

    // Must stay declared before _motion, which receives its address: members are destroyed in
    // reverse order, so the clock outlives its user.
    osvara::test::FakeScheduler _clock;
    OnboardingArtMotion _motion;
    bool _reducedMotion;
};

} // namespace osvara::onboarding::test
