/*
 * Holds the text of a goal's title while it is edited and sends it as a new goal or as a rename.
 * The presence of _goal decides between the two throughout: heading, button text and request. Text
 * enters through cut(), so _text stays within the limit, and _saving locks both editing and a
 * second save while a request runs.
 */
#include "feature/journey/view/journey_goal_editor_controller.h"

#include "feature/journey/journey_controller.h"

using namespace Qt::StringLiterals;

namespace osvara::journey {

JourneyGoalEditorController::JourneyGoalEditorController(JourneyController *journey,
                                                         std::optional<JourneyGoal> goal,
                                                         const std::optional<JourneySnapshot> &summary,
                                                         QObject *parent)
    : QObject(parent), _journey(journey), _goal(std::move(goal))
{
    if (_goal)
        _text = cut(_goal->title);
    else if (summary && summary->goals.isEmpty())
        _text = cut(summary->suggestion);
}

QString JourneyGoalEditorController::heading() const
{
    return _goal ? u"Rename your goal"_s : u"Make room for a goal."_s;
}

// Counts UTF-16 units, as QString does. If units 160 and 161 form a surrogate pair, the unit at
// index 159 is a high surrogate, so the cut moves back to 159 units and drops the whole character.
QString JourneyGoalEditorController::cut(const QString &text)
{
    if (text.size() <= limit)
        return text;
    int end = limit;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

void JourneyGoalEditorController::setText(const QString &text)
{
    // The cut comes before the comparison, so typing past the limit compares equal to the stored
    // text and is treated as a refusal below.
    const QString next = cut(text);
    if (_saving)
        return;
    if (next == _text) {
        // The field still shows the refused characters: tell it again.
        if (next != text)
            emit changed();
        return;
    }
    _text = next;
    emit changed();
}

QString JourneyGoalEditorController::counter() const
{
    return QString::number(_text.size()) + u'/' + QString::number(limit);
}

bool JourneyGoalEditorController::canSave() const
{
    // Text made only of spaces cannot be saved, since save() sends the trimmed text.
    return !_saving && !_text.trimmed().isEmpty();
}

QString JourneyGoalEditorController::buttonText() const
{
    if (_saving)
        return u"Saving\u2026"_s;
    return _goal ? u"Save changes"_s : u"Create goal"_s;
}

void JourneyGoalEditorController::save()
{
    if (!canSave() || !_journey)
        return;
    _saving = true;
    _error.clear();
    emit changed();
    const QJsonObject body{{u"title"_s, _text.trimmed()}};
    auto sent = _goal ? _journey->change("PATCH", JourneyRepository::path({u"goals"_s, _goal->id}), body)
                      : _journey->change("POST", u"/goals"_s, body);
    // After success _saving stays true, so canSave() remains false and another press cannot send
    // the goal twice. Only a failure unlocks the editor, with the text kept for a retry.
    sent.onFinished(this, [this](const JourneyReply &reply) {
        if (reply) {
            emit done();
            return;
        }
        _saving = false;
        _error = u"Couldn\u2019t save your goal. Try again."_s;
        emit changed();
    });
}

} // namespace osvara::journey
