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
    Q_PROPERTY(bool pickerOpen MEMBER pickerOpen)
    Q_PROPERTY(QString pickerTitle MEMBER pickerTitle)
    Q_PROPERTY(QString pickerQuery MEMBER pickerQuery)
    Q_PROPERTY(QString pickerBody MEMBER pickerBody)
    Q_PROPERTY(int pickerRows MEMBER pickerRows)
    Q_PROPERTY(bool pickerScrolls MEMBER pickerScrolls)
    Q_PROPERTY(int pickerHeight MEMBER pickerHeight)
    Q_PROPERTY(int pickerHeaderHeight MEMBER pickerHeaderHeight)
    Q_PROPERTY(int pickerBodyHeight MEMBER pickerBodyHeight)
    Q_PROPERTY(int pickerRowHeight MEMBER pickerRowHeight)
    Q_PROPERTY(bool agentPageOpen MEMBER agentPageOpen)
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
    // The "@" panel: open while the picker is, its header, the typed query, its body ("loading",
    // "rows" or "empty"), the rows' height in rows (up to three), whether the list scrolls, and its
    // whole height.
    bool pickerOpen = false;
    QString pickerTitle;
    QString pickerQuery;
    QString pickerBody;
    int pickerRows = 0;
    bool pickerScrolls = false;
    int pickerHeight = 0;
    int pickerHeaderHeight = 0;
    int pickerBodyHeight = 0; // the rows' box, the spinner's or the empty text's
    int pickerRowHeight = 0;
    // An agent's page opened from the picker stands above the editor.
    bool agentPageOpen = false;

    bool operator==(const ScheduledTaskEditorState &) const = default;
};

} // namespace osvara::scheduled
