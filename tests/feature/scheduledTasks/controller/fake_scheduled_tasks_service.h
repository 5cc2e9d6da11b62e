/*
 * Takes the place of the scheduled task service in tests, without a network. Each override passes
 * its own name and arguments to answer(), which logs the call and returns a future that is already
 * complete. A test queues replies first, built with envelope() or thrown(), then runs the code
 * under test and reads calls. The queue is shared by all methods: replies go out in the order of
 * the calls, whichever method makes them.
 */
#pragma once
// A task service that records each call and answers from a queue of replies (a success envelope
// when the queue is empty).
#include "core/json/json_text.h"
#include "feature/scheduledTasks/controller/scheduled_tasks_service.h"

#include <QJsonDocument>
#include <deque>
#include <vector>

namespace osvara::test {

// args holds the string parameters in their declared order. body is filled by create and update
// and stays empty for the other calls.
struct ScheduledCall {
    QString name;
    QStringList args;
    core::JsonObject body;
};

class FakeScheduledTasksService : public scheduled::ScheduledTasksService {
public:
    std::vector<ScheduledCall> calls;
    std::deque<chat::RestResult> replies;

    // The text must hold a JSON object that ServerResponse accepts, since value() is taken without
    // a check. The response is wrapped in an optional because that is what a RestResult carries on
    // success.
    static chat::RestResult envelope(const char *json)
    {
        return std::optional<core::ServerResponse>(
            core::ServerResponse::fromJson(QJsonDocument::fromJson(QByteArray(json)).object()).value());
    }
    // Builds the failure side of the result. Nothing is thrown in C++: the future completes as
    // usual and carries the exception as a value.
    static chat::RestResult thrown(const QString &message)
    {
        core::QentAppException e;
        e.message = message;
        return core::unexpected(e);
    }

    core::Future<chat::RestResult> answer(QString name, QStringList args, core::JsonObject body = {})
    {
        // Logged before a reply is chosen, so calls answered with a failure are counted too.
        calls.push_back({std::move(name), std::move(args), std::move(body)});
        if (replies.empty())
            return core::Future<chat::RestResult>::ready(envelope(R"({"statusCode":200,"data":{}})"));
        chat::RestResult r = replies.front();
        replies.pop_front();
        return core::Future<chat::RestResult>::ready(r);
    }

    core::Future<chat::RestResult> getScheduledTasks(const std::optional<QString> &cursor) override
    {
        // A missing cursor is logged as an empty string, so args has one entry either way, and a
        // first page looks the same as an empty cursor.
        return answer(u"getScheduledTasks"_qs, {cursor.value_or(QString())});
    }
    core::Future<chat::RestResult> getScheduledTask(const QString &taskId) override
    {
        return answer(u"getScheduledTask"_qs, {taskId});
    }
    core::Future<chat::RestResult> createScheduledTask(const core::JsonObject &body) override
    {
        return answer(u"createScheduledTask"_qs, {}, body);
    }
    core::Future<chat::RestResult> updateScheduledTask(const QString &taskId,
                                                       const core::JsonObject &body) override
    {
        return answer(u"updateScheduledTask"_qs, {taskId}, body);
    }
    core::Future<chat::RestResult> deleteScheduledTask(const QString &taskId) override
    {
        return answer(u"deleteScheduledTask"_qs, {taskId});
    }
    core::Future<chat::RestResult> scheduledTaskAction(const QString &taskId, const QString &action) override
    {
        return answer(u"scheduledTaskAction"_qs, {taskId, action});
    }
    core::Future<chat::RestResult> ensureScheduledTaskConversation(const QString &taskId) override
    {
        return answer(u"ensureScheduledTaskConversation"_qs, {taskId});
    }
    core::Future<chat::RestResult> getScheduledTaskRuns(const QString &taskId,
                                                        const std::optional<QString> &cursor) override
    {
        // For task "t1" without a cursor this logs {"t1", ""}.
        return answer(u"getScheduledTaskRuns"_qs, {taskId, cursor.value_or(QString())});
    }
    core::Future<chat::RestResult> approveScheduledTaskCheckpoint(const QString &taskId,
                                                                  const QString &runId) override
    {
        return answer(u"approveScheduledTaskCheckpoint"_qs, {taskId, runId});
    }
    core::Future<chat::RestResult> cancelScheduledTaskRun(const QString &taskId,
                                                          const QString &runId) override
    {
        return answer(u"cancelScheduledTaskRun"_qs, {taskId, runId});
    }
    core::Future<chat::RestResult> getTaskRunFeed(const std::optional<QString> &cursor) override
    {
        return answer(u"getTaskRunFeed"_qs, {cursor.value_or(QString())});
    }
    core::Future<chat::RestResult> markTaskRunViewed(const QString &runId) override
    {
        return answer(u"markTaskRunViewed"_qs, {runId});
    }
};

} // namespace osvara::test
