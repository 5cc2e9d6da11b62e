#pragma once
// TypingIndicatorController: the working indicator above the composer. It shows while the turn
// runs; each showing starts at a verb taken from the clock and moves to the next verb every 4 s;
// a new activity label changes the hint at once and keeps the verb. UI thread only.
#include "core/async/scheduler.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace osvara::chat {

class TypingIndicatorController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the chat page controller")
    Q_PROPERTY(bool shown READ shown NOTIFY changed FINAL)
    Q_PROPERTY(QString label READ label NOTIFY changed FINAL)
public:
    static constexpr int verbTickMs = 4'000;

    explicit TypingIndicatorController(core::Scheduler &clock, QObject *parent = nullptr);
    ~TypingIndicatorController() override;

    bool shown() const { return _shown; }
    QString label() const { return _label; }
    QString verb() const { return _verbs.value(_index); }
    QString hint() const { return _hint; }

    // Shows the indicator with the activity label (a first showing starts a verb run), or
    // takes the new label's hint while shown.
    void show(const QString &activityLabel);
    // Hides it and stops its timer.
    void hide();

signals:
    void changed();

private:
    void tick();

    core::Scheduler &_clock;
    bool _shown = false;
    QString _hint;
    QStringList _verbs;
    qsizetype _index = 0;
    QString _label;
    core::Scheduler::TimerId _timer = 0;
};

} // namespace osvara::chat
