#pragma once
// MainShellUiState: what the shell page shows, as one value: the current destination, which
// destinations have been built, the chat arguments Work opens with and the account label.
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace osvara::home {

struct MainShellUiState {
    Q_GADGET
    QML_VALUE_TYPE(mainShellUiState)
    QML_UNCREATABLE("Published by the shell controller")
    Q_PROPERTY(int index MEMBER index FINAL)
    Q_PROPERTY(bool workBuilt MEMBER workBuilt FINAL)
    Q_PROPERTY(bool scheduledBuilt MEMBER scheduledBuilt FINAL)
    Q_PROPERTY(bool journeyBuilt MEMBER journeyBuilt FINAL)
    Q_PROPERTY(QVariantMap chatArgs MEMBER chatArgs FINAL)
    Q_PROPERTY(bool hasChatArgs MEMBER hasChatArgs FINAL)
    Q_PROPERTY(QString accountLabel MEMBER accountLabel FINAL)
    Q_PROPERTY(QString avatarLetter MEMBER avatarLetter FINAL)
public:
    // A ShellDestination: 0 Discover, 1 Work, 2 Scheduled, 3 Journey.
    int index = 0;
    // Discover is built from the start; the others once they are first selected.
    bool workBuilt = false;
    bool scheduledBuilt = false;
    bool journeyBuilt = false;
    // The route-argument form ("conversationId", optional "replyContext").
    QVariantMap chatArgs;
    bool hasChatArgs = false;
    QString accountLabel;
    QString avatarLetter;

    bool isBuilt(int destination) const;

    bool operator==(const MainShellUiState &) const = default;
};

} // namespace osvara::home
