/*
 * Offers the active goals for one chat and sends the user's pick. The constructor starts the load
 * and fills the rows once it ends; choose() then changes the conversation and reloads the list.
 * Choosing "add" takes another road: the host is asked to open an editor, and finished() comes
 * from that editor's done().
 */
#include "feature/journey/view/journey_goal_choice_controller.h"

#include "feature/journey/journey_controller.h"
#include "feature/journey/view/journey_goal_editor_controller.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace osvara::journey {

JourneyGoalChoiceController::JourneyGoalChoiceController(JourneyController *journey, QString conversationId,
                                                         const QString &title, ReloadConversations reload,
                                                         QObject *parent)
    : QObject(parent), _journey(journey), _conversationId(std::move(conversationId)), _title(title.trimmed()),
      _reload(std::move(reload)), _goals({u"title"_s})
{
    // Without a journey a ready future takes the same path, so `ready` still turns true, with an
    // empty list.
    auto loaded = _journey ? _journey->load() : core::Future<core::Done>::ready(core::Done{});
    loaded.onFinished(this, [this](const core::Done &) {
        QList<shared::NamedRow> rows;
        if (_journey && _journey->state().snapshot)
            for (const JourneyGoal &g : _journey->state().snapshot->goals)
                if (g.isActive())
                    rows << shared::NamedRow{g.id, {{u"title"_s, g.title}}};
        // The rows go in before `changed` is emitted, because noGoals() reads both them and
        // _ready.
        _goals.setRows(rows);
        _ready = true;
        emit changed();
    });
}

void JourneyGoalChoiceController::choose(const QString &answer)
{
    if (answer == u"add"_s) {
        emit editGoalRequested();
        return;
    }
    if (!_journey) {
        emit failed();
        emit finished();
        return;
    }
    // A JSON null clears the link: "remove" sends {"goalId": null}, while any other answer is sent
    // as the goal's id.
    const QJsonValue goal = answer == u"remove"_s ? QJsonValue(QJsonValue::Null) : QJsonValue(answer);
    _journey
        ->change("PATCH", JourneyRepository::path({u"conversations"_s, _conversationId}),
                 QJsonObject{{u"goalId"_s, goal}})
        .then(this,
              [this](const JourneyReply &reply) {
                  // A failed change skips the reload and yields false. A change that worked counts
                  // as success on its own when no reload function was given.
                  if (!reply || !_reload)
                      return core::Future<bool>::ready(reply.hasValue());
                  return _reload();
              })
        .onFinished(this, [this](const bool &ok) {
            if (!ok)
                emit failed();
            emit finished();
        });
}

JourneyGoalEditorController *JourneyGoalChoiceController::newGoalEditor()
{
    // Passing no goal makes the editor create one; the snapshot lets it propose a first title.
    const auto s = _journey ? _journey->state().snapshot : std::nullopt;
    auto *editor = new JourneyGoalEditorController(_journey, std::nullopt, s, this);
    connect(editor, &JourneyGoalEditorController::done, this, &JourneyGoalChoiceController::finished);
    // Stated explicitly because the QML engine may otherwise take over an object returned from an
    // invokable method; the parent, this controller, deletes it.
    QQmlEngine::setObjectOwnership(editor, QQmlEngine::CppOwnership);
    return editor;
}

} // namespace osvara::journey
