#pragma once
// JourneyGoalEditorController: creating or renaming a goal. The text is cut to 160 characters;
// saving sends the trimmed text through the journey controller and ends the dialog, or keeps it
// open with the error. While saving the dialog cannot be dismissed. UI thread only.
#include "feature/journey/journey_goal.h"
#include "feature/journey/journey_snapshot.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::journey {

class JourneyController;

class JourneyGoalEditorController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the journey page")
    Q_PROPERTY(QString heading READ heading CONSTANT FINAL)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed FINAL)
    Q_PROPERTY(QString counter READ counter NOTIFY changed FINAL)
    Q_PROPERTY(bool saving READ saving NOTIFY changed FINAL)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed FINAL)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed FINAL)
    Q_PROPERTY(QString error READ error NOTIFY changed FINAL)
public:
    static constexpr int limit = 160;

    // Renames `goal` when given; else creates, starting from the summary's suggestion while the
    // user has no goals yet.
    JourneyGoalEditorController(JourneyController *journey, std::optional<JourneyGoal> goal,
                                const std::optional<JourneySnapshot> &summary, QObject *parent = nullptr);

    QString heading() const;
    QString text() const { return _text; }
    void setText(const QString &text);
    QString counter() const;
    bool saving() const { return _saving; }
    bool canSave() const;
    QString buttonText() const;
    QString error() const { return _error; }

    Q_INVOKABLE void save();

    // The text as the field may hold it: at most 160 characters, a surrogate pair kept whole.
    static QString cut(const QString &text);

signals:
    void changed();
    // The goal was saved; the dialog closes.
    void done();

private:
    QPointer<JourneyController> _journey;
    std::optional<JourneyGoal> _goal;
    QString _text;
    bool _saving = false;
    QString _error;
};

} // namespace osvara::journey
