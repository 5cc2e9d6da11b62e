/*
 * Combines the journey's snapshot, the fetched history and the user's choices into the state the
 * page shows. Actions and replies change fields and then call rebuild(), which derives the view
 * and the two row models anew and signals only when the view differs. fetch() loads the selected
 * goal first and then every goal in the snapshot, and its generation number makes replies to an
 * older fetch fall away. Two flags guard the actions: _loading blocks month changes and paging,
 * _busy blocks goal changes and opening work.
 */
#include "feature/journey/view/journey_page_controller.h"

#include "core/async/scheduler.h"
#include "core/platform/motion_policy.h"
#include "feature/chat/controller/history/work_history_icon_resolver.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/journey/journey_calendar.h"
#include "feature/journey/journey_keys.h"
#include "feature/journey/view/journey_goal_editor_controller.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::journey {

namespace {

const QString kActivityFailed = u"Couldn\u2019t load your activity. Try again."_s;
const QString kJourneyError = keys::journeyError.toString();

// Fractions are cut towards zero, so 2.9 becomes 2, and a value that is not a number counts as 0.
// Anything but an object gives an empty map.
QHash<QString, int> readCounts(const QJsonValue &value)
{
    QHash<QString, int> out;
    if (!value.isObject())
        return out;
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), static_cast<int>(std::trunc(it.value().toDouble())));
    return out;
}

// A missing or wrongly typed list gives an empty set, entries that are not strings are skipped,
// and duplicates collapse.
QSet<QString> readDays(const QJsonValue &value)
{
    QSet<QString> out;
    for (const QJsonValue d : value.toArray())
        if (d.isString())
            out.insert(d.toString());
    return out;
}

// Entries that JourneyWork cannot read are left out, so the result may be shorter than the page
// received.
QList<JourneyWork> readItems(const QJsonValue &value)
{
    QList<JourneyWork> out;
    for (const QJsonValue v : value.toArray())
        if (auto w = JourneyWork::fromJson(v.toObject()))
            out << *w;
    return out;
}

// Returns JSON null for an empty list, so that `latest` can be stored either way; rebuild() reads
// null as an empty object.
QJsonValue firstItem(const QJsonObject &reply)
{
    const QJsonArray items = reply.value(u"items"_s).toArray();
    return items.isEmpty() ? QJsonValue(QJsonValue::Null) : items.first();
}

// Only the two closed states have a label; an active or unknown status gives an empty string.
QString statusLabel(const QString &status)
{
    if (status == u"achieved"_s)
        return u"Achieved"_s;
    if (status == u"archived"_s)
        return u"Archived"_s;
    return {};
}

QUrlQuery query(std::initializer_list<std::pair<QString, QString>> items)
{
    QUrlQuery q;
    for (const auto &[k, v] : items)
        q.addQueryItem(k, v);
    return q;
}

} // namespace

// The order matters: the selection and the month must be set before restoreGoalCache(), which
// looks the cache up by both. The closing rebuild() then shows cached activity before any request
// is made.
JourneyPageController::JourneyPageController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services)), _journey(_services.journey),
      _goals({u"title"_s, u"status"_s, u"statusLabel"_s, u"active"_s, u"strip"_s, u"latest"_s}),
      _work({u"title"_s, u"dateLabel"_s, u"day"_s, u"glyph"_s, u"icon"_s})
{
    if (_journey)
        connect(_journey, &JourneyController::stateChanged, this, &JourneyPageController::rebuild);
    if (_services.workspace) {
        _selected = _services.workspace->desktopGoalSelection();
        connect(_services.workspace, &chat::WorkspaceSlots::desktopGoalSelectionChanged, this,
                &JourneyPageController::followSelection);
        connect(_services.workspace, &chat::WorkspaceSlots::goalChoiceEnded, this, [this] { fetch(); });
    }
    if (_services.motion)
        connect(_services.motion, &core::MotionPolicy::reducedMotionChanged, this,
                &JourneyPageController::rebuild);
    // _month is kept as the first day of its month; rebuild() compares it with the first of the
    // current month to limit moving forward.
    const QDate t = today();
    _month = QDate(t.year(), t.month(), 1);
    restoreGoalCache();
    rebuild();
}

JourneyPageController::~JourneyPageController()
{
    // The timer's callback uses this object and must not fire after it is gone.
    if (_services.scheduler && _snackTimer)
        _services.scheduler->cancel(_snackTimer);
}

// Reads the scheduler's clock when there is one, so the dates follow the same time source as the
// timers.
QDateTime JourneyPageController::now() const
{
    return _services.scheduler ? QDateTime::fromMSecsSinceEpoch(_services.scheduler->nowMilliseconds())
                               : QDateTime::currentDateTime();
}

std::optional<JourneySnapshot> JourneyPageController::snapshot() const
{
    return _journey ? _journey->state().snapshot : std::nullopt;
}

QDate JourneyPageController::today() const
{
    const auto s = snapshot();
    return calendar::todayOf(s ? s->today : QString(), now().date());
}

// Queued, so the refresh starts from the event loop after the caller has returned.
void JourneyPageController::start()
{
    QMetaObject::invokeMethod(this, &JourneyPageController::refresh, Qt::QueuedConnection);
}

// The load comes first because fetch() takes the list of goals from the snapshot. Its outcome is
// not checked here: fetch() follows in either case and works with the snapshot at hand.
void JourneyPageController::refresh()
{
    if (!_journey)
        return;
    _journey->load().onFinished(this, [this](const core::Done &) {
        restoreGoalCache();
        fetch();
    });
}

void JourneyPageController::followSelection()
{
    const auto next = _services.workspace->desktopGoalSelection();
    // A cleared selection in the workspace is ignored, so the page keeps the goal it shows. The
    // same goal again causes no new requests.
    if (!next || next == _selected)
        return;
    selectGoal(*next);
}

void JourneyPageController::selectGoal(const QString &goalId)
{
    _selected = goalId;
    restoreGoalCache();
    rebuild();
    fetch();
}

// Fills the fields from the journey's cache for the current month, so something can be shown while
// requests run.
void JourneyPageController::restoreGoalCache()
{
    if (!_journey)
        return;
    const QString month = calendar::monthKey(_month);
    const auto s = snapshot();
    if (!_selected) {
        // Without a selection only goals with a cached entry are overwritten; the others keep the
        // activity they had.
        if (s)
            for (const JourneyGoal &g : s->goals)
                if (auto cached = _journey->cachedGoalActivity(g.id, month))
                    _goalActivity.insert(g.id, *cached);
        return;
    }
    // With a selection a cache miss empties the fields, otherwise the previous goal's days and
    // work would stay under the new goal. _itemsLoaded keeps an unknown list apart from a known
    // empty one.
    const auto activity = _journey->cachedGoalActivity(*_selected, month);
    _days = activity ? readDays(activity->value(u"days"_s)) : QSet<QString>();
    _counts = activity ? readCounts(activity->value(u"counts"_s)) : QHash<QString, int>();
    const auto work = _journey->cachedGoalWork(*_selected);
    _items = work.value_or(QList<JourneyWork>());
    _itemsLoaded = work.has_value();
}

// Works in three stages: the selected goal, then all goals, then the closing of the loading state.
// With `more` set the next page of work is added to the list; otherwise the list is replaced by
// the first page.
core::Future<core::Done> JourneyPageController::fetch(bool more)
{
    // Each call outdates the ones before it. If call 4 is still waiting when the user selects
    // another goal, call 5 starts and the replies to 4 fail the current() check.
    const int generation = ++_generation;
    _loading = true;
    _error.reset();
    // Kept when loading more, since the request below still needs it as its offset.
    if (!more)
        _nextOffset.reset();
    rebuild();
    // This path never reaches the last stage, so it has to end the loading state itself.
    if (!_journey) {
        _loading = false;
        rebuild();
        return core::Future<core::Done>::ready(core::Done{});
    }
    JourneyRepository &repo = _journey->repository();
    const QString month = calendar::monthKey(_month);
    const QString history = u"/history"_s;
    auto current = [this, generation] { return generation == _generation; };
    // Shared because the flag outlives this call: the first two stages set it and the last one
    // reads it.
    auto failed = std::make_shared<bool>(false);

    core::Future<core::Done> selectedDone = core::Future<core::Done>::ready(core::Done{});
    if (_selected) {
        const QString goalId = *_selected;
        const int offset = more ? _nextOffset.value_or(0) : 0;
        // The first request is limited to the month and feeds the strip. The second has no month,
        // so the work list covers the goal's whole history, page by page from `offset`.
        std::vector<core::Future<JourneyReply>> pair{
            repo.request("GET", history, std::nullopt, query({{u"month"_s, month}, {u"goalId"_s, goalId}})),
            repo.request("GET", history, std::nullopt,
                         query({{u"goalId"_s, goalId}, {u"offset"_s, QString::number(offset)}}))};
        selectedDone =
            core::whenAll(std::move(pair))
                .then(this,
                      [this, current, failed, goalId, month, more](const std::vector<JourneyReply> &replies) {
                          if (!current())
                              return;
                          // If either request fails, the days, counts and work shown before stay
                          // as they are.
                          if (!replies[0] || !replies[1]) {
                              *failed = true;
                              return;
                          }
                          _days = readDays(replies[0]->value(u"days"_s));
                          _counts = readCounts(replies[0]->value(u"counts"_s));
                          const QList<JourneyWork> page = readItems(replies[1]->value(u"items"_s));
                          if (more)
                              _items += page;
                          else
                              _items = page;
                          _itemsLoaded = true;
                          const QJsonValue next = replies[1]->value(u"nextOffset"_s);
                          // A reply without a numeric nextOffset is the last page; the empty value
                          // hides the button and makes loadMore() do nothing.
                          _nextOffset = next.isDouble() ? std::optional<int>(next.toInt()) : std::nullopt;
                          if (_journey) {
                              _journey->rememberGoalActivity(
                                  goalId, month,
                                  QJsonObject{{u"days"_s, replies[0]->value(u"days"_s)},
                                              {u"counts"_s, replies[0]->value(u"counts"_s)},
                                              {u"latest"_s, firstItem(*replies[1])}});
                              // Remembers the whole list gathered so far and not just this page,
                              // so a later restore brings back all loaded pages.
                              _journey->rememberGoalWork(goalId, _items);
                          }
                          rebuild();
                      });
    }

    return selectedDone
        .then(this,
              [this, current, failed, month](const core::Done &) {
                  std::vector<core::Future<JourneyReply>> all;
                  QStringList ids;
                  if (const auto s = snapshot(); s && _journey && current()) {
                      // Two requests per goal, pushed in a fixed order: for the goal at index i
                      // its month is reply 2i and its work is reply 2i + 1. With three goals there
                      // are six replies, and the last goal owns 4 and 5. Changing what is pushed
                      // here means changing the indexing below.
                      for (const JourneyGoal &g : s->goals) {
                          ids << g.id;
                          all.push_back(_journey->repository().request(
                              "GET", u"/history"_s, std::nullopt,
                              query({{u"month"_s, month}, {u"goalId"_s, g.id}})));
                          all.push_back(_journey->repository().request(
                              "GET", u"/history"_s, std::nullopt,
                              query({{u"goalId"_s, g.id}, {u"offset"_s, u"0"_s}})));
                      }
                  }
                  return core::whenAll(std::move(all))
                      .then(this,
                            [this, current, failed, ids, month](const std::vector<JourneyReply> &replies) {
                                if (!current())
                                    return;
                                // One failed reply drops the whole batch, and the cards keep their
                                // earlier activity. The check must come before the loop below,
                                // which dereferences the replies.
                                for (const JourneyReply &r : replies)
                                    if (!r) {
                                        *failed = true;
                                        return;
                                    }
                                for (int i = 0; i < ids.size(); ++i) {
                                    const JourneyReply &a = replies[2 * i], &w = replies[2 * i + 1];
                                    const QJsonObject activity{{u"days"_s, a->value(u"days"_s)},
                                                               {u"counts"_s, a->value(u"counts"_s)},
                                                               {u"latest"_s, firstItem(*w)}};
                                    _goalActivity.insert(ids.at(i), activity);
                                    if (_journey)
                                        _journey->rememberGoalActivity(ids.at(i), month, activity);
                                }
                            });
              })
        .then(this, [this, current, failed](const core::Done &) {
            // Only the newest call may end the loading state; an older one finishing late would
            // otherwise unlock the page while requests still run.
            if (!current())
                return;
            if (*failed)
                _error = kActivityFailed;
            _loading = false;
            rebuild();
        });
}

// Shows the new month's cached days at once, or an empty strip when nothing is cached, and then
// fetches. The work list is left alone because it does not depend on the month.
void JourneyPageController::moveMonth(int delta)
{
    if (_loading)
        return;
    _month = _month.addMonths(delta);
    const auto activity = _selected && _journey
                              ? _journey->cachedGoalActivity(*_selected, calendar::monthKey(_month))
                              : std::nullopt;
    _days = activity ? readDays(activity->value(u"days"_s)) : QSet<QString>();
    _counts = activity ? readCounts(activity->value(u"counts"_s)) : QHash<QString, int>();
    rebuild();
    fetch();
}

// Filtering happens in rebuild() on the goals already held, so typing sends no request.
void JourneyPageController::setQuery(const QString &query)
{
    _query = query;
    rebuild();
}

void JourneyPageController::loadMore()
{
    if (_loading || !_nextOffset)
        return;
    fetch(true);
}

// Renaming, linking work and marking as achieved only ask the host to open something; the status
// for "achieved" is sent later, from confirmAchieved(). "active" and "archived" are sent straight
// away, and an unknown action does nothing.
void JourneyPageController::goalAction(const QString &goalId, const QString &action)
{
    const auto s = snapshot();
    const auto goal = s ? s->goal(goalId) : std::nullopt;
    if (_busy || !goal)
        return;
    if (action == u"rename"_s) {
        emit editGoalRequested(goalId);
    } else if (action == u"link"_s) {
        emit attachWorkRequested(goalId, goal->title);
    } else if (action == u"achieved"_s) {
        emit confirmAchievedRequested(goalId, goal->title);
    } else if (action == u"active"_s || action == u"archived"_s) {
        setStatus(goalId, action);
    }
}

void JourneyPageController::confirmAchieved(const QString &goalId, bool yes)
{
    if (yes)
        setStatus(goalId, u"achieved"_s);
}

void JourneyPageController::setStatus(const QString &goalId, const QString &status)
{
    if (_busy || !_journey)
        return;
    // Held until the reply arrives, so no second status change, new goal or opening of work can
    // start meanwhile. The rebuild() after it makes the page show that.
    _busy = true;
    rebuild();
    _journey
        ->change("PATCH", JourneyRepository::path({u"goals"_s, goalId}), QJsonObject{{u"status"_s, status}})
        .onFinished(this, [this](const JourneyReply &reply) {
            if (!reply)
                showError();
            _busy = false;
            rebuild();
        });
}

void JourneyPageController::addGoal()
{
    if (!_busy)
        emit editGoalRequested(QString());
}

// Asks the repository about the conversation before opening it. When that fails, the user gets the
// error and the summary is reloaded instead; when it works, the resume event is recorded, the work
// is opened and the page refreshes.
void JourneyPageController::openWork(const QString &conversationId)
{
    if (_busy || !_journey)
        return;
    _busy = true;
    rebuild();
    _journey->repository()
        .probeConversation(conversationId)
        .onFinished(this, [this, conversationId](const JourneyReply &reply) {
            _busy = false;
            if (!reply) {
                showError();
                if (_journey)
                    _journey->load();
                rebuild();
                return;
            }
            if (_journey)
                _journey->event(u"work_resumed"_s, conversationId);
            if (_services.openInWork)
                _services.openInWork(conversationId);
            rebuild();
            refresh();
        });
}

void JourneyPageController::changeWorkGoal(const QString &conversationId)
{
    // Only work in the loaded list can be changed, since its title is needed for the request; an
    // unknown id does nothing.
    for (const JourneyWork &w : _items)
        if (w.id == conversationId) {
            if (_services.workspace)
                _services.workspace->requestGoalChoice(conversationId, w.title);
            emit chooseGoalRequested(conversationId, w.title);
            return;
        }
}

void JourneyPageController::dialogClosed()
{
    refresh();
}

JourneyGoalEditorController *JourneyPageController::newGoalEditor(const QString &goalId)
{
    const auto s = snapshot();
    // When the snapshot has no goal with this id, as with the empty id sent by addGoal(), the
    // editor gets none and creates a new goal.
    auto *editor = new JourneyGoalEditorController(_journey, s ? s->goal(goalId) : std::nullopt, s, this);
    // The page keeps it until the page goes; the dialog only borrows it.
    QQmlEngine::setObjectOwnership(editor, QQmlEngine::CppOwnership);
    return editor;
}

JourneyAttachWorkController *JourneyPageController::newAttachWork(const QString &goalId)
{
    const auto s = snapshot();
    const auto goal = s ? s->goal(goalId) : std::nullopt;
    // Only one attach controller is kept. The old one is deleted later, from the event loop,
    // because QML code may still be using it during this call.
    if (_attach)
        _attach->deleteLater();
    _attach = new JourneyAttachWorkController(_journey, goalId, goal ? goal->title : QString(), this);
    QQmlEngine::setObjectOwnership(_attach.data(), QQmlEngine::CppOwnership);
    return _attach.data();
}

void JourneyPageController::showError()
{
    _snack = kJourneyError;
    if (_services.scheduler) {
        // Restarts the wait, so a second error is shown for its full time and not cut short by the
        // first one's timer.
        if (_snackTimer)
            _services.scheduler->cancel(_snackTimer);
        _snackTimer = _services.scheduler->start(snackMs, [this] {
            _snackTimer = 0;
            _snack.clear();
            rebuild();
        });
    }
    rebuild();
}

// Derives everything the page shows from the fields, without sending requests, so it can be called
// after any change and as often as needed.
void JourneyPageController::rebuild()
{
    JourneyPageState v;
    const auto s = snapshot();
    v.hasSummary = s.has_value();
    v.loading = _loading;
    v.busy = _busy;
    v.query = _query;
    v.snack = _snack;
    v.reduceMotion = _services.motion && _services.motion->reducedMotion();
    // Retry text is set only while there is no summary to show; the error of the last fetch goes
    // before the journey's own.
    if (!s) {
        v.retryText = _error                                ? *_error
                      : _journey && _journey->state().error ? *_journey->state().error
                                                            : QString();
    }
    const QDate t = today();
    // A selected id that the snapshot does not contain counts as no selection, so the page falls
    // back to the progress view.
    const auto goal = s && _selected ? s->goal(*_selected) : std::nullopt;
    v.showProgress = !goal;
    if (s) {
        const int streak = s->current();
        v.streakTitle = QString::number(streak) + u"-day streak"_s;
        v.streakSubtitle =
            streak > 0 ? u"Keep your momentum going"_s : u"Your first active day starts the flame"_s;
        int activeDays = 0;
        // The lists run in parallel: one index stands for the same day in each, so every pass must
        // append to all of them.
        for (const JourneyWeekDay &d : calendar::week(*s, t)) {
            v.weekInitials << d.initial;
            v.weekMarks << d.mark;
            v.weekLabels << d.label;
            v.weekIds << u"journey-week-"_s + d.day;
            v.weekActive << d.active;
            v.weekOpacity << d.opacity;
            activeDays += d.active ? 1 : 0;
        }
        v.streakLabel = calendar::streakCardLabel(streak, activeDays);
    }
    if (goal) {
        v.goalId = goal->id;
        v.goalTitle = goal->title;
        v.goalStatus = goal->status;
        v.goalStatusLabel = statusLabel(goal->status);
        v.goalActive = goal->isActive();
    }
    v.monthLabel = calendar::monthLabel(_month);
    v.canPreviousMonth = !_loading;
    // Moving forward stops at the current month: on 15 May a shown month of 1 April allows it, 1
    // May does not.
    v.canNextMonth = !_loading && _month < QDate(t.year(), t.month(), 1);
    v.strip.strip = JourneyStrip::of(_month, t, s ? s->trackingStartDay : QString(), _days, _counts);
    // An empty list that is already known shows the "no work" note even while a refresh runs. When
    // the list is still unknown the placeholder below is shown instead, so the two do not appear
    // together.
    v.showNoLinkedWork = _items.isEmpty() && !_error && (!_loading || _itemsLoaded);
    v.showWorkPlaceholder = _loading && !_itemsLoaded;
    v.showLoadMore = !_loading && _nextOffset.has_value();

    QList<shared::NamedRow> cards;
    // Case and outer spaces do not count: " Run " finds "Morning run". An empty search keeps every
    // goal.
    const QString needle = _query.trimmed().toLower();
    if (s) {
        for (const JourneyGoal &g : s->goals) {
            if (!needle.isEmpty() && !g.title.toLower().contains(needle))
                continue;
            // A goal without stored activity gives an empty object, and so a strip with no days
            // and an empty `latest` text.
            const QJsonObject activity = _goalActivity.value(g.id);
            JourneyStripData strip;
            strip.strip =
                JourneyStrip::of(_month, t, s->trackingStartDay, readDays(activity.value(u"days"_s)),
                                 readCounts(activity.value(u"counts"_s)));
            QString latest;
            if (const auto w = JourneyWork::fromJson(activity.value(u"latest"_s).toObject()))
                latest = w->title + u" \u00b7 "_s + w->day();
            cards << shared::NamedRow{g.id,
                                      {{u"title"_s, g.title},
                                       {u"status"_s, g.status},
                                       {u"statusLabel"_s, statusLabel(g.status)},
                                       {u"active"_s, g.isActive()},
                                       {u"strip"_s, QVariant::fromValue(strip)},
                                       {u"latest"_s, latest}}};
        }
    }
    // The row models are not part of the compared state, so both are set before the early return
    // below; otherwise a change in the rows alone would be lost.
    _goals.setRows(cards);

    QList<shared::NamedRow> work;
    const QDateTime at = now();
    for (const JourneyWork &w : _items) {
        // Work without a valid date keeps its row and gets an empty date label.
        const QDateTime date = w.dateTime();
        const auto icon = chat::WorkHistoryIconResolver::resolve(w.title);
        work << shared::NamedRow{
            w.id,
            {{u"title"_s, w.title},
             {u"dateLabel"_s, date.isValid() ? calendar::workDateLabel(date, at) : QString()},
             {u"day"_s, w.day()},
             {u"glyph"_s, icon.glyph()},
             {u"icon"_s, QVariant::fromValue(icon)}}};
    }
    _work.setRows(work);

    // Many steps call rebuild() more than once; this keeps the page from being told about a state
    // it already has.
    if (v == _view)
        return;
    _view = v;
    emit stateChanged();
}

} // namespace osvara::journey
