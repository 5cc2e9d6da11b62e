/*
 * Carries the page's display values from JourneyPageController to QML in a single gadget. A gadget
 * has no signals, so no field here can announce its own change: bindings follow the controller's
 * stateChanged, which covers the whole value. The controller's property has no setter, so data
 * flows one way and edits go through its invokable methods. The goal and work rows travel apart,
 * in the controller's two row models.
 */
#pragma once
// JourneyPageState: what the journey page shows, as one value.
#include "feature/journey/view/journey_strip_data.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::journey {

struct JourneyPageState {
    // Q_GADGET ends in private access, so the fields need the explicit public: below even though
    // this is a struct.
    Q_GADGET
    QML_VALUE_TYPE(journeyPageState)
    Q_PROPERTY(bool hasSummary MEMBER hasSummary FINAL)
    Q_PROPERTY(bool loading MEMBER loading FINAL)
    Q_PROPERTY(bool busy MEMBER busy FINAL)
    Q_PROPERTY(QString retryText MEMBER retryText FINAL)
    Q_PROPERTY(bool showProgress MEMBER showProgress FINAL)
    Q_PROPERTY(QString streakTitle MEMBER streakTitle FINAL)
    Q_PROPERTY(QString streakSubtitle MEMBER streakSubtitle FINAL)
    Q_PROPERTY(QString streakLabel MEMBER streakLabel FINAL)
    Q_PROPERTY(QStringList weekInitials MEMBER weekInitials FINAL)
    Q_PROPERTY(QStringList weekMarks MEMBER weekMarks FINAL)
    Q_PROPERTY(QStringList weekLabels MEMBER weekLabels FINAL)
    Q_PROPERTY(QStringList weekIds MEMBER weekIds FINAL)
    Q_PROPERTY(QList<bool> weekActive MEMBER weekActive FINAL)
    Q_PROPERTY(QList<qreal> weekOpacity MEMBER weekOpacity FINAL)
    Q_PROPERTY(QString goalId MEMBER goalId FINAL)
    Q_PROPERTY(QString goalTitle MEMBER goalTitle FINAL)
    Q_PROPERTY(QString goalStatus MEMBER goalStatus FINAL)
    Q_PROPERTY(QString goalStatusLabel MEMBER goalStatusLabel FINAL)
    Q_PROPERTY(bool goalActive MEMBER goalActive FINAL)
    Q_PROPERTY(QString monthLabel MEMBER monthLabel FINAL)
    Q_PROPERTY(bool canPreviousMonth MEMBER canPreviousMonth FINAL)
    Q_PROPERTY(bool canNextMonth MEMBER canNextMonth FINAL)
    Q_PROPERTY(osvara::journey::JourneyStripData strip MEMBER strip FINAL)
    Q_PROPERTY(bool showNoLinkedWork MEMBER showNoLinkedWork FINAL)
    Q_PROPERTY(bool showWorkPlaceholder MEMBER showWorkPlaceholder FINAL)
    Q_PROPERTY(bool showLoadMore MEMBER showLoadMore FINAL)
    Q_PROPERTY(QString query MEMBER query FINAL)
    Q_PROPERTY(QString snack MEMBER snack FINAL)
    Q_PROPERTY(bool reduceMotion MEMBER reduceMotion FINAL)
public:
    bool hasSummary = false;
    bool loading = false;
    bool busy = false;
    QString retryText;
    // Unlike the other flags, this one starts true, so a default-built state asks for progress
    // while hasSummary is still false.
    bool showProgress = true;
    QString streakTitle;
    QString streakSubtitle;
    QString streakLabel;
    // The six week lists are separate values; the struct does not tie their lengths together, so
    // code that fills them must keep any shared index in step.
    QStringList weekInitials;
    QStringList weekMarks;
    QStringList weekLabels;
    QStringList weekIds;
    QList<bool> weekActive;
    QList<qreal> weekOpacity;
    QString goalId;
    QString goalTitle;
    QString goalStatus;
    QString goalStatusLabel;
    bool goalActive = false;
    QString monthLabel;
    bool canPreviousMonth = false;
    bool canNextMonth = false;
    JourneyStripData strip;
    bool showNoLinkedWork = false;
    bool showWorkPlaceholder = false;
    bool showLoadMore = false;
    QString query;
    QString snack;
    bool reduceMotion = false;
    // Compares every field, the strip and lists included, so a field added later takes part by
    // itself but its type must have ==.
    bool operator==(const JourneyPageState &) const = default;
};

} // namespace osvara::journey
