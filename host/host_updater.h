#pragma once
// HostUpdater: the host's software-update service. A user-started check reads the JSON update
// feed, checks the Ed25519 signature of its manifest with the build's public key, offers a version
// newer than the running one in its own dialog, streams the package to disk and keeps it only when
// its size and SHA-256 are the signed ones. Nothing downloaded is ever run; a verified package is
// saved under a name not yet taken in the download folder, for the user to install. Feed and
// package travel over https (plain http only to this computer).
//
// Feed: {"manifest": "<manifest JSON text>", "signature": "<base64 Ed25519 signature of the
// manifest text's UTF-8 bytes>", "url": "https://…/osvara-1.2.0.deb", "notes": "<plain text>"};
// manifest: {"version": "1.2.0", "fileName": "osvara-1.2.0.deb", "size": 123, "sha256": "<hex>"}.
#include "core/http/http_client.h"
#include "core/logging/qent_logger.h"

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkReply;
class QQmlEngine;
class QTemporaryFile;

namespace osvara::host {

// What the signature covers: which version, under which name, and exactly which bytes.
struct UpdateManifest {
    static constexpr qint64 maxSize = qint64(4) * 1024 * 1024 * 1024;

    QString version;
    QString fileName;
    qint64 size = 0;
    QByteArray sha256; // lower-case hex

    // None unless the text is a JSON object with a dotted-number version, a plain file name (no
    // folder, not hidden), a size from 1 byte to maxSize and a 64-digit hex digest.
    static std::optional<UpdateManifest> fromJson(const QByteArray &text);
    bool operator==(const UpdateManifest &) const = default;
};

struct UpdateFeedEntry {
    QByteArray manifestText;
    QString signature;
    QUrl url;
    QString notes;

    // Reads the feed; none when a field is missing or the package address is neither https nor
    // http on this computer.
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
    // The offer's manifest, once its signature verified.
    std::optional<UpdateManifest> offeredManifest() const { return _manifest; }
    // Where verified packages go (tests set a temporary folder).
    void setDownloadDirectory(const QString &dir) { _downloadDir = dir; }
    // Whether to show the dialog window (tests drive the state without it).
    void setShowsDialog(bool shows) { _showsDialog = shows; }
    // The dialog's QML (tests give one that cannot be made).
    void setDialogQml(const QByteArray &qml) { _dialogQml = qml; }
    // The dialog window while it is shown.
    QObject *dialog() const { return _dialog.get(); }

    // From the dialog.
    Q_INVOKABLE void download();
    // Closes the dialog; refused (false) while a check or a download runs.
    Q_INVOKABLE bool dismiss();

signals:
    void changed();

private:
    void setState(const QString &state, const QString &title, const QString &message);
    void offer(const UpdateFeedEntry &entry);
    void fail(const QString &logLine, const QString &title, const QString &message);
    void receive();
    void finishDownload();
    // Moves the verified part file to the first free name of the download folder.
    std::optional<QString> keepPackage();
    // Shows the dialog (when dialogs are shown); false when it could not be made.
    bool showDialog();

    QUrl _feedUrl;
    QByteArray _publicKey;
    QString _runningVersion;
    core::HttpClient _client;
    QNetworkAccessManager _network;
    core::QentLogger _log;
    std::optional<UpdateFeedEntry> _offer;
    std::optional<UpdateManifest> _manifest;
    // The running download: the reply, the part file in the download folder, what arrived.
    QPointer<QNetworkReply> _reply;
    std::unique_ptr<QTemporaryFile> _part;
    QCryptographicHash _digest{QCryptographicHash::Sha256};
    qint64 _received = 0;
    QString _downloadFailure;         // why the running download was stopped
    bool _downloadUnverified = false; // it was stopped because the bytes are not the signed ones
    QString _state = QStringLiteral("idle");
    QString _title;
    QString _message;
    QString _savedPackage;
    QString _downloadDir;
    bool _showsDialog = true;
    QByteArray _dialogQml;
    std::unique_ptr<QQmlEngine> _dialogEngine;
    std::unique_ptr<QObject> _dialog;
};

} // namespace osvara::host
