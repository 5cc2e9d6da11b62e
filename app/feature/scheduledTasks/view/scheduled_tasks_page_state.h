/*
 * A value type that QML reads as one snapshot: the page controller exposes it through its
 * read-only state property, and stateChanged announces a new one. The fields are plain values
 * without signals of their own, so a binding on a single field refreshes only through that signal.
 */
#pragma once
// ScheduledTasksPageState: what the scheduled tasks page shows besides its two lists.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::scheduled {

struct ScheduledTasksPageState {
    Q_GADGET
    QML_VALUE_TYPE(scheduledTasksPageState)
    Q_PROPERTY(QString tasksBody MEMBER tasksBody)
    Q_PROPERTY(QString tasksError MEMBER tasksError)
    Q_PROPERTY(bool hasTasksCursor MEMBER hasTasksCursor)
    Q_PROPERTY(bool loadingMore MEMBER loadingMore)
    Q_PROPERTY(QString runsBody MEMBER runsBody)
    Q_PROPERTY(QString runsError MEMBER runsError)
    Q_PROPERTY(bool hasRunsCursor MEMBER hasRunsCursor)
    Q_PROPERTY(int unreadCount MEMBER unreadCount)
    Q_PROPERTY(QString badgeText MEMBER badgeText)
    Q_PROPERTY(int tab MEMBER tab)
    Q_PROPERTY(QString query MEMBER query)
    Q_PROPERTY(bool wide MEMBER wide)
    Q_PROPERTY(bool showBanner MEMBER showBanner)
    Q_PROPERTY(QString bannerKey MEMBER bannerKey)
    Q_PROPERTY(QString bannerText MEMBER bannerText)
    Q_PROPERTY(QString confirmationTaskId MEMBER confirmationTaskId)
    Q_PROPERTY(QString busyTaskId MEMBER busyTaskId)
    Q_PROPERTY(QString selectedTaskId MEMBER selectedTaskId)
    Q_PROPERTY(bool hasSelection MEMBER hasSelection)
    Q_PROPERTY(QString selectedTitle MEMBER selectedTitle)
    Q_PROPERTY(QString selectedSchedule MEMBER selectedSchedule)
    Q_PROPERTY(bool selectedActive MEMBER selectedActive)
    Q_PROPERTY(QString selectedInstructions MEMBER selectedInstructions)
    Q_PROPERTY(QString selectedError MEMBER selectedError)
public:
    // Both bodies start as "loading", so a page bound before the first answer shows its loading
    // view, not an empty list.
    QString tasksBody = QStringLiteral("loading"); // "loading", "error", "empty" or "list"
    QString tasksError;
    bool hasTasksCursor = false;
    bool loadingMore = false;
    QString runsBody = QStringLiteral("loading"); // "error", "loading", "empty" or "list"
    QString runsError;
    bool hasRunsCursor = false;
    int unreadCount = 0;
    QString badgeText; // empty: no badge
    int tab = 0;       // 0 "Scheduled", 1 "Runs"
    QString query;
    bool wide = false;
    bool showBanner = false;
    QString bannerKey;
    QString bannerText;
    // The controller keeps this id, the busy id and the selected id as optionals; here they are
    // plain strings, which QML can bind directly.
    QString confirmationTaskId;
    QString busyTaskId;
    QString selectedTaskId;
    bool hasSelection = false;
    QString selectedTitle;
    QString selectedSchedule;
    bool selectedActive = false;
    QString selectedInstructions;
    QString selectedError;

    // Compares the fields one by one, so a field added later takes part without a change here. To
    // be readable from QML it also needs its own Q_PROPERTY line above.
    bool operator==(const ScheduledTasksPageState &) const = default;
};

} // namespace osvara::scheduled
