#pragma once
// What the forced-update overlay shows and does: its texts, "Update Now" (ask the host's updater,
// else open the store address in the browser) and "Later" (only when not forced).
#include "core/async/future.h"
#include "core/platform/platform_channels.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace osvara::core {

struct UpdateOverlayRequest {
    bool forced = false;
    QString message;
    std::optional<QString> storeUrl;
    QString title;
    QString latestVersion;
};

class UpdateOverlayActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool forced READ forced CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT FINAL)
    Q_PROPERTY(QString message READ message CONSTANT FINAL)
    Q_PROPERTY(bool closing READ closing NOTIFY closingChanged FINAL)
public:
    // Opens an address with the platform's default handler; true when it was handed over.
    using UrlOpener = std::function<bool(const QUrl &)>;

    UpdateOverlayActions(UpdateOverlayRequest request, PlatformChannels &channels, UrlOpener opener = {},
                         QObject *parent = nullptr);

    bool forced() const { return _request.forced; }
    // The trimmed title, or "Update available" when blank.
    QString title() const;
    // "Version <latest>", or empty when the latest version is blank.
    QString versionLine() const;
    // The trimmed message, or "A newer version of the app is available." when blank.
    QString message() const;
    bool closing() const { return _closing; }

    // "Update Now"; the overlay stays.
    Q_INVOKABLE void updateNow();
    Future<Done> openStore();
    // "Later": refused when forced or already closing; otherwise asks the view to play the exit.
    Q_INVOKABLE void later();
    // From the view, once the exit has played.
    Q_INVOKABLE void exitFinished();

    // Only http and https addresses are opened.
    static std::optional<QUrl> openableStoreUrl(const QString &text);

signals:
    void closingChanged();
    void closeRequested();
    void dismissed();

private:
    void openStoreAddress();
    UpdateOverlayRequest _request;
    PlatformChannels &_channels;
    UrlOpener _opener;
    bool _closing = false;
    bool _dismissed = false;
};

} // namespace osvara::core
