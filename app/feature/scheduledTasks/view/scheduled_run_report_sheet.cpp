/*
 * Builds a QML sheet over the context item's window and gives it a fresh report object to display.
 * The sheet ends up owning the report, and the sheet's destruction completes the returned future.
 * Without an engine, an overlay item or a created sheet, the future is already complete on return.
 */
#include "feature/scheduledTasks/view/scheduled_run_report_sheet.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

core::Future<core::Done> ScheduledRunReportSheet::show(QQuickItem *context, const chat::ScheduledTaskRun &run,
                                                       ScheduledRunReport::Services services)
{
    const QString runId = run.runId.trimmed();
    // This has to come before services is moved into the report below, because the controller
    // pointer is read from it here.
    if (!runId.isEmpty() && services.controller)
        (void)services.controller->markRunViewed(runId);

    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    QQuickItem *overlay = context && context->window() ? context->window()->contentItem() : context;
    if (!engine || !overlay)
        return core::Future<core::Done>::ready(core::Done{});

    auto *report = new ScheduledRunReport(run, std::move(services));
    QQmlComponent component(engine, QUrl(u"qrc:/qt/qml/Osvara/ScheduledTasks/ScheduledRunReportSheet.qml"_s));
    QObject *sheet = component.createWithInitialProperties(
        {{u"report"_s, QVariant::fromValue(report)}, {u"parent"_s, QVariant::fromValue(overlay)}},
        qmlContext(context));
    if (!sheet) {
        qWarning().noquote() << component.errorString();
        delete report;
        return core::Future<core::Done>::ready(core::Done{});
    }
    // Up to here a failure had to delete the report by hand; from now on it is deleted together
    // with the sheet.
    report->setParent(sheet);
    core::Promise<core::Done> closed;
    QObject::connect(sheet, SIGNAL(closed()), sheet, SLOT(deleteLater()));
    // Closing only schedules the deletion. Waiting for destroyed also completes the future when
    // the sheet is torn down without closing.
    QObject::connect(sheet, &QObject::destroyed, [closed] { closed.resolve(core::Done{}); });
    QMetaObject::invokeMethod(sheet, "open");
    return closed.future();
}

} // namespace osvara::scheduled
