#pragma once
// Runs the root view inside the error boundary: QML errors of the window's engine reach the error
// reporter (crashes, unthrottled) for the life of the window, and a root view that fails to build is
// replaced by AppCrashErrorView.
#include "app/app_export.h"

#include <QUrl>
#include <QVariantMap>
#include <memory>

class QQuickView;

namespace osvara::core {
class ErrorReporter;
}

namespace osvara::app {

// The boundary is owned by the view. A null reporter falls back to the locator's, when registered.
OSVARA_APP_EXPORT void runRootView(QQuickView &view, const QUrl &rootUrl,
                                   const QVariantMap &initialProperties,
                                   std::shared_ptr<core::ErrorReporter> reporter = nullptr);

} // namespace osvara::app
