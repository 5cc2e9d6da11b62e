#pragma once
// HostUpdater: the host's software-update service. A user-started check reads the JSON update
// feed, offers a newer version in its own dialog, downloads the package and keeps it only when its
// Ed25519 signature verifies with the build's public key. Nothing downloaded is ever run; a
// verified package is saved for the user to install.
//
// Feed: {"version": "1.2.0", "url": "https://…/osvara-1.2.0.deb", "signature": "<base64 Ed25519
// signature of the package bytes>", "notes": "…"}.
#include "core/http/http_client.h"
#include "core/logging/qent_logger.h"

#include <QObject>
#include <QUrl>
#include <memory>
#include <optional>

class QQmlEngine;

namespace osvara::host {

struct UpdateFeedEntry {
    QString version;
    QUrl url;
    QString signature;
    QString notes;

    // Reads the feed; none when a field is missing or the address is not http or https.
    static std::optional<UpdateFeedEntry> fromJson(const QJsonObject &json);
};

class HostUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString state READ state NOTIFY changed FINAL)
    Q_PROPERTY(QString title READ title NOTIFY changed FINAL)
    Q_PROPERTY(QString message READ message NOTIFY changed FINAL)
    Q_PROPERTY(bool canInstall READ canInstall NOTIFY changed FINAL)
public:
    // The key is the 32 raw bytes of the Ed25519 public key.
    HostUpdater(QUrl feedUrl, QByteArray publicKey, QString runningVersion, QObject *parent = nullptr);
    ~HostUpdater() override;

    // False while a check, a download or the dialog is under way.
    bool canCheckForUpdates() const { return _state == u"idle"; }
    // Starts a user-initiated check and shows the dialog; false when none was started.
    bool checkForUpdates();

    QString state() const { return _state; }
    QString title() const { return _title; }
    QString message() const { return _message; }
    bool canInstall() const { return _state == u"available"; }
    // The verified package, once saved.
    QString savedPackage() const { return _savedPackage; }
    // Where verified packages go (tests set a temporary folder).
    void setDownloadDirectory(const QString &dir) { _downloadDir = dir; }
    // Whether to show the dialog window (tests drive the state without it).
    void setShowsDialog(bool shows) { _showsDialog = shows; }

    // From the dialog.
    Q_INVOKABLE void download();
    // Closes the dialog; refused (false) while a check or a download runs.
    Q_INVOKABLE bool dismiss();

signals:
    void changed();

private:
    void setState(const QString &state, const QString &title, const QString &message);
    void finishDownload(const QByteArray &package);
    void showDialog();

    QUrl _feedUrl;
    QByteArray _publicKey;
    QString _runningVersion;
    core::HttpClient _client;
    core::QentLogger _log;
    std::optional<UpdateFeedEntry> _offer;
    QString _state = QStringLiteral("idle");
    QString _title;
    QString _message;
    QString _savedPackage;
    QString _downloadDir;
    bool _showsDialog = true;
    std::unique_ptr<QQmlEngine> _dialogEngine;
    std::unique_ptr<QObject> _dialog;
};

} // namespace osvara::host
