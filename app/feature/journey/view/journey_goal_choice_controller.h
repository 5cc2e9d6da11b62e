#pragma once
// JourneyGoalChoiceController: choosing the goal a chat belongs to. It loads the summary first and
// lists the active goals; a goal links the chat (moving it from another goal), "remove" keeps it
// as general work, and "add" opens the goal editor without linking the chat to the new goal.
// UI thread only.
#include "core/async/future.h"
#include "feature/journey/view/journey_goal_editor_controller.h"
#include "shared/named_rows_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::journey {

class JourneyController;

class JourneyGoalChoiceController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell")
    Q_PROPERTY(QString chatTitle READ chatTitle CONSTANT FINAL)
    Q_PROPERTY(bool ready READ ready NOTIFY changed FINAL)
    Q_PROPERTY(bool noGoals READ noGoals NOTIFY changed FINAL)
    Q_PROPERTY(osvara::shared::NamedRowsModel *goals READ goals CONSTANT FINAL)
public:
    // Reloads the conversation list after a change; true when it worked.
    using ReloadConversations = std::function<core::Future<bool>()>;

    JourneyGoalChoiceController(JourneyController *journey, QString conversationId, const QString &title,
                                ReloadConversations reload, QObject *parent = nullptr);

    QString chatTitle() const { return _title; }
    bool ready() const { return _ready; }
    bool noGoals() const { return _ready && _goals.rows().isEmpty(); }
    shared::NamedRowsModel *goals() { return &_goals; }

    // A goal id, "remove" or "add"; the dialog closes with it.
    Q_INVOKABLE void choose(const QString &answer);
    Q_INVOKABLE osvara::journey::JourneyGoalEditorController *newGoalEditor();

signals:
    void changed();
    // "add" was chosen: the host opens the goal editor.
    void editGoalRequested();
    // The change or the conversations' reload failed.
    void failed();
    void finished();

private:
    QPointer<JourneyController> _journey;
    QString _conversationId;
    QString _title;
    ReloadConversations _reload;
    bool _ready = false;
    shared::NamedRowsModel _goals;
};

} // namespace osvara::journey
