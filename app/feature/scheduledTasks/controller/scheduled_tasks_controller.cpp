/*
 * Calls the scheduled tasks service and turns its REST replies into results that the views can
 * show. Loads go through readPage or loadTask, which keep a thrown failure as an error and report
 * an unsuccessful reply inside the value. Actions go through taskAction, which folds both kinds of
 * failure into one error text. markRunViewed stands apart, since it also clears delivered
 * notifications after the server has accepted the call. The methods are const and the
 * continuations capture no controller, so they keep no state between calls.
 */
#include "feature/scheduledTasks/controller/scheduled_tasks_controller.h"

#include "core/json/json_read.h"
#include "core/json/json_text.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {

using core::Future;
using core::QentAppException;

namespace {

// Three things must hold: the call did not end in an exception, a reply is present, and that reply
// reports success. Callers test hasValue first, because a false here does not tell an exception
// from a refusal.
bool succeeded(const chat::RestResult &r)
{
    return r.hasValue() && r.value().has_value() && r.value()->isSuccess();
}

core::JsonObject envelopeOf(const core::ServerResponse &reply)
{
    return core::JsonText::fromQJsonValue(reply.json()).toMap();
}

// The object items of the envelope's "data" list, in order.
QList<core::JsonObject> rows(const core::JsonObject &envelope)
{
    QList<core::JsonObject> out;
    const core::JsonValue data = envelope.value(u"data"_s);
    if (!data.isArray())
        return out;
    // Items that are not objects are skipped without an error, so a page can hold fewer rows than
    // the server sent.
    for (const core::JsonValue item : data.toArray())
        if (item.isMap())
            out.append(item.toMap());
    return out;
}

std::optional<QString> nextCursor(const core::JsonObject &envelope)
{
    return core::json::optionalText(envelope.value(u"nextCursor"_s));
}

// A missing or unreadable number counts as 0.
qint64 payloadInt(const core::JsonObject &envelope, const QString &key)
{
    return core::json::optionalInteger(envelope.value(key)).value_or(0);
}

// Cuts the first occurrence only; 11 is the length of "Exception: ". "Exception: Timed out"
// becomes "Timed out".
QString withoutExceptionPrefix(QString text)
{
    const qsizetype at = text.indexOf(u"Exception: "_s);
    if (at >= 0)
        text.remove(at, 11);
    return text;
}

// Gives one of three outcomes: the exception as the error side, an otherwise empty Result carrying
// the failure text, or the page that read builds from the envelope. A caller must look at the
// result's error before it takes an empty list to mean that there is nothing to show. Result needs
// a default constructor and an error field for this.
template <typename Result>
Future<Loaded<Result>> readPage(Future<chat::RestResult> call, const QString &failure,
                                std::function<Result(const core::JsonObject &)> read)
{
    return call.then(nullptr, [failure, read](const chat::RestResult &r) -> Loaded<Result> {
        if (!r.hasValue())
            return core::unexpected(r.error());
        if (!succeeded(r)) {
            Result empty;
            empty.error = failure;
            return empty;
        }
        return read(envelopeOf(*r.value()));
    });
}

} // namespace

ScheduledTasksController::ScheduledTasksController(std::shared_ptr<ScheduledTasksService> service,
                                                   ClearDeliveredEvent clearDeliveredEvent)
    : _service(std::move(service)), _clearDeliveredEvent(std::move(clearDeliveredEvent))
{}

// Tries the sources from most to least specific and returns the first with text: the message as a
// string, the message as a list, the server's own message, then the error field. The generic
// sentence is the last resort, and also the answer when there is no reply at all.
QString ScheduledTasksController::responseError(const std::optional<core::ServerResponse> &reply)
{
    if (!reply)
        return u"Please try again."_s;
    const QJsonValue message = reply->json().value(u"message"_s);
    if (message.isString() && !message.toString().trimmed().isEmpty())
        return message.toString().trimmed();
    // A list of validation messages becomes one text with a line for each: ["Name is required",
    // "Time is required"] gives two lines. An empty list falls through to the next source.
    if (message.isArray() && !message.toArray().isEmpty()) {
        QStringList lines;
        for (const QJsonValue item : message.toArray())
            lines.append(core::json::textOrEmpty(core::JsonText::fromQJsonValue(item)));
        return lines.join(u'\n');
    }
    // The envelope reader fills a missing message with its own default; only the server's counts.
    if (const auto own = reply->serverMessage(); own && !own->trimmed().isEmpty())
        return own->trimmed();
    // The error text counts only when the body itself has an "error" key.
    if (!reply->error().trimmed().isEmpty() && reply->json().contains(u"error"_s))
        return reply->error().trimmed();
    return u"Please try again."_s;
}

Future<Loaded<ScheduledTasksLoadResult>>
ScheduledTasksController::loadTasks(const std::optional<QString> &cursor) const
{
    return readPage<ScheduledTasksLoadResult>(
        _service->getScheduledTasks(cursor),
        u"Tasks could not be loaded. Check your connection and try again."_s,
        [](const core::JsonObject &envelope) {
            ScheduledTasksLoadResult out;
            for (const core::JsonObject &row : rows(envelope))
                out.tasks.append(ScheduledTask::fromJson(row));
            out.nextCursor = nextCursor(envelope);
            return out;
        });
}

// The unread count comes from the envelope beside the rows, not from counting the rows of this
// page.
Future<Loaded<ScheduledTaskRunsResult>>
ScheduledTasksController::loadRunFeed(const std::optional<QString> &cursor) const
{
    return readPage<ScheduledTaskRunsResult>(_service->getTaskRunFeed(cursor),
                                             u"Results could not be loaded."_s,
                                             [](const core::JsonObject &envelope) {
                                                 ScheduledTaskRunsResult out;
                                                 for (const core::JsonObject &row : rows(envelope))
                                                     out.runs.append(chat::ScheduledTaskRun::fromJson(row));
                                                 out.nextCursor = nextCursor(envelope);
                                                 out.unreadCount = payloadInt(envelope, u"unreadCount"_s);
                                                 return out;
                                             });
}

// Shares its result type with loadRunFeed but does not fill unreadCount, which keeps the type's
// default and says nothing about this task.
Future<Loaded<ScheduledTaskRunsResult>>
ScheduledTasksController::loadRuns(const QString &taskId, const std::optional<QString> &cursor) const
{
    return readPage<ScheduledTaskRunsResult>(_service->getScheduledTaskRuns(taskId, cursor),
                                             u"Run history could not be loaded."_s,
                                             [](const core::JsonObject &envelope) {
                                                 ScheduledTaskRunsResult out;
                                                 for (const core::JsonObject &row : rows(envelope))
                                                     out.runs.append(chat::ScheduledTaskRun::fromJson(row));
                                                 out.nextCursor = nextCursor(envelope);
                                                 return out;
                                             });
}

// An exception is the error side, while an unsuccessful reply is a value holding no task, so
// callers have two failure cases to handle.
Future<Loaded<std::optional<ScheduledTask>>> ScheduledTasksController::loadTask(const QString &taskId) const
{
    return _service->getScheduledTask(taskId).then(
        nullptr, [](const chat::RestResult &r) -> Loaded<std::optional<ScheduledTask>> {
            if (!r.hasValue())
                return core::unexpected(r.error());
            if (!succeeded(r))
                return std::optional<ScheduledTask>();
            const core::JsonObject envelope = envelopeOf(*r.value());
            const core::JsonValue data = envelope.value(u"data"_s);
            // The task may come wrapped in "data" or as the envelope itself; both shapes are read.
            return std::optional<ScheduledTask>(
                ScheduledTask::fromJson(data.isMap() ? data.toMap() : envelope));
        });
}

// Never hands an exception on: the caller checks ok and, when it is false, shows error. With
// parseTask false the task stays unset even if the reply has an id, while data is still filled.
Future<ScheduledTasksActionResult> ScheduledTasksController::taskAction(Future<chat::RestResult> call,
                                                                        bool parseTask) const
{
    return call.then(nullptr, [parseTask](const chat::RestResult &r) {
        ScheduledTasksActionResult out;
        if (!r.hasValue()) {
            out.error = withoutExceptionPrefix(r.error().toString());
            return out;
        }
        if (!succeeded(r)) {
            out.error = responseError(r.value());
            return out;
        }
        // From here map is the "data" object when there is one, otherwise the whole envelope, so
        // out.data can have either shape.
        core::JsonObject map = envelopeOf(*r.value());
        const core::JsonValue data = map.value(u"data"_s);
        if (data.isMap())
            map = data.toMap();
        out.ok = true;
        out.data = map;
        // Without an id there is nothing to identify a task, so the action still succeeds but
        // leaves task unset.
        if (parseTask && !core::json::textOrEmpty(map.value(u"id"_s)).isEmpty())
            out.task = ScheduledTask::fromJson(map);
        return out;
    });
}

Future<ScheduledTasksActionResult> ScheduledTasksController::createTask(const ScheduledTaskDraft &draft) const
{
    return taskAction(_service->createScheduledTask(draft.toJson()));
}

Future<ScheduledTasksActionResult> ScheduledTasksController::updateTask(const QString &taskId,
                                                                        const ScheduledTaskDraft &draft) const
{
    return taskAction(_service->updateScheduledTask(taskId, draft.toJson()));
}

Future<ScheduledTasksActionResult> ScheduledTasksController::deleteTask(const QString &taskId) const
{
    return taskAction(_service->deleteScheduledTask(taskId), false);
}

// Parsing is off here, so the reply's object is available only through data and is not taken for a
// task.
Future<ScheduledTasksActionResult> ScheduledTasksController::runTask(const QString &taskId) const
{
    return taskAction(_service->scheduledTaskAction(taskId, u"run"_s), false);
}

Future<ScheduledTasksActionResult> ScheduledTasksController::pauseTask(const QString &taskId) const
{
    return taskAction(_service->scheduledTaskAction(taskId, u"pause"_s));
}

Future<ScheduledTasksActionResult> ScheduledTasksController::resumeTask(const QString &taskId) const
{
    return taskAction(_service->scheduledTaskAction(taskId, u"resume"_s));
}

Future<ScheduledTasksActionResult> ScheduledTasksController::approveCheckpoint(const QString &taskId,
                                                                               const QString &runId) const
{
    return taskAction(_service->approveScheduledTaskCheckpoint(taskId, runId), false);
}

Future<ScheduledTasksActionResult> ScheduledTasksController::cancelRun(const QString &taskId,
                                                                       const QString &runId) const
{
    return taskAction(_service->cancelScheduledTaskRun(taskId, runId), false);
}

// The reply is passed on through data, where the caller finds what the server returned about the
// conversation.
Future<ScheduledTasksActionResult> ScheduledTasksController::ensureConversation(const QString &taskId) const
{
    return taskAction(_service->ensureScheduledTaskConversation(taskId), false);
}

// The result is true only after the server accepted the call and any clearing has finished; a
// refusal gives false and an exception the error side. The callback and id are captured by value,
// so the continuation does not need the controller to be alive.
Future<Loaded<bool>> ScheduledTasksController::markRunViewed(const QString &runId) const
{
    const QString id = runId.trimmed();
    const ClearDeliveredEvent clear = _clearDeliveredEvent;
    // The request carries the run id as given; the trimmed copy serves only for the notification
    // keys.
    return _service->markTaskRunViewed(runId).then(
        nullptr, [id, clear](const chat::RestResult &r) -> Future<Loaded<bool>> {
            if (!r.hasValue())
                return Future<Loaded<bool>>::ready(core::unexpected(r.error()));
            if (!succeeded(r))
                return Future<Loaded<bool>>::ready(false);
            // Without a callback there is nothing to clear, and the run still counts as viewed.
            if (!clear)
                return Future<Loaded<bool>>::ready(true);
            // For run "r7" this clears "scheduled:r7" and then "action:r7", the two key forms the
            // notification coordinator uses. Both are cleared because this method does not know
            // which kind of notification the run had.
            return clear(u"scheduled:"_s + id).then(nullptr, [clear, id](const core::Done &) {
                return clear(u"action:"_s + id).then(nullptr, [](const core::Done &) {
                    return Loaded<bool>(true);
                });
            });
        });
}

} // namespace osvara::scheduled
