#pragma once
// OsvaraAnalytics: the process's one analytics queue behind static calls (sign-in, sign-out,
// onboarding). No call ever fails towards its caller. UI thread only.
#include "core/analytics/osvara_analytics_queue.h"

namespace osvara::core {

class OsvaraAnalytics {
public:
    static Future<Done> track(const QString &name, const QVariantMap &parameters = {},
                              bool includeFlow = true);
    static Future<Done> flush();
    static Future<Done> identify(const std::optional<QString> &userId);
    static Future<Done> clearIdentity();
    static Future<QString> beginOnboardingFlow();
    static Future<Done> completeOnboardingFlow();

    // The process's queue, created at first use (after the application object) with the default options.
    static OsvaraAnalyticsQueue &queue();
    // Stops the queue's timer at shutdown.
    static void dispose();
};

} // namespace osvara::core
