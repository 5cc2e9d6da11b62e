/*
 * Holds the values of the task editor and turns them into one comparable state for the view. The
 * setters change _form and then call rebuild, which derives a fresh state and signals only when it
 * differs from the last. Prompt edits run through editPrompt, which keeps the token text in
 * _prompt, the plain text in _form and the agent ids in _promptAgents in step, and then updates
 * the mention controller. save and cancel both end in finish, which marks the editor closed before
 * it calls the opener's callback.
 */
#include "feature/scheduledTasks/view/scheduled_task_editor_controller.h"

#include "core/async/scheduler.h"
#include "feature/chat/controller/composer_mini_app/mention_rules.h"
#include "feature/store/model/service_detail_route_args.h"

#include <QDateTime>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

// The autoRun case breaks to the last return, so a value outside the enumerators still gets a
// label. With no default, a compiler can warn when a new policy has no case.
QString policyLabelOf(ScheduledTaskExecutionPolicy policy)
{
    switch (policy) {
    case ScheduledTaskExecutionPolicy::checkpoint:
        return u"Stop at my checkpoint"_s;
    case ScheduledTaskExecutionPolicy::observeOnly:
        return u"Report only"_s;
    case ScheduledTaskExecutionPolicy::autoRun:
        break;
    }
    return u"Run automatically"_s;
}

QString deliveryLabelOf(ScheduledTaskResultDeliveryMode mode)
{
    switch (mode) {
    case ScheduledTaskResultDeliveryMode::everyRun:
        return u"Every run"_s;
    case ScheduledTaskResultDeliveryMode::problemsOnly:
        return u"Problems only"_s;
    case ScheduledTaskResultDeliveryMode::smart:
        break;
    }
    return u"Smart"_s;
}

} // namespace

ScheduledTaskEditorController::ScheduledTaskEditorController(const std::optional<ScheduledTask> &task,
                                                             Services services, Finished finished,
                                                             QObject *parent)
    : QObject(parent), _services(std::move(services)), _finished(std::move(finished)), _task(task)
{
    // now() reads _services.clock, so _services has to be initialised before this runs.
    _form = ScheduledTaskEditorForm::initial(task, now(), _services.userTimezone);
    if (_services.motion)
        connect(_services.motion, &core::MotionPolicy::reducedMotionChanged, this,
                &ScheduledTaskEditorController::reducedMotionChanged);
    // Stored instructions hold their agents as "@" and the id; they load as that text.
    _prompt.setText(_form.instructions);
    // Without an agent store _mentions stays null for the editor's whole life, so each use of it
    // needs a check.
    if (_services.agents) {
        _mentions = new chat::ComposerMiniAppController(*_services.agents, this);
        connect(_mentions, &chat::ComposerMiniAppController::stateChanged, this,
                &ScheduledTaskEditorController::rebuild);
        (void)_mentions->preloadCatalog();
    }
    // Fills _state before the view can read it; nobody can be connected to the signal yet.
    rebuild();
}

ScheduledTaskEditorController::~ScheduledTaskEditorController()
{
    // The mention controller is a child and is deleted only by the QObject base, after this
    // class's members are gone. Disconnecting first keeps a stateChanged sent during dispose from
    // running rebuild on an object that is being torn down.
    if (_mentions) {
        disconnect(_mentions, nullptr, this, nullptr);
        _mentions->dispose();
    }
}

qint64 ScheduledTaskEditorController::now() const
{
    // The form's start, the wheels and the save check take their time from here, so a supplied
    // scheduler governs them together.
    return _services.clock ? _services.clock->nowMilliseconds() : QDateTime::currentMSecsSinceEpoch();
}

void ScheduledTaskEditorController::rebuild()
{
    ScheduledTaskEditorState s;
    s.title = _form.editing ? u"Edit task"_s : u"New scheduled task"_s;
    s.saveLabel = _form.editing ? u"Save changes"_s : u"Create task"_s;
    s.name = _form.name;
    s.repeat = int(_form.repeat);
    // While the form keeps a stored schedule, the label describes the task as it was passed in and
    // the date, interval, day and time fields are hidden.
    const bool kept = _form.keptSchedule.has_value();
    if (kept && _task)
        s.repeatLabel = ScheduledTasksFormatters(_services.zone).describeSchedule(*_task);
    else
        s.repeatLabel = repeatLabel(_form.repeat);
    s.showDateTime = !kept && _form.repeat == RepeatChoice::once;
    s.dateTimeText = ScheduledTasksFormatters(_services.zone)
                         .formatDateTime(chat::ChatDateTime::fromMillisecondsSinceEpoch(_form.atMs, true)
                                             .value_or(chat::ChatDateTime{}));
    s.showInterval = !kept && _form.repeat == RepeatChoice::interval;
    s.interval = _form.interval;
    s.showDay = !kept && _form.repeat == RepeatChoice::weekly;
    s.weekday = _form.weekday;
    s.dayText = weekdayLabel(_form.weekday);
    // Weekly shows both the day and the time; once uses the combined date and time field instead.
    s.showTime = !kept && (_form.repeat == RepeatChoice::daily || _form.repeat == RepeatChoice::weekdays ||
                           _form.repeat == RepeatChoice::weekly);
    s.timeText = ScheduledTasksFormatters::formatClock(_form.hour, _form.minute);
    s.policy = int(_form.policy);
    s.policyLabel = policyLabelOf(_form.policy);
    s.deliveryMode = int(_form.deliveryMode);
    s.deliveryLabel = deliveryLabelOf(_form.deliveryMode);
    s.closed = _closed;
    s.agentPageOpen = _agentPageOpen;
    // Runs before the comparison, so a change in the picker alone also counts as a change of
    // state.
    mentionView(s);
    if (s == _state)
        return;
    // Stored before the signal, so a slot that reads state() gets the new values.
    _state = s;
    emit stateChanged();
}

void ScheduledTaskEditorController::setName(const QString &name)
{
    _form.name = name;
    rebuild();
}

void ScheduledTaskEditorController::mentionView(ScheduledTaskEditorState &s) const
{
    // Without a mention controller the picker fields keep their defaults, which means a closed
    // panel.
    if (!_mentions)
        return;
    const chat::ComposerMiniAppState &m = _mentions->state();
    // The mention controller may hold its picker open while the panel stays out of sight: during
    // an enable, under an agent's page or after the editor has closed.
    s.pickerOpen = m.isPickerOpen && !_panelHidden && !_agentPageOpen && !_closed;
    s.pickerQuery = m.mentionQuery;
    s.pickerTitle = m.mentionQuery.isEmpty() ? u"Add a Agent"_s : u"Agents for “"_s + m.mentionQuery + u"”"_s;
    const int count = int(m.matches.size());
    s.pickerBody = count > 0 ? u"rows"_s : m.isLoading ? u"loading"_s : u"empty"_s;
    // The height follows the visible rows, not the matches. Five matches give 3 rows that scroll,
    // a body of 3 * 55 = 165 and a panel of 205 with the 40 header; no matches give 54 + 40 = 94.
    s.pickerRows = std::min(count, 3);
    s.pickerScrolls = count > 3;
    s.pickerHeaderHeight = panelHeaderHeight;
    s.pickerRowHeight = panelRowHeight;
    s.pickerBodyHeight = count > 0 ? s.pickerRows * int(panelRowHeight) : int(panelBoxHeight);
    s.pickerHeight = s.pickerHeaderHeight + s.pickerBodyHeight;
}

void ScheduledTaskEditorController::setInstructions(const QString &text)
{
    if (_closed || text == _prompt.text())
        return;
    // The field follows a text set from here.
    emit textReplaced(text, int(text.size()));
    // If a listener answers textReplaced by calling editPrompt with this same text, this call
    // finds nothing changed and does not emit instructionsChanged a second time.
    editPrompt(text, int(text.size()));
}

void ScheduledTaskEditorController::editPrompt(const QString &raw, int caret)
{
    if (_closed)
        return;
    // Compared before setText overwrites the old text. A caret move alone still goes on to
    // promptChanged, because the mention lookup takes the caret, but it emits no
    // instructionsChanged.
    const bool changed = raw != _prompt.text();
    _prompt.setText(raw);
    _form.instructions = _prompt.plainText();
    promptChanged(std::clamp(caret, 0, int(raw.size())));
    if (changed)
        emit instructionsChanged();
}

void ScheduledTaskEditorController::promptChanged(int caret)
{
    const QList<chat::SelectedMiniApp> inText = _prompt.inlineMiniAppsInText();
    QStringList ids;
    for (const chat::SelectedMiniApp &app : inText)
        ids << app.packId;
    // save passes this list on, so it is read again from the tokens on every edit.
    _promptAgents = ids;
    // A change in the prompt shows a panel that an enable hid, when the picker is still open.
    _panelHidden = false;
    if (_mentions) {
        _mentions->updateComposer(_prompt.text(), caret);
        QStringList selected;
        for (const chat::SelectedMiniApp &app : _mentions->state().selectedMiniApps)
            selected << app.packId;
        // Deleting a token takes its agent out of the selection.
        if (selected.join(QChar(0x1F)) != ids.join(QChar(0x1F)))
            _mentions->setSelected(inText);
    }
    // Needed even when the mention controller reports nothing, since _panelHidden may have changed
    // above.
    rebuild();
}

bool ScheduledTaskEditorController::handlePromptKey(int key)
{
    // Tests the state shown rather than the mention controller's, so Escape is not used up by a
    // panel that is hidden.
    if (key != Qt::Key_Escape || !_state.pickerOpen)
        return false;
    closePicker();
    return true;
}

// Puts the pack's token in place of the given range. When the pack yields no token or the range
// cannot be replaced, the prompt stays as it was.
void ScheduledTaskEditorController::replaceMention(int start, int end, const store::ServicePack &pack)
{
    const QString token = _prompt.tokenFor(chat::mention_rules::selectedMiniAppOf(pack));
    if (token.isEmpty())
        return;
    const auto replaced = chat::mention_rules::replaceMentionRange(_prompt.text(), start, end, token);
    if (!replaced)
        return;
    // The field gets the new text and caret first; editPrompt then brings the form and the mention
    // state to the same text.
    emit textReplaced(replaced->text, replaced->caret);
    editPrompt(replaced->text, replaced->caret);
}

void ScheduledTaskEditorController::selectAgent(const QString &packId)
{
    const auto pack = _mentions ? _mentions->packById(packId) : std::nullopt;
    if (_closed || !pack)
        return;
    // The range and canAdd are read before selectPack, which acts on the controller that holds
    // them; afterwards they need not describe the typed word any more. A pack that cannot be added
    // is still handed to selectPack but gets no token.
    const int start = _mentions->state().mentionStart;
    const int end = _mentions->state().mentionEnd;
    const bool addable = _mentions->canAdd(*pack);
    _mentions->selectPack(*pack);
    if (addable)
        replaceMention(start, end, *pack);
    emit focusRequested();
}

void ScheduledTaskEditorController::enableAgent(const QString &packId)
{
    const auto pack = _mentions ? _mentions->packById(packId) : std::nullopt;
    // One enable at a time: a request is dropped while any pack is busy or this one is already
    // pending.
    if (_closed || !pack || _mentions->state().busyPackId || _mentions->isEnablePending(*pack))
        return;
    // The "@" word as it stands now; the token goes there when the agent is ready.
    const int start = _mentions->state().mentionStart;
    const int end = _mentions->state().mentionEnd;
    // A reference to the local pack, but the lambda captures it by value, so the callback has its
    // own copy after this method returns.
    const store::ServicePack &chosen = *pack;
    _panelHidden = true;
    rebuild();
    QPointer<ScheduledTaskEditorController> self(this);
    _mentions->enableAndSelect(chosen).onFinished(
        this, [self, chosen, start, end](const chat::MiniAppEnableResult &result) {
            // The editor may have been saved or cancelled while the enable ran; the result is then
            // dropped without a message.
            if (!self || self->_closed)
                return;
            // Lifted before the result is looked at, so the panel can come back after each outcome
            // if the picker is still open.
            self->_panelHidden = false;
            self->rebuild();
            switch (result) {
            case chat::MiniAppEnableResult::failed:
                if (self->_services.showError)
                    self->_services.showError(u"Could not enable "_s + chosen.name() +
                                              u". Open setup to continue."_s);
                return;
            case chat::MiniAppEnableResult::pending:
                if (self->_services.showHint)
                    self->_services.showHint(u"Enabling Agent"_s,
                                             chosen.name() +
                                                 u" is being enabled. You can add it when it is ready."_s);
                emit self->focusRequested();
                return;
            case chat::MiniAppEnableResult::selected:
                // Looks the pack up again to use the catalog's current entry, and falls back to
                // the copy taken at the start if it is no longer listed.
                self->replaceMention(start, end, self->_mentions->packById(chosen.id()).value_or(chosen));
                emit self->focusRequested();
                return;
            }
        });
}

void ScheduledTaskEditorController::viewAgent(const QString &packId)
{
    // An id that makes no valid route arguments opens nothing and leaves the picker as it is.
    const auto args = store::ServiceDetailRouteArgs::forPack(packId);
    if (_closed || !args)
        return;
    closePicker();
    // Set before the request goes out, so the state already reports the page when the receiver
    // acts. It stays set until agentPageClosed is called.
    _agentPageOpen = true;
    rebuild();
    emit agentPageRequested(u"/service-detail"_s, QVariantMap{{u"packId"_s, args->packId()}});
}

void ScheduledTaskEditorController::agentPageClosed()
{
    // Ignores a close that no viewAgent call opened, so focus is not pulled to the prompt by
    // mistake.
    if (!_agentPageOpen)
        return;
    _agentPageOpen = false;
    rebuild();
    if (!_closed)
        emit focusRequested();
}

void ScheduledTaskEditorController::closePicker()
{
    // There is no rebuild here; the view's state is left to the stateChanged connection made in
    // the constructor.
    if (_mentions && _mentions->state().isPickerOpen)
        _mentions->closePicker();
}

QVariantMap ScheduledTaskEditorController::panelPlacement(qreal fieldLeft, qreal fieldTop, qreal fieldWidth,
                                                          qreal windowWidth, qreal panelHeight) const
{
    // A field without a size in a 400 wide window gives 360; a window under 40 gives 0, not a
    // negative width. With the field's top at 500 and a panel of 205, y is 500 - 8 - 205 = 287.
    const qreal width = fieldWidth > 0 ? fieldWidth : std::max<qreal>(0, windowWidth - 40);
    return {
        {u"x"_s, fieldLeft}, {u"y"_s, fieldTop - qreal(int(panelGap)) - panelHeight}, {u"width"_s, width}};
}

QString ScheduledTaskEditorController::mentionName(int codePoint) const
{
    // A code point that stands for no agent gives an empty name.
    const auto app = _prompt.miniAppFor(char32_t(codePoint));
    return app ? app->name : QString();
}

QString ScheduledTaskEditorController::mentionLogo(int codePoint) const
{
    const auto app = _prompt.miniAppFor(char32_t(codePoint));
    return app ? app->logoUrl : QString();
}

QString ScheduledTaskEditorController::plainTextOf(const QString &raw) const
{
    return _prompt.plainTextOf(raw);
}

void ScheduledTaskEditorController::setInterval(const QString &text)
{
    _form.setInterval(text);
    rebuild();
}

void ScheduledTaskEditorController::pickRepeat(int choice)
{
    // The cast below is valid only inside the enum's range. The bound relies on interval being the
    // last choice, so one added after it is refused until the bound moves.
    if (_closed || choice < 0 || choice > int(RepeatChoice::interval))
        return;
    _form.pickRepeat(RepeatChoice(choice));
    rebuild();
}

void ScheduledTaskEditorController::pickWeekday(int weekday)
{
    if (_closed || weekday < 1 || weekday > 7)
        return;
    _form.pickWeekday(weekday);
    rebuild();
}

void ScheduledTaskEditorController::setPolicy(int policy)
{
    // Relies on observeOnly being the highest value, as setDeliveryMode relies on problemsOnly.
    if (policy < 0 || policy > int(ScheduledTaskExecutionPolicy::observeOnly))
        return;
    _form.policy = ScheduledTaskExecutionPolicy(policy);
    rebuild();
}

void ScheduledTaskEditorController::setDeliveryMode(int mode)
{
    if (mode < 0 || mode > int(ScheduledTaskResultDeliveryMode::problemsOnly))
        return;
    _form.deliveryMode = ScheduledTaskResultDeliveryMode(mode);
    rebuild();
}

QVariantMap ScheduledTaskEditorController::timeWheel() const
{
    // Hour 0 becomes 12 with pm false, 12 stays 12 with pm true, and 13 becomes 1 with pm true.
    const int h12 = _form.hour % 12 == 0 ? 12 : _form.hour % 12;
    return {{u"hour"_s, h12}, {u"minute"_s, _form.minute}, {u"pm"_s, _form.hour >= 12}};
}

void ScheduledTaskEditorController::confirmTime(int hour12, int minute, bool pm)
{
    if (_closed)
        return;
    // The % 12 turns 12 into 0 before the half day is added: 12 am gives 0, 12 pm gives 12 and 7
    // pm gives 19. An hour outside 1 to 12 is clamped first.
    const int h = std::clamp(hour12, 1, 12) % 12 + (pm ? 12 : 0);
    _form.pickTime(h, minute);
    rebuild();
}

QVariantMap ScheduledTaskEditorController::dateTimeWheel() const
{
    const qint64 nowMs = now();
    // Both moments come from one reading of the clock, so midnight cannot fall between them. A
    // stored time already past opens the wheel at now.
    const QDateTime today = QDateTime::fromMSecsSinceEpoch(nowMs, _services.zone);
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(std::max(_form.atMs, nowMs), _services.zone);
    static const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList days;
    for (int i = 0; i < wheelDays; ++i) {
        const QDate d = today.date().addDays(i);
        // QDate counts weekdays from Monday = 1 and months from 1, hence the - 1 into the tables.
        days << (i == 0 ? u"Today"_s
                        : QString::fromLatin1(weekdays[d.dayOfWeek() - 1]) + u' ' +
                              QString::fromLatin1(months[d.month() - 1]) + u' ' + QString::number(d.day()));
    }
    // The index into days: a start two days from today gives 2, and one beyond the list stops at
    // its last entry, 365.
    const int day = int(std::clamp<qint64>(today.date().daysTo(start.date()), 0, wheelDays - 1));
    return {{u"days"_s, days},
            {u"day"_s, day},
            {u"hour"_s, start.time().hour()},
            {u"minute"_s, start.time().minute()}};
}

void ScheduledTaskEditorController::confirmDateTime(int day, int hour, int minute)
{
    if (_closed)
        return;
    const qint64 nowMs = now();
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs, _services.zone).date();
    // The index is held to the range of dateTimeWheel's labels, so 400 is read as 365.
    const QDate date = today.addDays(std::clamp(day, 0, wheelDays - 1));
    _form.pickDateTime(momentOf(date, hour, minute, _services.zone, nowMs));
    rebuild();
}

void ScheduledTaskEditorController::save()
{
    if (_closed)
        return;
    const auto draft = _form.save(now(), _promptAgents);
    // On a failed check the editor stays open and the callback is kept, so the user can correct
    // the form and save again.
    if (!draft.hasValue()) {
        if (_services.showError)
            _services.showError(draft.error());
        return;
    }
    finish(draft.value());
}

void ScheduledTaskEditorController::cancel()
{
    if (!_closed)
        finish(std::nullopt);
}

void ScheduledTaskEditorController::finish(const std::optional<ScheduledTaskDraft> &draft)
{
    // Set first, so the rebuilt state shows the editor closed before the callback runs, and a save
    // or cancel made from the callback does nothing.
    _closed = true;
    rebuild();
    // The callback is moved to a local, so it stays alive for the call even if it destroys this
    // controller. No member may be touched after it.
    if (Finished done = std::move(_finished))
        done(draft);
}

} // namespace osvara::scheduled
