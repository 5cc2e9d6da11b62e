#pragma once
// The error boundary around the application: QML errors (views that fail to build, failing bindings)
// go to the framework-error handler unthrottled; exceptions that escape an event handler go to the
// platform-error handler (throttled by the reporter). Views that fail to build are shown as
// AppCrashErrorView by ViewErrorBoundary (QML, module Osvara).
#include "core/error/reported_error.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlError>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>

class QQmlEngine;

namespace osvara::core {

class ErrorReporter;

class ErrorBoundary : public QObject {
    Q_OBJECT
public:
    using PlatformErrorHandler = std::function<void(const ReportedError &)>;
    using FrameworkErrorHandler = std::function<void(const CrashDetails &)>;

    ErrorBoundary(PlatformErrorHandler platformError, FrameworkErrorHandler frameworkError,
                  QObject *parent = nullptr);
    // Start-up's boundary: platform errors to ErrorReporter::report, framework errors to reportCrash.
    static std::unique_ptr<ErrorBoundary> forReporter(std::shared_ptr<ErrorReporter> reporter);
    ~ErrorBoundary() override;

    // Takes over the engine's error hook; the engine still prints its warnings.
    void install(QQmlEngine &engine);
    // Stops listening to the engine.
    void dispose();

    // Errors of a view built outside the engine's hook (for example a window's root view).
    void handleFrameworkError(const QList<QQmlError> &errors);

    // The platform dispatcher's hook: reports the error and answers that it was handled.
    bool handlePlatformError(const ReportedError &error);
    bool handlePlatformError(std::exception_ptr error, const QStringList &stackTrace = {});

    // The view shown in place of a view (or the root view) that failed to build.
    static QUrl errorViewUrl();
    // One framework error from the engine's list: the first description, every error as a frame.
    static CrashDetails crashDetailsOf(const QList<QQmlError> &errors);

private:
    PlatformErrorHandler _platformError;
    FrameworkErrorHandler _frameworkError;
    QPointer<QQmlEngine> _engine;
    QMetaObject::Connection _warnings;
};

} // namespace osvara::core
