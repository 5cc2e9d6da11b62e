#include "core/error/error_reporter.h"

#include "core/config/env.h"
#include "core/error/error_report_keys.h"
#include "core/error/http_error_report_client.h"
#include "core/error/secret_redactor.h"
#include "core/error/sentry_dsn.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace osvara::core {

ErrorReporter::ErrorReporter(std::shared_ptr<SenrtyClientReporter> reporter,
                             std::chrono::milliseconds interval, Clock clock, QObject *parent)
    : QObject(parent), _reporter(std::move(reporter)), _interval(interval),
      _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })),
      _logger(QentLogger::load(u"ErrorReporter"_s))
{}

std::shared_ptr<ErrorReporter> ErrorReporter::forEnvironment(Environment environment,
                                                             const AppDeviceInformation &information)
{
    std::shared_ptr<SenrtyClientReporter> reporter;
    if (environment == Environment::dev || environment == Environment::prod) {
        auto dsn = SentryDsn::parse(Env::sentryDns());
        if (dsn) {
            const QString clientName = u"osvara-desktop/"_s + information.package.version;
            auto client = std::make_shared<HttpErrorReportClient>(dsn.value(), clientName);
            reporter =
                std::make_shared<SenrtyClientReporter>(client, information, environment, dsn->secrets());
        } else {
            QentLogger::load(QString::fromLatin1(error_keys::loggerName))
                .info(u"error reports are off: "_s + dsn.error());
        }
    }
    return std::make_shared<ErrorReporter>(std::move(reporter));
}

bool ErrorReporter::_reportLocked() const
{
    return _lastReportAt && _clock() - *_lastReportAt < _interval.count();
}

Future<Done> ErrorReporter::report(const ReportedError &error)
{
    if (_reportLocked())
        return Future<Done>::ready(Done{});
    // Closed before anything is sent, so errors of the same turn send at most one report.
    _lastReportAt = _clock();
    if (!_reporter)
        return Future<Done>::ready(Done{});
    auto reporter = _reporter;
    return _reporter->report(error).then(nullptr, [reporter](const Expected<Done, QString> &sent) {
        if (!sent)
            reporter->log(u"error report not sent: "_s + sent.error());
    });
}

Future<Done> ErrorReporter::reportCrash(const CrashDetails &details)
{
    if (!_reporter)
        return Future<Done>::ready(Done{});
    auto reporter = _reporter;
    return _reporter->reportCrash(details).then(nullptr, [reporter](const Expected<Done, QString> &sent) {
        if (!sent)
            reporter->log(u"crash report not sent: "_s + sent.error());
    });
}

void ErrorReporter::log(const QString &message) const
{
    if (_reporter)
        _reporter->log(message);
    else
        _logger.info(SecretRedactor().redact(message));
}

} // namespace osvara::core
