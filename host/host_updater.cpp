#include "host/host_updater.h"

#include "core/update/app_update_policy.h"
#include "host/update_signature.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSaveFile>
#include <QStandardPaths>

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
        Text { text: updater.title; color: "white"; font.pixelSize: 16; font.weight: Font.DemiBold; width: parent.width; wrapMode: Text.Wrap }
        Text { text: updater.message; color: "#FFC9CBD2"; font.pixelSize: 13; width: parent.width; wrapMode: Text.Wrap }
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

std::optional<UpdateFeedEntry> UpdateFeedEntry::fromJson(const QJsonObject &json)
{
    UpdateFeedEntry e;
    e.version = json.value(u"version"_s).toString().trimmed();
    e.url = QUrl(json.value(u"url"_s).toString().trimmed(), QUrl::StrictMode);
    e.signature = json.value(u"signature"_s).toString().trimmed();
    e.notes = json.value(u"notes"_s).toString().trimmed();
    const QString scheme = e.url.scheme().toLower();
    if (e.version.isEmpty() || e.signature.isEmpty() || !e.url.isValid() || e.url.host().isEmpty() ||
        (scheme != u"https"_s && scheme != u"http"_s))
        return std::nullopt;
    return e;
}

HostUpdater::HostUpdater(QUrl feedUrl, QByteArray publicKey, QString runningVersion, QObject *parent)
    : QObject(parent), _feedUrl(std::move(feedUrl)), _publicKey(std::move(publicKey)),
      _runningVersion(std::move(runningVersion)), _log(QentLogger::load(u"HostUpdater"_s))
{
    _client.setTimeouts(20000, 20000, 120000);
    _downloadDir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

HostUpdater::~HostUpdater()
{
    _dialog.reset();
    _dialogEngine.reset();
}

void HostUpdater::setState(const QString &state, const QString &title, const QString &message)
{
    _state = state;
    _title = title;
    _message = message;
    emit changed();
}

bool HostUpdater::checkForUpdates()
{
    if (!canCheckForUpdates())
        return false;
    _offer.reset();
    setState(u"checking"_s, u"Checking for updates…"_s, u"Osvara is looking for a newer version."_s);
    showDialog();
    _client.get(_feedUrl.toString()).onFinished(this, [this](const HttpResult &result) {
        if (!result || !result.value().data.isObject()) {
            _log.warning(u"Update feed not read: "_s +
                         (result ? u"not a JSON object"_s : result.error().message));
            setState(u"failed"_s, u"Update check failed"_s,
                     u"The update information could not be read. Try again later."_s);
            return;
        }
        const auto entry = UpdateFeedEntry::fromJson(result.value().data.toObject());
        if (!entry) {
            _log.warning(
                u"Update feed not usable: a field is missing or the package address is not a web address"_s);
            setState(u"failed"_s, u"Update check failed"_s,
                     u"The update information could not be read. Try again later."_s);
            return;
        }
        if (!shouldUpdate(_runningVersion, entry->version)) {
            setState(u"upToDate"_s, u"You're up to date!"_s,
                     u"Osvara %1 is the newest version available."_s.arg(_runningVersion));
            return;
        }
        _offer = entry;
        setState(
            u"available"_s, u"A new version of Osvara is available!"_s,
            u"Osvara %1 is available; you have %2. %3"_s.arg(entry->version, _runningVersion, entry->notes)
                .trimmed());
    });
    return true;
}

void HostUpdater::download()
{
    if (_state != u"available"_s || !_offer)
        return;
    setState(u"downloading"_s, u"Downloading update…"_s,
             u"Osvara %1 is being downloaded."_s.arg(_offer->version));
    _client.get(_offer->url.toString()).onFinished(this, [this](const HttpResult &result) {
        if (!result) {
            _log.warning(u"Update package not downloaded: "_s + result.error().message);
            setState(u"failed"_s, u"Update failed"_s,
                     u"The update could not be downloaded. Try again later."_s);
            return;
        }
        finishDownload(result.value().body);
    });
}

void HostUpdater::finishDownload(const QByteArray &package)
{
    // Only a package whose signature verifies is kept; nothing downloaded is run.
    if (!UpdateSignature::verify(_publicKey, package, _offer->signature)) {
        _log.warning(u"Update package discarded: its signature does not verify"_s);
        setState(u"failed"_s, u"Update failed"_s,
                 u"The downloaded update could not be verified and was discarded."_s);
        return;
    }
    QString fileName = QFileInfo(_offer->url.path()).fileName();
    if (fileName.isEmpty() || fileName.startsWith(u'.'))
        fileName = u"osvara-%1.pkg"_s.arg(_offer->version);
    QDir().mkpath(_downloadDir);
    const QString path = QDir(_downloadDir).filePath(fileName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(package) != package.size() || !file.commit()) {
        setState(u"failed"_s, u"Update failed"_s, u"The update could not be saved."_s);
        return;
    }
    _savedPackage = path;
    setState(u"ready"_s, u"Update downloaded"_s,
             u"The verified update was saved to %1. Quit Osvara and install it to finish."_s.arg(path));
}

bool HostUpdater::dismiss()
{
    if (_state == u"checking"_s || _state == u"downloading"_s)
        return false; // the window stays until the step ends
    _offer.reset();
    setState(u"idle"_s, {}, {});
    if (_dialog)
        _dialog.release()->deleteLater();
    return true;
}

void HostUpdater::showDialog()
{
    if (!_showsDialog || _dialog)
        return;
    if (!_dialogEngine)
        _dialogEngine = std::make_unique<QQmlEngine>();
    _dialogEngine->rootContext()->setContextProperty(u"updater"_s, this);
    QQmlComponent component(_dialogEngine.get());
    component.setData(kDialogQml, QUrl(u"qrc:/host/UpdateDialog.qml"_s));
    _dialog.reset(component.create());
    if (!_dialog)
        _log.warning(u"Update dialog not shown: "_s + component.errorString());
}

} // namespace osvara::host
