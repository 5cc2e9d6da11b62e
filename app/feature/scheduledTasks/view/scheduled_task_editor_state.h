#pragma once
// ScheduledTaskEditorState: what the task editor shows, decided from its form.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::scheduled {

struct ScheduledTaskEditorState {
    Q_GADGET
    QML_VALUE_TYPE(scheduledTaskEditorState)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString saveLabel MEMBER saveLabel)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString repeatLabel MEMBER repeatLabel)
    Q_PROPERTY(int repeat MEMBER repeat)
    Q_PROPERTY(bool showDateTime MEMBER showDateTime)
    Q_PROPERTY(QString dateTimeText MEMBER dateTimeText)
    Q_PROPERTY(bool showInterval MEMBER showInterval)
    Q_PROPERTY(QString interval MEMBER interval)
    Q_PROPERTY(bool showDay MEMBER showDay)
    Q_PROPERTY(QString dayText MEMBER dayText)
    Q_PROPERTY(int weekday MEMBER weekday)
    Q_PROPERTY(bool showTime MEMBER showTime)
    Q_PROPERTY(QString timeText MEMBER timeText)
    Q_PROPERTY(int policy MEMBER policy)
    Q_PROPERTY(QString policyLabel MEMBER policyLabel)
    Q_PROPERTY(int deliveryMode MEMBER deliveryMode)
    Q_PROPERTY(QString deliveryLabel MEMBER deliveryLabel)
    Q_PROPERTY(bool closed MEMBER closed)
public:
    QString title;
    QString saveLabel;
    QString name;
    QString repeatLabel; // the choice's label, or the kept schedule's sentence
    int repeat = 1;      // once, daily, weekdays, weekly, interval
    bool showDateTime = false;
    QString dateTimeText;
    bool showInterval = false;
    QString interval;
    bool showDay = false;
    QString dayText;
    int weekday = 1;
    bool showTime = false;
    QString timeText;
    int policy = 0;
    QString policyLabel;
    int deliveryMode = 0;
    QString deliveryLabel;
    bool closed = false;

    bool operator==(const ScheduledTaskEditorState &) const = default;
};

} // namespace osvara::scheduled
