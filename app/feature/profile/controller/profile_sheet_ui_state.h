#pragma once
// ProfileSheetUiState: what the settings dialog shows beside the shared profile and credit states:
// the pane on the right, the biometric lock's switch, the log-out spinner and the left column's
// streak and version lines. Immutable: the sheet's controller replaces it whole.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::profile {

// The panes on the right of the dialog, in the overview's order.
namespace ProfileSheetPane {
Q_NAMESPACE
QML_ELEMENT
enum Value { Overview, Account, Notifications, Devices, Support };
Q_ENUM_NS(Value)
} // namespace ProfileSheetPane

struct ProfileSheetUiState {
    Q_GADGET
    QML_VALUE_TYPE(profileSheetUiState)
    QML_UNCREATABLE("Owned by the profile sheet's controller")
    Q_PROPERTY(int pane MEMBER pane FINAL)
    Q_PROPERTY(QString paneTitle READ paneTitle FINAL)
    Q_PROPERTY(QString paneSubtitle READ paneSubtitle FINAL)
    Q_PROPERTY(bool biometricEnabled MEMBER biometricEnabled FINAL)
    Q_PROPERTY(bool biometricAvailable MEMBER biometricAvailable FINAL)
    Q_PROPERTY(bool biometricLoading MEMBER biometricLoading FINAL)
    Q_PROPERTY(bool biometricChanging MEMBER biometricChanging FINAL)
    Q_PROPERTY(bool biometricSwitchActive READ biometricSwitchActive FINAL)
    Q_PROPERTY(bool loggingOut MEMBER loggingOut FINAL)
    Q_PROPERTY(bool streakVisible MEMBER streakVisible FINAL)
    Q_PROPERTY(QString streakLabel MEMBER streakLabel FINAL)
    Q_PROPERTY(QString streakAccessibleName READ streakAccessibleName FINAL)
    Q_PROPERTY(QString versionLine MEMBER versionLine FINAL)
public:
    int pane = ProfileSheetPane::Overview;
    bool biometricEnabled = false;
    bool biometricAvailable = false;
    bool biometricLoading = true;
    bool biometricChanging = false;
    bool loggingOut = false;
    bool streakVisible = true;
    QString streakLabel = QStringLiteral("Your journey");
    QString versionLine;

    QString paneTitle() const;
    QString paneSubtitle() const;
    bool biometricSwitchActive() const
    {
        return biometricAvailable && !biometricChanging && !biometricLoading;
    }
    QString streakAccessibleName() const { return streakLabel + QStringLiteral(", view your journey"); }

    bool operator==(const ProfileSheetUiState &) const = default;
};

} // namespace osvara::profile
