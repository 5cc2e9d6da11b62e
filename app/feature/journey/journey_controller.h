#pragma once
// JourneyController: one user's journey. Every view reads the summary here and every change goes
// through it. It starts from the user's cached summary (read at construction), refreshes it on
// demand and on each application resume, claims and acknowledges streak milestones, posts usage
// events, and keeps the goal history the page read. It is valid while it is not cleared or
// disposed, has a user, and that user is still the signed-in one; an invalid controller sends
// nothing and changes nothing. UI thread only.
#include "core/async/future.h"
#include "feature/journey/journey_cache_store.h"
#include "feature/journey/journey_milestone.h"
#include "feature/journey/journey_repository.h"
#include "feature/journey/journey_snapshot.h"
#include "feature/journey/journey_work.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {
class AppLifecycle;
}

namespace osvara::journey {

class JourneyController : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<JourneyRepository> repository;
        // Trimmed and never empty; none when nobody is signed in (then there is no cache either).
        std::optional<QString> userId;
        std::optional<JourneyCacheStore> cache;
        // Whether the signed-in user is still this one.
        std::function<bool(const QString &userId)> isCurrentUser;
        // Resumes start a refresh; may be null.
        core::AppLifecycle *lifecycle = nullptr;
    };

    explicit JourneyController(Services services, QObject *parent = nullptr);
    ~JourneyController() override;

    const JourneyState &state() const { return _state; }
    const std::optional<QString> &userId() const { return _services.userId; }
    bool isValid() const;
    JourneyRepository &repository() const { return *_services.repository; }

    // Refreshes the summary; callers while one runs share it. Never fails.
    core::Future<core::Done> load();
    // Posted only while the journey is enabled and a summary is known; failures are lost.
    void event(const QString &name, const std::optional<QString> &conversationId = std::nullopt);
    // The backend's unclaimed milestone or none (also on failure); callers while one runs share it.
    core::Future<std::optional<JourneyMilestone>> claimMilestone();
    // Failures are lost.
    core::Future<core::Done> acknowledgeMilestone(const JourneyMilestone &milestone);
    // Sends one change (a refused path fails unsent), then reloads; the state afterwards comes
    // from a summary requested after the change. Fails with the request's error, or with
    // "Session ended" when the controller is not valid before or after the request.
    core::Future<JourneyReply> change(const QByteArray &method, const std::optional<QString> &path,
                                      const std::optional<QJsonValue> &body = std::nullopt);

    // Goal history the page read, by goal and month key ("2026-03"), and linked work by goal.
    std::optional<QJsonObject> cachedGoalActivity(const QString &goalId, const QString &monthKey) const;
    void rememberGoalActivity(const QString &goalId, const QString &monthKey, const QJsonObject &activity);
    std::optional<QList<JourneyWork>> cachedGoalWork(const QString &goalId) const;
    void rememberGoalWork(const QString &goalId, const QList<JourneyWork> &work);

    // Forgets everything for good and deletes the cached summary (logout).
    void clear();
    void dispose();
    bool isDisposed() const { return _disposed; }

signals:
    void stateChanged();

private:
    core::Future<core::Done> fetch();
    void setState(JourneyState next);

    Services _services;
    JourneyState _state;
    int _generation = 0;
    bool _cleared = false;
    bool _disposed = false;
    std::optional<core::Future<core::Done>> _load;
    std::optional<core::Future<std::optional<JourneyMilestone>>> _claim;
    QHash<QString, QJsonObject> _goalActivity;
    QHash<QString, QList<JourneyWork>> _goalWork;
};

} // namespace osvara::journey
