#pragma once
// ProfileRuntimeUiState: where the account's assistant runtime runs, the cloud or a self-hosted
// endpoint, and which change is in flight. Immutable: the runtime controller replaces it whole.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace osvara::profile {

struct ProfileRuntimeUiState {
    Q_GADGET
    QML_VALUE_TYPE(profileRuntimeUiState)
    QML_UNCREATABLE("Owned by the runtime controller")
    Q_PROPERTY(QString target MEMBER target FINAL)
    Q_PROPERTY(bool isLoading MEMBER isLoading FINAL)
    Q_PROPERTY(bool isSavingTarget MEMBER isSavingTarget FINAL)
    Q_PROPERTY(bool isConnectingHosted MEMBER isConnectingHosted FINAL)
    Q_PROPERTY(bool isDisconnectingHosted MEMBER isDisconnectingHosted FINAL)
    Q_PROPERTY(bool isLoaded MEMBER isLoaded FINAL)
    Q_PROPERTY(QString hostedRuntimeId READ hostedRuntimeIdText FINAL)
    Q_PROPERTY(QString hostedSheetError MEMBER hostedSheetError FINAL)
public:
    QString target = QStringLiteral("cloud"); // "cloud" or "hosted"
    bool isLoading = false;
    bool isSavingTarget = false;
    bool isConnectingHosted = false;
    bool isDisconnectingHosted = false;
    bool isLoaded = false;
    std::optional<QString> hostedRuntimeId;
    // The connect sheet's error line; empty when there is none.
    QString hostedSheetError;

    QString hostedRuntimeIdText() const { return hostedRuntimeId.value_or(QString()); }
    bool operator==(const ProfileRuntimeUiState &) const = default;
};

// What the connect sheet hands back: the trimmed endpoint (never empty), token and runtime id.
struct HostedRuntimeInput {
    QString wsUrl;
    QString token;
    QString runtimeId;
};

} // namespace osvara::profile
