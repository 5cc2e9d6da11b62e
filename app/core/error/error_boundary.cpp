#include "core/error/error_boundary.h"

#include "core/error/error_reporter.h"

#include <QQmlEngine>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

QString typeNameOf(const std::type_info &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name =
        status == 0 && demangled ? QString::fromLatin1(demangled) : QString::fromLatin1(type.name());
    std::free(demangled);
    return name;
}

} // namespace

ErrorBoundary::ErrorBoundary(PlatformErrorHandler platformError, FrameworkErrorHandler frameworkError,
                             QObject *parent)
    : QObject(parent), _platformError(std::move(platformError)), _frameworkError(std::move(frameworkError))
{}

std::unique_ptr<ErrorBoundary> ErrorBoundary::forReporter(std::shared_ptr<ErrorReporter> reporter)
{
    std::weak_ptr<ErrorReporter> weak = reporter;
    return std::make_unique<ErrorBoundary>(
        [weak](const ReportedError &error) {
            if (auto r = weak.lock())
                r->report(error);
        },
        [weak](const CrashDetails &details) {
            if (auto r = weak.lock())
                r->reportCrash(details);
        });
}

ErrorBoundary::~ErrorBoundary()
{
    dispose();
}

void ErrorBoundary::install(QQmlEngine &engine)
{
    dispose();
    _engine = &engine;
    _warnings = connect(&engine, &QQmlEngine::warnings, this,
                        [this](const QList<QQmlError> &errors) { handleFrameworkError(errors); });
}

void ErrorBoundary::handleFrameworkError(const QList<QQmlError> &errors)
{
    if (!errors.isEmpty() && _frameworkError)
        _frameworkError(crashDetailsOf(errors));
}

void ErrorBoundary::dispose()
{
    if (_warnings)
        disconnect(_warnings);
    _warnings = {};
    _engine = nullptr;
}

bool ErrorBoundary::handlePlatformError(const ReportedError &error)
{
    if (_platformError)
        _platformError(error);
    return true;
}

bool ErrorBoundary::handlePlatformError(std::exception_ptr error, const QStringList &stackTrace)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return handlePlatformError(
            ReportedError::plain(typeNameOf(typeid(e)), QString::fromUtf8(e.what()), stackTrace));
    } catch (...) {
        return handlePlatformError(
            ReportedError::plain(u"unknown"_s, u"An unknown error occurred"_s, stackTrace));
    }
    return true;
}

QUrl ErrorBoundary::errorViewUrl()
{
    return QUrl(u"qrc:/qt/qml/Osvara/AppCrashErrorView.qml"_s);
}

CrashDetails ErrorBoundary::crashDetailsOf(const QList<QQmlError> &errors)
{
    CrashDetails details;
    details.library = u"qml"_s;
    if (!errors.isEmpty())
        details.exception = errors.first().description();
    for (const QQmlError &e : errors)
        details.stackTrace << e.toString();
    return details;
}

} // namespace osvara::core
