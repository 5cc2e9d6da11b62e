#pragma once
// ProfileSheetController: the settings dialog's behaviour. Every opening starts on the overview,
// re-reads the biometric status and asks for a fresh balance and journey summary; the pane, the
// biometric switch and the log-out run are its own, the user, the balance and the deletion come
// from the shared profile controllers. Replies that arrive after the dialog closed change nothing,
// except that an accepted deletion always ends in the sign-out. UI thread only.
#include "core/async/expected.h"
#include "core/async/future.h"
#include "core/service/qentFingerPrint/qent_finger_print.h"
#include "feature/profile/controller/account_route_args.h"
#include "feature/profile/controller/get_profile_controller.h"
#include "feature/profile/controller/profile_credits_controller.h"
#include "feature/profile/controller/profile_sheet_ui_state.h"
#include "feature/profile/controller/profile_streak.h"
#include "feature/profile/controller/profile_toasts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace osvara::profile {

class ProfileSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the application for the shell")
    Q_PROPERTY(osvara::profile::ProfileSheetUiState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(osvara::profile::GetProfileController *profile READ profile CONSTANT FINAL)
    Q_PROPERTY(osvara::profile::ProfileCreditsController *credits READ credits CONSTANT FINAL)
    Q_PROPERTY(int paneFadeMs READ paneFadeMs CONSTANT FINAL)
    Q_PROPERTY(double balance READ balance NOTIFY balanceChanged FINAL)
    Q_PROPERTY(osvara::profile::AccountRouteArgs accountArgs READ accountArgs NOTIFY accountArgsChanged FINAL)
    Q_PROPERTY(QObject *devices READ devices CONSTANT FINAL)
    Q_PROPERTY(QObject *notifications READ notifications CONSTANT FINAL)
public:
    struct Services {
        GetProfileController *profile = nullptr;
        ProfileCreditsController *credits = nullptr;
        std::function<core::Future<session::FingerprintStatus>()> biometricStatus;
        // Turns the general biometric lock on or off.
        std::function<core::Future<session::FingerprintResult>(bool enable)> setBiometric;
        // Re-reads whether the lock applies, so that a lock screen goes away.
        std::function<core::Future<core::Done>()> refreshLock;
        // Signs out to the welcome route; the error text when a step failed.
        std::function<core::Future<core::Expected<core::Done, QString>>()> logOut;
        // The journey: its refresh, an event, and bringing the workspace to it.
        std::function<void()> loadJourney;
        std::function<void(const QString &name)> journeyEvent;
        std::function<void()> openJourney;
        std::optional<QString> appVersion;
        bool reducedMotion = false;
        ProfileToasts toasts;
        // The embedded panes' controllers, which outlive the sheet; absent: the pane stays empty.
        QObject *devices = nullptr;
        QObject *notifications = nullptr;
    };

    explicit ProfileSheetController(Services services, QObject *parent = nullptr);

    const ProfileSheetUiState &state() const { return _state; }
    GetProfileController *profile() const { return _services.profile; }
    ProfileCreditsController *credits() const { return _services.credits; }
    int paneFadeMs() const { return _services.reducedMotion ? 0 : 170; }
    // The credit balance the left column shows.
    double balance() const
    {
        return _services.credits ? double(_services.credits->state().balanceCredits) : 0.0;
    }
    // The embedded account page's user and actions: the sheet's log-out and deletion.
    AccountRouteArgs accountArgs();
    QObject *devices() const { return _services.devices; }
    QObject *notifications() const { return _services.notifications; }
    bool isShown() const { return _shown; }

    // The surface's height for a window of that height: 72 less, within 520 to 680.
    static int sheetHeight(qreal windowHeight);
    Q_INVOKABLE int heightFor(qreal windowHeight) const { return sheetHeight(windowHeight); }
    // A pane's heading and caption (empty for the overview).
    Q_INVOKABLE QString paneTitle(int pane) const;
    Q_INVOKABLE QString paneSubtitle(int pane) const;
    // "Osvara v1.2.3", or "Osvara Unknown" without a version.
    static QString versionLineOf(const std::optional<QString> &version);

    // The dialog opened: back to the overview, the biometric status read again, the balance and
    // the journey refreshed.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void closed();
    Q_INVOKABLE void showPane(int pane);
    Q_INVOKABLE void toggleBiometricLock(bool enable);
    Q_INVOKABLE void logOut();
    // "Delete Account": asks for confirmation unless a deletion runs.
    Q_INVOKABLE void deleteAccountTapped();
    // The confirmation's answer; anything but a yes sends nothing.
    Q_INVOKABLE void deleteAccountConfirmed(bool confirmed);
    // The streak link: the event, the dialog closed, the workspace on the journey.
    Q_INVOKABLE void openJourney();
    // The journey summary changed (none: not read yet).
    void setStreak(const std::optional<ProfileStreak> &streak);

    // Runs of the last actions, for callers that wait on them.
    core::Future<core::Done> lastBiometricChange() const { return _biometricChange; }
    core::Future<core::Done> lastDeletion() const { return _deletion; }

signals:
    void stateChanged();
    void deleteConfirmationRequested();
    void accountArgsChanged();
    void balanceChanged();
    // The dialog is to close (before the journey opens).
    void closeRequested();

private:
    void setState(ProfileSheetUiState next);
    void loadBiometricLockState();

    Services _services;
    ProfileToasts &_toasts = _services.toasts;
    ProfileSheetUiState _state;
    bool _shown = false;
    int _opening = 0;
    core::Future<core::Done> _biometricChange = core::Future<core::Done>::ready(core::Done{});
    core::Future<core::Done> _deletion = core::Future<core::Done>::ready(core::Done{});
};

} // namespace osvara::profile
