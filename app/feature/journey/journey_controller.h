#pragma once
// What the shell uses of the journey: its refresh, claiming a streak milestone, acknowledging it and
// posting journey events. JourneyOff stands for a journey that is not available to the user: every
// call completes at once and no milestone is ever claimed.
#include "core/async/future.h"

#include <QDate>
#include <QString>
#include <optional>

namespace osvara::journey {

struct JourneyMilestone {
    QString id;
    QDate earnedDay;
    QString token;
    int threshold = 0;

    bool operator==(const JourneyMilestone &) const = default;
};

class JourneyController {
public:
    virtual ~JourneyController() = default;
    // Refreshes the journey summary; later calls while one runs share it.
    virtual core::Future<core::Done> load() = 0;
    // The next streak milestone, or none (also on failure).
    virtual core::Future<std::optional<JourneyMilestone>> claimMilestone() = 0;
    // Failures are swallowed.
    virtual core::Future<core::Done> acknowledgeMilestone(const JourneyMilestone &milestone) = 0;
    virtual void event(const QString &name, const std::optional<QString> &conversationId) = 0;
};

class JourneyOff final : public JourneyController {
public:
    core::Future<core::Done> load() override { return core::Future<core::Done>::ready(core::Done{}); }
    core::Future<std::optional<JourneyMilestone>> claimMilestone() override
    {
        return core::Future<std::optional<JourneyMilestone>>::ready(std::nullopt);
    }
    core::Future<core::Done> acknowledgeMilestone(const JourneyMilestone &) override
    {
        return core::Future<core::Done>::ready(core::Done{});
    }
    void event(const QString &, const std::optional<QString> &) override {}
};

} // namespace osvara::journey
