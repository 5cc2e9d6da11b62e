/*
 * Declares the task endpoints as an abstract interface and gives the adapter that forwards each of
 * them to the chat's REST client. A call comes in through the interface, reaches the adapter and
 * goes on with the same arguments, and the client's future is handed back unread. Nothing is
 * parsed, cached or retried on the way, so making sense of a RestResult is left to the caller. The
 * only state is the shared client pointer, and no call here depends on an earlier one.
 */
#pragma once
// ScheduledTasksService: the task endpoints as the controller calls them. The application's form
// is the chat's REST client (MessageNetworkScheduledTasks); tests give their own replies.
#include "core/async/future.h"
#include "core/json/json_value.h"
#include "feature/chat/model/network/message_network_service.h"

#include <QString>
#include <memory>
#include <optional>

namespace osvara::scheduled {

// The endpoint methods are all pure, so one added here also needs a body in
// MessageNetworkScheduledTasks and in every other implementation, or that class can no longer be
// instantiated.
class ScheduledTasksService {
public:
    // Lets an implementation be destroyed correctly through a pointer to this interface.
    virtual ~ScheduledTasksService() = default;
    // The cursor is optional, so "no cursor" and an empty text remain two different arguments all
    // the way to the client.
    virtual core::Future<chat::RestResult> getScheduledTasks(const std::optional<QString> &cursor) = 0;
    virtual core::Future<chat::RestResult> getScheduledTask(const QString &taskId) = 0;
    virtual core::Future<chat::RestResult> createScheduledTask(const core::JsonObject &body) = 0;
    virtual core::Future<chat::RestResult> updateScheduledTask(const QString &taskId,
                                                               const core::JsonObject &body) = 0;
    virtual core::Future<chat::RestResult> deleteScheduledTask(const QString &taskId) = 0;
    // The action is plain text at this level and is not checked against a list, so a misspelt one
    // still compiles and is sent on.
    virtual core::Future<chat::RestResult> scheduledTaskAction(const QString &taskId,
                                                               const QString &action) = 0;
    virtual core::Future<chat::RestResult> ensureScheduledTaskConversation(const QString &taskId) = 0;
    virtual core::Future<chat::RestResult> getScheduledTaskRuns(const QString &taskId,
                                                                const std::optional<QString> &cursor) = 0;
    // The run is named together with its task here, while markTaskRunViewed takes the run id
    // alone.
    virtual core::Future<chat::RestResult> approveScheduledTaskCheckpoint(const QString &taskId,
                                                                          const QString &runId) = 0;
    virtual core::Future<chat::RestResult> cancelScheduledTaskRun(const QString &taskId,
                                                                  const QString &runId) = 0;
    virtual core::Future<chat::RestResult> getTaskRunFeed(const std::optional<QString> &cursor) = 0;
    virtual core::Future<chat::RestResult> markTaskRunViewed(const QString &runId) = 0;
};

// The endpoints through the chat's REST client.
class MessageNetworkScheduledTasks : public ScheduledTasksService {
public:
    // The pointer must not be null, because each forwarding method dereferences it without a
    // check.
    explicit MessageNetworkScheduledTasks(std::shared_ptr<chat::MessageNetworkService> service)
        : _service(std::move(service))
    {}
    core::Future<chat::RestResult> getScheduledTasks(const std::optional<QString> &cursor) override
    {
        return _service->getScheduledTasks(cursor);
    }
    core::Future<chat::RestResult> getScheduledTask(const QString &taskId) override
    {
        return _service->getScheduledTask(taskId);
    }
    core::Future<chat::RestResult> createScheduledTask(const core::JsonObject &body) override
    {
        return _service->createScheduledTask(body);
    }
    // The body is forwarded as built, so a version in it has to come from the caller, as
    // ScheduledTaskDraft::toJson does when the draft has one.
    core::Future<chat::RestResult> updateScheduledTask(const QString &taskId,
                                                       const core::JsonObject &body) override
    {
        return _service->updateScheduledTask(taskId, body);
    }
    core::Future<chat::RestResult> deleteScheduledTask(const QString &taskId) override
    {
        return _service->deleteScheduledTask(taskId);
    }
    core::Future<chat::RestResult> scheduledTaskAction(const QString &taskId, const QString &action) override
    {
        return _service->scheduledTaskAction(taskId, action);
    }
    core::Future<chat::RestResult> ensureScheduledTaskConversation(const QString &taskId) override
    {
        return _service->ensureScheduledTaskConversation(taskId);
    }
    core::Future<chat::RestResult> getScheduledTaskRuns(const QString &taskId,
                                                        const std::optional<QString> &cursor) override
    {
        return _service->getScheduledTaskRuns(taskId, cursor);
    }
    core::Future<chat::RestResult> approveScheduledTaskCheckpoint(const QString &taskId,
                                                                  const QString &runId) override
    {
        return _service->approveScheduledTaskCheckpoint(taskId, runId);
    }
    core::Future<chat::RestResult> cancelScheduledTaskRun(const QString &taskId,
                                                          const QString &runId) override
    {
        return _service->cancelScheduledTaskRun(taskId, runId);
    }
    core::Future<chat::RestResult> getTaskRunFeed(const std::optional<QString> &cursor) override
    {
        return _service->getTaskRunFeed(cursor);
    }
    core::Future<chat::RestResult> markTaskRunViewed(const QString &runId) override
    {
        return _service->markTaskRunViewed(runId);
    }

private:
    // Shared ownership keeps the client alive for at least as long as this adapter.
    std::shared_ptr<chat::MessageNetworkService> _service;
};

} // namespace osvara::scheduled
