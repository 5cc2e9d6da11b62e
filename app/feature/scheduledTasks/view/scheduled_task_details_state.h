/*
 * Holds the details page's texts and flags as a plain value that QML reads through its properties.
 * The details controller fills a fresh copy on each rebuild, compares it with the last one and
 * signals a change only when they differ. Two phases steer the reading: phase for the page and
 * runsPhase for the history section within it.
 */
#pragma once
// ScheduledTaskDetailsState: what a task's details page shows besides its runs.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::scheduled {

struct ScheduledTaskDetailsState {
    Q_GADGET
    QML_VALUE_TYPE(scheduledTaskDetailsState)
    Q_PROPERTY(QString phase MEMBER phase)
    Q_PROPERTY(QString errorText MEMBER errorText)
    Q_PROPERTY(bool busy MEMBER busy)
    Q_PROPERTY(QString pill MEMBER pill)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString instructions MEMBER instructions)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
    Q_PROPERTY(QString statusValue MEMBER statusValue)
    Q_PROPERTY(bool showSwitch MEMBER showSwitch)
    Q_PROPERTY(bool switchOn MEMBER switchOn)
    Q_PROPERTY(QString schedule MEMBER schedule)
    Q_PROPERTY(QString nextRun MEMBER nextRun)
    Q_PROPERTY(QString autonomy MEMBER autonomy)
    Q_PROPERTY(QString agents MEMBER agents)
    Q_PROPERTY(bool blocked MEMBER blocked)
    Q_PROPERTY(bool blockedIsError MEMBER blockedIsError)
    Q_PROPERTY(QString blockedTitle MEMBER blockedTitle)
    Q_PROPERTY(QString blockedText MEMBER blockedText)
    Q_PROPERTY(QString fixLabel MEMBER fixLabel)
    Q_PROPERTY(QString conversationLabel MEMBER conversationLabel)
    Q_PROPERTY(bool running MEMBER running)
    Q_PROPERTY(QString runsPhase MEMBER runsPhase)
    Q_PROPERTY(QString runsError MEMBER runsError)
    Q_PROPERTY(bool hasRunsCursor MEMBER hasRunsCursor)
    Q_PROPERTY(bool showRunNow MEMBER showRunNow)
    Q_PROPERTY(QStringList menuLabels MEMBER menuLabels)
    Q_PROPERTY(QList<int> menuActions MEMBER menuActions)
public:
    QString phase = QStringLiteral("loading"); // "loading", "error" or "task"
    // Also filled while phase is "loading", so it has meaning only once phase is "error".
    QString errorText;
    bool busy = false;
    // Carries the same text as schedule.
    QString pill;
    QString title;
    QString instructions;
    QString statusLabel; // "Active" with the switch, else "Status"
    QString statusValue;
    bool showSwitch = false;
    bool switchOn = false;
    QString schedule;
    // Reads "No future run" when the task has no next time.
    QString nextRun;
    QString autonomy;
    QString agents; // empty: no row
    // True when the task needs attention or waits for the user; blockedIsError is true only for
    // the first.
    bool blocked = false;
    bool blockedIsError = false;
    // This and blockedText are filled for a loaded task even when blocked is false, so test
    // blocked before showing them.
    QString blockedTitle;
    QString blockedText;
    QString fixLabel; // empty: no button
    QString conversationLabel;
    bool running = false;                          // a run is in progress: "Cancel"
    QString runsPhase = QStringLiteral("loading"); // "loading", "error", "empty" or "list"
    QString runsError;
    bool hasRunsCursor = false;
    // Can be true only while runsPhase is "empty".
    bool showRunNow = false;
    // Runs parallel to menuActions: the same index gives a label and its action.
    QStringList menuLabels;
    QList<int> menuActions; // ScheduledTaskCardAction values

    // Compares all members, so a newly added field takes part in change detection without further
    // code.
    bool operator==(const ScheduledTaskDetailsState &) const = default;
};

} // namespace osvara::scheduled
