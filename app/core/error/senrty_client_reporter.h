#pragma once
// Builds error-report events: enriched with the device facts and, for the application's reportable
// exceptions, their tags, extra fields and grouping fingerprint. Secrets are redacted before sending.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/config/environment.h"
#include "core/device/app_device_information.h"
#include "core/error/error_report_client.h"
#include "core/error/reported_error.h"
#include "core/error/secret_redactor.h"
#include "core/logging/qent_logger.h"

#include <QJsonObject>
#include <memory>

namespace osvara::core {

// The class name keeps the service's own spelling; other code and the logger name use it as it is.
class SenrtyClientReporter {
public:
    SenrtyClientReporter(std::shared_ptr<ErrorReportClient> client, AppDeviceInformation information,
                         Environment environment, QStringList secrets = {});

    // Sends one event with the environment, release, device tags (then the error's own tags), the
    // user (the device id), extra fields and fingerprint.
    Future<Expected<Done, QString>> report(const ReportedError &error);
    // Sends the framework error as a plain exception report with its stack trace, nothing else.
    Future<Expected<Done, QString>> reportCrash(const CrashDetails &details);
    // A diagnostic line on the logger named "SenrtyClientReporter".
    void log(const QString &message) const;

    // The events as sent (exposed for tests of their form).
    QJsonObject buildEvent(const ReportedError &error) const;
    QJsonObject buildCrashEvent(const CrashDetails &details) const;

    const AppDeviceInformation &information() const { return _information; }
    Environment environment() const { return _environment; }

private:
    QJsonObject exceptionValues(const QString &type, const QString &value, const QStringList &frames,
                                const QString &mechanism, bool handled) const;

    std::shared_ptr<ErrorReportClient> _client;
    AppDeviceInformation _information;
    Environment _environment;
    SecretRedactor _redactor;
    QentLogger _logger;
};

} // namespace osvara::core
