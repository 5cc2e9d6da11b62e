#pragma once
// The front of error reporting: lets at most one report through per interval (10 s at start-up);
// crash reports are never throttled. Without a reporter (mock and testing) nothing is sent.
// Registered in the service locator by start-up; optional users ask isRegistered first.
#include "core/async/future.h"
#include "core/config/environment.h"
#include "core/device/app_device_information.h"
#include "core/error/reported_error.h"
#include "core/error/senrty_client_reporter.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {

class ErrorReporter : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    explicit ErrorReporter(std::shared_ptr<SenrtyClientReporter> reporter,
                           std::chrono::milliseconds interval = std::chrono::seconds(10), Clock clock = {},
                           QObject *parent = nullptr);

    // The reporter start-up builds for the environment: with a client for dev and prod (DSN from the
    // build settings), none for mock and testing or when the DSN is missing or not HTTPS.
    static std::shared_ptr<ErrorReporter> forEnvironment(Environment environment,
                                                         const AppDeviceInformation &information);

    // Throttled: dropped when the last report that passed is less than the interval ago. A failure
    // to send is logged and never reaches the caller.
    Future<Done> report(const ReportedError &error);
    template <ReportableException E> Future<Done> report(const E &error, const QStringList &stackTrace = {})
    {
        return report(ReportedError::of(error, stackTrace));
    }
    // Unthrottled; neither reads nor moves the throttle.
    Future<Done> reportCrash(const CrashDetails &details);
    void log(const QString &message) const;

    const std::shared_ptr<SenrtyClientReporter> &reporter() const { return _reporter; }
    std::chrono::milliseconds interval() const { return _interval; }

private:
    bool _reportLocked() const;

    std::shared_ptr<SenrtyClientReporter> _reporter;
    std::chrono::milliseconds _interval;
    Clock _clock;
    std::optional<qint64> _lastReportAt;
    QentLogger _logger;
};

} // namespace osvara::core
