#include "core/error/senrty_client_reporter.h"

#include "core/error/error_report_keys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

QString newEventId()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

SenrtyClientReporter::SenrtyClientReporter(std::shared_ptr<ErrorReportClient> client,
                                           AppDeviceInformation information, Environment environment,
                                           QStringList secrets)
    : _client(std::move(client)), _information(std::move(information)), _environment(environment),
      _redactor(std::move(secrets)), _logger(QentLogger::load(QString::fromLatin1(error_keys::loggerName)))
{}

QJsonObject SenrtyClientReporter::exceptionValues(const QString &type, const QString &value,
                                                  const QStringList &frames, const QString &mechanism,
                                                  bool handled) const
{
    QJsonObject exception{{u"type"_s, type}, {u"value"_s, _redactor.redact(value)}};
    if (!frames.isEmpty()) {
        // The service lists frames oldest first.
        QJsonArray list;
        for (auto it = frames.crbegin(); it != frames.crend(); ++it)
            list.append(QJsonObject{{u"function"_s, _redactor.redact(*it)}});
        exception.insert(u"stacktrace"_s, QJsonObject{{u"frames"_s, list}});
    }
    exception.insert(u"mechanism"_s, QJsonObject{{u"type"_s, mechanism}, {u"handled"_s, handled}});
    return QJsonObject{{u"values"_s, QJsonArray{exception}}};
}

QJsonObject SenrtyClientReporter::buildEvent(const ReportedError &error) const
{
    QJsonObject event{{u"event_id"_s, newEventId()},
                      {u"timestamp"_s, nowText()},
                      {u"platform"_s, QString::fromLatin1(error_keys::platform)},
                      {u"level"_s, QString::fromLatin1(error_keys::levelError)}};
    event.insert(u"environment"_s, environmentName(_environment).toUpper());
    event.insert(u"release"_s, _information.package.version);

    QJsonObject tags;
    for (const auto &[key, value] : _information.toMap())
        tags.insert(key, value);
    QJsonObject extra;
    if (error.reportable) {
        for (const auto &[key, value] : error.tags)
            tags.insert(key, SecretRedactor::isSecretKey(key) ? SecretRedactor::placeholder()
                                                              : _redactor.redact(value));
        extra = _redactor.redact(QJsonValue(QJsonObject::fromVariantMap(error.extra))).toObject();
    }
    event.insert(u"tags"_s, tags);
    event.insert(u"extra"_s, extra);
    if (_information.device.deviceId)
        event.insert(u"user"_s, QJsonObject{{u"id"_s, *_information.device.deviceId}});
    if (error.reportable && !error.fingerprint.isEmpty())
        event.insert(u"fingerprint"_s, QJsonArray::fromStringList(error.fingerprint));
    event.insert(u"exception"_s,
                 exceptionValues(error.type, error.message, error.stackTrace, u"generic"_s, true));
    return event;
}

QJsonObject SenrtyClientReporter::buildCrashEvent(const CrashDetails &details) const
{
    QJsonObject event{{u"event_id"_s, newEventId()},
                      {u"timestamp"_s, nowText()},
                      {u"platform"_s, QString::fromLatin1(error_keys::platform)},
                      {u"level"_s, QString::fromLatin1(error_keys::levelFatal)}};
    const QString mechanism = details.library.isEmpty() ? u"framework"_s : details.library;
    event.insert(u"exception"_s, exceptionValues(u"FrameworkError"_s, details.exception, details.stackTrace,
                                                 mechanism, false));
    return event;
}

Future<Expected<Done, QString>> SenrtyClientReporter::report(const ReportedError &error)
{
    return _client->captureEvent(buildEvent(error));
}

Future<Expected<Done, QString>> SenrtyClientReporter::reportCrash(const CrashDetails &details)
{
    return _client->captureEvent(buildCrashEvent(details));
}

void SenrtyClientReporter::log(const QString &message) const
{
    _logger.info(_redactor.redact(message));
}

} // namespace osvara::core
