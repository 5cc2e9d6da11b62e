/*
 * Puts the error boundary on the engine before the source is set, so errors raised while the first
 * page builds already have a receiver; if no root object results, the failure is reported and the
 * error page is loaded instead.
 */
#include "app/root_view_boundary.h"

#include "core/error/error_boundary.h"
#include "core/error/error_reporter.h"
#include "core/locator/service_locator.h"

#include <QQuickView>

namespace osvara::app {

using namespace osvara::core;

void runRootView(QQuickView &view, const QUrl &rootUrl, const QVariantMap &initialProperties,
                 std::shared_ptr<ErrorReporter> reporter)
{
    if (!reporter && locator().isRegistered<ErrorReporter>())
        reporter = locator().getShared<ErrorReporter>();
    std::unique_ptr<ErrorBoundary> boundary = ErrorBoundary::forReporter(std::move(reporter));
    boundary->install(*view.engine());
    ErrorBoundary *owned = boundary.release();
    owned->setParent(&view);

    view.setInitialProperties(initialProperties);
    view.setSource(rootUrl);
    if (view.status() == QQuickView::Error || !view.rootObject()) {
        // The window reports its own build errors outside the engine's hook.
        owned->handleFrameworkError(view.errors());
        // Cleared before the second load, because the error view would otherwise receive initial
        // properties meant for the page that failed.
        view.setInitialProperties({});
        view.setSource(ErrorBoundary::errorViewUrl());
    }
}

} // namespace osvara::app
