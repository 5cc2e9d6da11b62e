/*
 * Carries an update from a user's check to a verified file on disk. A check fetches the feed and
 * verifies the manifest's signature before reading the manifest; a download streams the package
 * into a part file while hashing it, and renames that file once size and digest match. The state
 * string steers all this: from idle through checking, available and downloading to ready, with
 * upToDate and failed as the other ends, and dismissing the window returns it to idle. The QML
 * window follows along through the properties and the changed signal.
 */
#include "host/host_updater.h"

#include "core/http/url_policy.h"
#include "core/update/app_update_policy.h"
#include "host/update_signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::host {

using namespace osvara::core;

namespace {

// The updater's own window: what it is doing, and "Download" when a verified install is possible.
const QByteArray kDialogQml = R"(
import QtQuick
import QtQuick.Window
Window {
    id: dialog
    title: "Software Update"
    width: 420
    height: 190
    minimumWidth: 420
    minimumHeight: 190
    flags: Qt.Dialog
    visible: true
    color: "#FF1A1B21"
    onClosing: (close) => close.accepted = updater.dismiss()
    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        Text { objectName: "updateTitle"; text: updater.title; textFormat: Text.PlainText; color: "white"; font.pixelSize: 16; font.weight: Font.DemiBold; width: parent.width; wrapMode: Text.Wrap }
        Text { objectName: "updateMessage"; text: updater.message; textFormat: Text.PlainText; color: "#FFC9CBD2"; font.pixelSize: 13; width: parent.width; wrapMode: Text.Wrap }
    }
    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 10
        Rectangle {
            visible: updater.canInstall
            width: 120; height: 34; radius: 17; color: "white"
            Text { anchors.centerIn: parent; text: "Download"; color: "#FF15161A"; font.pixelSize: 13 }
            TapHandler { onTapped: updater.download() }
        }
        Rectangle {
            width: 100; height: 34; radius: 17; color: "#FF2A2D33"
            Text { anchors.centerIn: parent; text: "Close"; color: "white"; font.pixelSize: 13 }
            TapHandler { onTapped: dialog.close() }
        }
    }
}
)";

} // namespace

// Reads the fields loosely and judges them together: a missing or wrongly typed field becomes an
// empty string or -1, which fails its test below.
std::optional<UpdateManifest> UpdateManifest::fromJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject json = document.object();
    UpdateManifest m;
    m.version = json.value(u"version"_s).toString();
    m.fileName = json.value(u"fileName"_s).toString();
    // JSON numbers arrive as doubles, which are exact for whole numbers far beyond maxSize, so the
    // later cast loses nothing. A size such as 12.5 fails the floor test.
    const double size = json.value(u"size"_s).toDouble(-1);
    m.sha256 = json.value(u"sha256"_s).toString().toLatin1();
    static const QRegularExpression version(u"^[0-9]+(\\.[0-9]+)*$"_s);
    // Lower case only, because the finished download's toHex() text is lower case and is compared
    // with this byte for byte.
    static const QRegularExpression digest(u"^[0-9a-f]{64}$"_s);
    // The name becomes a path in the download folder, so it must not lead out of it or hide the
    // file: "../a.deb" fails on both its leading dot and its slash.
    const bool plainName =
        !m.fileName.isEmpty() && m.fileName.size() <= 200 && !m.fileName.startsWith(u'.') &&
        std::none_of(m.fileName.cbegin(), m.fileName.cend(),
                     [](QChar c) { return c == u'/' || c == u'\\' || c.category() == QChar::Other_Control; });
    if (!version.match(m.version).hasMatch() || !plainName || size < 1 || size > double(maxSize) ||
        size != std::floor(size) || !digest.match(QString::fromLatin1(m.sha256)).hasMatch())
        return std::nullopt;
    m.size = qint64(size);
    return m;
}

std::optional<UpdateFeedEntry> UpdateFeedEntry::fromJson(const QJsonObject &json)
{
    UpdateFeedEntry e;
    // Kept as the exact text, since the signature covers these bytes; JSON parsed and written out
    // again could differ and no longer verify.
    e.manifestText = json.value(u"manifest"_s).toString().toUtf8();
    // Strict mode leaves a malformed address invalid instead of repairing it.
    e.url = QUrl(json.value(u"url"_s).toString().trimmed(), QUrl::StrictMode);
    e.signature = json.value(u"signature"_s).toString().trimmed();
    e.notes = json.value(u"notes"_s).toString().trimmed();
    if (e.manifestText.isEmpty() || e.signature.isEmpty() || !isHttpsOrLoopback(e.url))
        return std::nullopt;
    return e;
}

HostUpdater::HostUpdater(QUrl feedUrl, QByteArray publicKey, QString runningVersion, QObject *parent)
    : QObject(parent), _feedUrl(std::move(feedUrl)), _publicKey(std::move(publicKey)),
      _runningVersion(std::move(runningVersion)), _log(QentLogger::load(u"HostUpdater"_s)),
      _dialogQml(kDialogQml)
{
    _client.setTimeouts(20000, 20000, 120000);
    _network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    _downloadDir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

HostUpdater::~HostUpdater()
{
    if (_reply) {
        // Disconnected first, because abort emits finished at once and would run finishDownload
        // during destruction.
        _reply->disconnect(this);
        _reply->abort();
    }
    // The window goes before the engine that created it, and both go before the fields its
    // bindings read.
    _dialog.reset();
    _dialogEngine.reset();
}

void HostUpdater::setState(const QString &state, const QString &title, const QString &message)
{
    // All three fields change before the one signal, so a binding never sees a new state beside an
    // old message.
    _state = state;
    _title = title;
    _message = message;
    emit changed();
}

void HostUpdater::fail(const QString &logLine, const QString &title, const QString &message)
{
    _log.warning(logLine);
    setState(u"failed"_s, title, message);
}

// True means that a check was taken up, even if it has already failed in the window; false means
// that the updater was not idle or had no window.
bool HostUpdater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return false;
    _offer.reset();
    // Dismissing the window leaves the last manifest in place, so it has to be cleared here.
    _manifest.reset();
    setState(u"checking"_s, u"Checking for updates…"_s, u"Osvara is looking for a newer version."_s);
    // Without its window no check is under way, and nothing but that window would end it.
    if (!showDialog()) {
        setState(u"idle"_s, {}, {});
        return false;
    }
    const QString unreadable = u"The update information could not be read. Try again later."_s;
    if (!isHttpsOrLoopback(_feedUrl)) {
        fail(u"Update feed not read: its address is neither https nor on this computer"_s,
             u"Update check failed"_s, unreadable);
        // Still true: the window is open and shows the failure, and the user closes it from there.
        return true;
    }
    HttpRequest request;
    request.path = _feedUrl.toString();
    request.maxResponseBytes = 256 * 1024;
    _client.fetch(request).onFinished(this, [this, unreadable](const HttpResult &result) {
        if (!result || !result.value().data.isObject())
            return fail(u"Update feed not read: "_s +
                            (result ? u"not a JSON object"_s : result.error().message),
                        u"Update check failed"_s, unreadable);
        const auto entry = UpdateFeedEntry::fromJson(result.value().data.toObject());
        if (!entry)
            return fail(u"Update feed not usable: a field is missing or the package address is not secure"_s,
                        u"Update check failed"_s, unreadable);
        offer(*entry);
    });
    return true;
}

// Ends a check in one of three states: failed, upToDate or available. The package address lies
// outside the signed text, which is why the download is held to the manifest's size and digest.
void HostUpdater::offer(const UpdateFeedEntry &entry)
{
    // Everything offered comes from the signed manifest; the notes are shown as plain text only.
    if (!UpdateSignature::verify(_publicKey, entry.manifestText, entry.signature))
        return fail(u"Update feed discarded: its manifest's signature does not verify"_s,
                    u"Update check failed"_s, u"The update information could not be verified."_s);
    const auto manifest = UpdateManifest::fromJson(entry.manifestText);
    if (!manifest)
        return fail(u"Update feed discarded: its signed manifest is incomplete"_s, u"Update check failed"_s,
                    u"The update information could not be read. Try again later."_s);
    if (!shouldUpdate(_runningVersion, manifest->version)) {
        setState(u"upToDate"_s, u"You're up to date!"_s,
                 u"Osvara %1 is the newest version available."_s.arg(_runningVersion));
        return;
    }
    _offer = entry;
    _manifest = manifest;
    // The three-argument form of arg fills the places in one pass, so a "%1" inside the notes
    // stays as written. Trimming drops the space left when there are no notes.
    setState(u"available"_s, u"A new version of Osvara is available!"_s,
             u"Osvara %1 is available; you have %2. %3"_s.arg(manifest->version, _runningVersion, entry.notes)
                 .trimmed());
}

void HostUpdater::download()
{
    // A second tap finds the state already at downloading and does nothing. The test also
    // guarantees the offer and manifest that the lines below dereference.
    if (_state != u"available"_s || !_offer || !_manifest)
        return;
    setState(u"downloading"_s, u"Downloading update…"_s,
             u"Osvara %1 is being downloaded."_s.arg(_manifest->version));
    const QString notDownloaded = u"The update could not be downloaded. Try again later."_s;
    if (!QDir().mkpath(_downloadDir))
        return fail(u"Update not downloaded: no download folder"_s, u"Update failed"_s, notDownloaded);
    // The part file sits in the download folder itself, so the final rename stays within one
    // folder and needs no copy. Manifest names cannot start with a dot, so none can equal a part
    // file's name.
    _part = std::make_unique<QTemporaryFile>(QDir(_downloadDir).filePath(u".osvara-update-XXXXXX.part"_s));
    if (!_part->open())
        return fail(u"Update not downloaded: no part file in the download folder"_s, u"Update failed"_s,
                    notDownloaded);
    // The digest, count and failure reason belong to one download; leftovers from an earlier one
    // would spoil the final comparison.
    _digest.reset();
    _received = 0;
    _downloadFailure.clear();
    QNetworkRequest request(_offer->url);
    // Under this policy Qt holds each redirect until redirectAllowed is emitted, which the handler
    // below does only for an acceptable target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(120000);
    _reply = _network.get(request);
    QNetworkReply *reply = _reply;
    // Qt reads ahead no further than this, so the package never gathers in memory.
    reply->setReadBufferSize(1 << 20);
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &target) {
        // The target may be relative, so it is resolved against the current address before it is
        // judged.
        if (isHttpsOrLoopback(reply->url().resolved(target))) {
            emit reply->redirectAllowed();
            return;
        }
        // Both fields are set before the abort, because abort emits finished at once and
        // finishDownload chooses its message from them.
        _downloadFailure = u"a redirect to an address that is not secure"_s;
        _downloadUnverified = false;
        reply->abort();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a 200 reply carries the package; the length of a redirect or error page says
        // nothing about it. A reply that declares no length passes here and is held to the signed
        // size by the byte count.
        if (status == 200 && declared.isValid() && declared.toLongLong() != _manifest->size) {
            _downloadFailure = u"a declared length other than the signed size"_s;
            _downloadUnverified = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] { receive(); });
    connect(reply, &QNetworkReply::finished, this, [this] { finishDownload(); });
}

void HostUpdater::receive()
{
    // Once a reason to stop is recorded, bytes that still arrive are ignored.
    if (!_reply || !_downloadFailure.isEmpty())
        return;
    if (_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        // The body of a redirect or error page is read and dropped; left alone, it could fill the
        // limited read buffer and stall the reply.
        _reply->readAll();
        return;
    }
    // The package goes to disk as it arrives, and never beyond the signed size.
    const QByteArray chunk = _reply->readAll();
    // Counted before writing: with a signed size of 100 and 90 bytes stored, a chunk of 20 makes
    // 110 and stops the download, with none of that chunk on disk.
    _received += chunk.size();
    if (_received > _manifest->size) {
        _downloadFailure = u"more bytes than the signed size"_s;
        _downloadUnverified = true;
        // The abort runs finishDownload before it returns, and that removes the part file, so only
        // the return may follow.
        _reply->abort();
        return;
    }
    // A failed write gives -1 and a partial one a smaller count; both end the download as not
    // downloaded rather than unverified.
    if (_part->write(chunk) != chunk.size()) {
        _downloadFailure = u"the part file could not be written"_s;
        _downloadUnverified = false;
        _reply->abort();
        return;
    }
    // Hashed in the order written, so the file need not be read again at the end.
    _digest.addData(chunk);
}

void HostUpdater::finishDownload()
{
    QNetworkReply *reply = _reply;
    _reply = nullptr;
    if (!reply)
        return;
    // This runs inside the reply's own finished signal, so deleting it directly would destroy the
    // sender in the middle of its call.
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError)
        receive();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString notDownloaded = u"The update could not be downloaded. Try again later."_s;
    const QString unverified = u"The downloaded update could not be verified and was discarded."_s;
    auto discard = [this](const QString &why, const QString &message) {
        _part.reset(); // removes the part file
        fail(u"Update package discarded: "_s + why, u"Update failed"_s, message);
    };
    // Tested before the reply's own error, because an abort leaves only a general "canceled" error
    // there and would hide the real reason.
    if (!_downloadFailure.isEmpty())
        return discard(_downloadFailure, _downloadUnverified ? unverified : notDownloaded);
    // Status is tested as well as the error: a 204, for example, is no error to Qt yet brings no
    // package.
    if (reply->error() != QNetworkReply::NoError || status != 200)
        return discard(reply->errorString(), notDownloaded);
    // Only the signed bytes are kept: exactly the signed size with the signed digest.
    if (_received != _manifest->size || _digest.result().toHex() != _manifest->sha256)
        return discard(u"its size or digest is not the signed one"_s, unverified);
    const auto saved = keepPackage();
    if (!saved)
        return discard(u"it could not be saved"_s, u"The update could not be saved."_s);
    _savedPackage = *saved;
    setState(u"ready"_s, u"Update downloaded"_s,
             u"The verified update was saved to %1. Quit Osvara and install it to finish."_s.arg(*saved));
}

// On success the file is no longer temporary and the caller gets its path. On failure the part
// file stays held, and the caller's discard step removes it.
std::optional<QString> HostUpdater::keepPackage()
{
    // Earlier writes may have reached only QFile's buffer, so a full disk can first show here.
    if (!_part->flush())
        return std::nullopt;
    _part->close();
    // Temporary files are created for their owner alone; this lets other accounts read the saved
    // package as well.
    QFile::setPermissions(_part->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString name = _manifest->fileName;
    // Splits at the last dot so the number goes before the extension: "osvara-1.2.0.deb" becomes
    // "osvara-1.2.0 (2).deb". A name without a dot gets the number at its end.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QDir dir(_downloadDir);
    // QFile::rename never replaces a file: a taken name moves on to the next one.
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate =
            dir.filePath(n == 1 ? name : base + u" ("_s + QString::number(n) + u')' + extension);
        if (QFileInfo::exists(candidate))
            continue;
        // The rename decides, not the test above: if the name is taken in between, it fails and
        // the loop tries the next number.
        if (_part->rename(candidate)) {
            // Must come before the reset, since the temporary file's destructor would otherwise
            // delete the saved package.
            _part->setAutoRemove(false);
            _part.reset();
            return candidate;
        }
    }
    return std::nullopt;
}

// Called from the window's closing handler, where false keeps the window open. After a close the
// updater is idle and can check again.
bool HostUpdater::dismiss()
{
    if (_state == u"checking"_s || _state == u"downloading"_s)
        return false; // the window stays until the step ends
    _offer.reset();
    setState(u"idle"_s, {}, {});
    // The window is still running its closing handler, so it is deleted later. Releasing it now
    // empties the field, which lets the next check create a new window.
    if (_dialog)
        _dialog.release()->deleteLater();
    return true;
}

// Also true when windows are switched off or one is already open; only a failed creation gives
// false, and the check then returns to idle.
bool HostUpdater::showDialog()
{
    if (!_showsDialog || _dialog)
        return true;
    // The engine is made at the first need and kept for later checks; only the window is made
    // anew.
    if (!_dialogEngine)
        _dialogEngine = std::make_unique<QQmlEngine>();
    // Set before the window is created, because its bindings name "updater" as soon as they are
    // evaluated.
    _dialogEngine->rootContext()->setContextProperty(u"updater"_s, this);
    QQmlComponent component(_dialogEngine.get());
    // The QML text comes from the field; the address serves as its base for relative paths and its
    // name in error messages.
    component.setData(_dialogQml, QUrl(u"qrc:/host/UpdateDialog.qml"_s));
    // The caller owns the created object, and null means that the QML had errors, which the
    // component then describes.
    _dialog.reset(component.create());
    if (_dialog)
        return true;
    _log.warning(u"Update check not started: its dialog could not be made: "_s + component.errorString());
    return false;
}

} // namespace osvara::host
