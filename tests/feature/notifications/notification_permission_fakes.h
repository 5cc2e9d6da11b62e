/*
 * The platform fake answers from plain fields and keeps the permission policy in a map, while the
 * view fake keeps a promise for each sheet or page until the test resolves it. A flow reads the
 * settings and the policy from the platform, asks the view to show something, and stays suspended
 * until that promise is answered. Both record what was asked of them, so a test can check the
 * events, sheets and pages afterwards.
 */
#pragma once
// Fakes at the permission flows' seams: the platform (store in a map, the system permission, the
// settings page, the user, the app lock, analytics) and a page's view handle whose sheet and pushed
// page answer when the test says.
#include "feature/notifications/notification_permission_dependencies.h"
#include "feature/notifications/notification_permission_store.h"
#include "feature/notifications/notification_view_context.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QVariantMap>

namespace osvara::test {

class FakePermissionPlatform final : public notifications::NotificationPermissionDependencies {
public:
    using Auth = notifications::NotificationAuthorization;

    QMap<QString, QString> stored;
    std::optional<QString> user = QStringLiteral("u1");
    Auth authorization = Auth::notDetermined;
    Auth answerOfRequest = Auth::authorized;
    bool requestFails = false;
    bool locked = false;
    // While set, settings reads wait for releaseSettings().
    bool holdSettings = false;
    QList<core::Promise<core::Expected<Auth, QString>>> heldSettings;
    int requests = 0;
    int settingsOpened = 0;
    QList<QPair<QString, QVariantMap>> events;

    // The real store runs over the map above, so its own load and save rules are tested too. A
    // missing key reads as nullopt, which differs from a stored empty string.
    notifications::NotificationPermissionStore permissionStore{
        [this](const QString &key) -> core::Expected<std::optional<QString>, QString> {
            return stored.contains(key) ? std::optional<QString>(stored.value(key)) : std::nullopt;
        },
        [this](const QString &key, const QString &value) -> core::Expected<core::Done, QString> {
            stored.insert(key, value);
            return core::Done{};
        }};

    notifications::NotificationPermissionStore &store() override { return permissionStore; }
    Settings notificationSettings() override
    {
        if (holdSettings) {
            heldSettings.append(core::Promise<core::Expected<Auth, QString>>());
            return heldSettings.last().future();
        }
        return Settings::ready(authorization);
    }
    void releaseSettings()
    {
        // Cleared first, so a read started by one of these answers finishes at once. The answers
        // carry the authorization as it is now, not as it was when the read began.
        holdSettings = false;
        for (const auto &p : std::exchange(heldSettings, {}))
            p.resolve(authorization);
    }
    Settings requestPermission() override
    {
        // Counted even when the request fails. A failure leaves authorization unchanged; a success
        // stores the answer, so later settings reads agree with it.
        ++requests;
        if (requestFails)
            return Settings::ready(core::unexpected(QStringLiteral("request failed")));
        authorization = answerOfRequest;
        return Settings::ready(authorization);
    }
    core::Future<core::Done> openSettings() override
    {
        ++settingsOpened;
        return core::Future<core::Done>::ready(core::Done{});
    }
    std::optional<QString> currentUserId() const override { return user; }
    bool isAppLocked() const override { return locked; }
    void logEvent(const QString &name, const QVariantMap &parameters) override
    {
        events.append({name, parameters});
    }

    QStringList eventNames() const
    {
        QStringList out;
        for (const auto &e : events)
            out << e.first;
        return out;
    }
    QVariantMap event(const QString &name) const
    {
        // Returns the first event of that name, or an empty map if there is none. A test that
        // expects the same event twice must clear events in between, or it reads the old one.
        for (const auto &e : events)
            if (e.first == name)
                return e.second;
        return {};
    }
    notifications::NotificationPermissionPolicy policy(const QString &userId = QStringLiteral("u1"))
    {
        const auto f = permissionStore.load(userId);
        // The load must have finished already, because nothing waits here. An unfinished or failed
        // load gives a default policy, which looks the same as one where nothing has happened yet.
        return f.isFinished() && f.result().hasValue() ? f.result().value()
                                                       : notifications::NotificationPermissionPolicy();
    }
};

class FakeViewContext final : public notifications::NotificationViewContext {
public:
    using Decision = std::optional<notifications::NotificationPermissionDecision>;

    // The defaults describe a calm screen on which an offer may appear; a test changes one of them
    // to make it unsuitable.
    bool shown = true;
    bool current = true;
    bool settled = true;
    qreal inset = 0;
    QList<notifications::NotificationPermissionMoment> sheets;
    QList<core::Promise<Decision>> openSheets;
    QStringList pushed;
    QList<core::Promise<core::Done>> openPages;
    QStringList toasts;

    bool isShown() const override { return shown; }
    bool isRouteCurrent() const override { return current; }
    bool isRouteSettled() const override { return settled; }
    qreal bottomInset() const override { return inset; }
    core::Future<Decision> showPermissionSheet(notifications::NotificationPermissionMoment moment,
                                               std::function<void()> onShown) override
    {
        sheets << moment;
        openSheets.append(core::Promise<Decision>());
        // Called before the future is returned, so the flow learns that the sheet is up before it
        // can wait for the decision. The promise is already in openSheets by then.
        onShown();
        return openSheets.last().future();
    }
    core::Future<core::Done> pushNamed(const QString &routeName) override
    {
        pushed << routeName;
        // Stays pending until the test resolves it, which stands for the page being popped.
        openPages.append(core::Promise<core::Done>());
        return openPages.last().future();
    }
    void showErrorToast(const QString &message) override { toasts << message; }
};

} // namespace osvara::test
