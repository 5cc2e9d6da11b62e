#pragma once
// ModelStrengthController: the user's model strength ("basic", "medium" or "high") for the whole
// application. It shows the stored strength at once, fetches the options once per run, sends a
// change and restores the previous strength when the change is refused. Every change replaces the
// state and emits stateChanged once. UI thread only.
#include "core/async/future.h"
#include "feature/chat/model/network/message_network_service.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace osvara::chat {

struct ModelStrengthUiState {
    Q_GADGET
    QML_VALUE_TYPE(modelStrengthUiState)
    QML_UNCREATABLE("Published by the model strength controller")
    Q_PROPERTY(QString selected MEMBER selected FINAL)
    Q_PROPERTY(QStringList availableStrengths MEMBER availableStrengths FINAL)
    Q_PROPERTY(bool isLoading MEMBER isLoading FINAL)
    Q_PROPERTY(bool isUpdating MEMBER isUpdating FINAL)
    Q_PROPERTY(bool isLoaded MEMBER isLoaded FINAL)
    Q_PROPERTY(QString selectedLabel READ selectedLabel FINAL)
    Q_PROPERTY(QStringList options READ options FINAL)
public:
    QString selected = QStringLiteral("basic");
    QStringList availableStrengths{QStringLiteral("basic"), QStringLiteral("medium"), QStringLiteral("high")};
    bool isLoading = false;
    bool isUpdating = false;
    bool isLoaded = false;

    // The picker's rows: the available strengths, or all three when none is.
    QStringList options() const;
    // The label of the selected option, or of the first option when the selection is not one.
    QString selectedLabel() const;
    bool operator==(const ModelStrengthUiState &) const = default;
};

class ModelStrengthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(osvara::chat::ModelStrengthUiState state READ state NOTIFY stateChanged FINAL)
public:
    struct Services {
        std::function<core::Future<RestResult>()> fetchOptions;
        std::function<core::Future<RestResult>(const QString &strength)> update;
        // "chat_model_strength_v1" of the signed-in user in key-value storage.
        std::function<std::optional<QString>()> readStored;
        std::function<void(const QString &strength)> store;
        std::function<void(const QString &message)> showError;
        // The signed-in user now; a reply that lands under another user is dropped. None: no check.
        std::function<QString()> userId;
    };
    // The controller over the chat's REST service and key-value storage, keyed by the user.
    static Services forApplication(MessageNetworkService &messages, std::function<QString()> userId);

    explicit ModelStrengthController(Services services, QObject *parent = nullptr);

    const ModelStrengthUiState &state() const { return _state; }

    // Fetches once; nothing while loading or once loaded.
    Q_INVOKABLE void load();
    core::Future<core::Done> loadNow();
    Q_INVOKABLE void updateSelection(const QString &strength);
    core::Future<core::Done> updateSelectionNow(const QString &strength);
    // Logout: back to the default strength, unloaded, and the replies still on their way change
    // neither the state nor the store.
    void invalidateUserScope();

    // "basic", "medium" or "high": the trimmed, lower-cased value, "basic" for anything else.
    static QString normalizeStrength(const QString &value);
    // The strengths named by the keys of "options", in fixed order; all three when it is not a map
    // or names none.
    static QStringList resolveAvailableStrengths(const QJsonValue &options);
    Q_INVOKABLE static QString labelOf(const QString &strength);
    Q_INVOKABLE static QString descriptionOf(const QString &strength);

signals:
    void stateChanged();

private:
    void setState(ModelStrengthUiState next);
    QString currentUser() const;
    // A reply asked for under this sign-in and user may still change the state.
    bool stillOwner(quint64 generation, const QString &user) const;

    Services _services;
    ModelStrengthUiState _state;
    quint64 _generation = 0;
};

} // namespace osvara::chat
