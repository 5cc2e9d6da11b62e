/*
 * Supplies the update overlay's texts and carries out its two buttons. "Update Now" first asks the
 * host's updater over a platform channel and falls back to the store address, with an error toast
 * if that cannot be opened either. "Later" is a handshake with the view: later() requests the exit
 * animation, exitFinished() confirms it, and dismissed() follows only then. Both steps are closed
 * to a forced update.
 */
#include "core/update/update_overlay_actions.h"

#include "core/toast/qent_toast.h"
#include "core/update/update_keys.h"

#include <QDesktopServices>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::core {

UpdateOverlayActions::UpdateOverlayActions(UpdateOverlayRequest request, PlatformChannels &channels,
                                           UrlOpener opener, QObject *parent)
    : QObject(parent), _request(std::move(request)), _channels(channels), _opener(std::move(opener))
{
    if (!_opener)
        _opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QString UpdateOverlayActions::title() const
{
    const QString t = _request.title.trimmed();
    return t.isEmpty() ? u"Update available"_s : t;
}

QString UpdateOverlayActions::versionLine() const
{
    const QString v = _request.latestVersion.trimmed();
    return v.isEmpty() ? QString() : u"Version "_s + v;
}

QString UpdateOverlayActions::message() const
{
    const QString m = _request.message.trimmed();
    return m.isEmpty() ? u"A newer version of the app is available."_s : m;
}

std::optional<QUrl> UpdateOverlayActions::openableStoreUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // StrictMode rejects malformed text, and the host check rejects relative text such as
    // "store/app" as well as schemes without a host, such as mailto.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http"_s && scheme != u"https"_s)
        return std::nullopt;
    return url;
}

void UpdateOverlayActions::updateNow()
{
    // The future is dropped on purpose-free grounds: the outcome reaches the user through the
    // updater's windows or a toast.
    openStore();
}

Future<Done> UpdateOverlayActions::openStore()
{
    QPointer<UpdateOverlayActions> self(this);
    return _channels.invokeMethod(kUpdatesChannel, update_keys::checkForUpdatesMethod)
        .then(this, [self](const MethodResult &result) {
            // True: the host's updater has started its own check and shows its own windows.
            if (result.kind == MethodResult::Kind::success && result.value.toBool())
                return;
            if (self)
                self->openStoreAddress();
        });
}

void UpdateOverlayActions::openStoreAddress()
{
    const QString address = _request.storeUrl.value_or(QString()).trimmed();
    if (address.isEmpty()) {
        QentToast::showError(u"The update link is not configured yet."_s, u"Update unavailable"_s);
        return;
    }
    // An address that is not a web address is never handed to the platform.
    const std::optional<QUrl> url = openableStoreUrl(address);
    // The order matters: a missing url short-circuits before it is dereferenced. A refusal by the
    // opener shows the same toast.
    if (!url || !_opener(*url))
        QentToast::showError(u"We could not open the update link."_s, u"Update unavailable"_s);
}

void UpdateOverlayActions::later()
{
    if (_request.forced || _closing || _dismissed)
        return;
    // Set before the signals, so a view that calls exitFinished() straight from closeRequested()
    // is accepted.
    _closing = true;
    emit closingChanged();
    emit closeRequested();
}

void UpdateOverlayActions::exitFinished()
{
    // Requires a preceding later(), and _dismissed blocks repeats, so dismissed() is emitted at
    // most once.
    if (_request.forced || _dismissed || !_closing)
        return;
    _dismissed = true;
    emit dismissed();
}

} // namespace osvara::core
