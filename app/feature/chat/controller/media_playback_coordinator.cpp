/*
 * Passes the right to play from one player to the next, each known by an opaque pointer that is
 * compared but never dereferenced. A claim records the new owner at once, then works in steps:
 * pause the former owner, get the session, configure it, activate it. A step that fails ends in
 * failClaim. Another claim may take over between steps, so the final answer checks the owner
 * again.
 */
#include "feature/chat/controller/media_playback_coordinator.h"

#include "feature/chat/controller/qt_media_audio_session.h"

#include <QCoreApplication>

namespace osvara::chat {

QString toString(MediaPlaybackKind kind)
{
    return kind == MediaPlaybackKind::audio ? QStringLiteral("MediaPlaybackKind.audio")
                                            : QStringLiteral("MediaPlaybackKind.video");
}

MediaPlaybackCoordinator::MediaPlaybackCoordinator(SessionProvider provider, QObject *parent)
    : QObject(parent), _provider(std::move(provider))
{}

MediaPlaybackCoordinator &MediaPlaybackCoordinator::instance()
{
    static auto *coordinator = new MediaPlaybackCoordinator(
        [] {
            static auto *session = new QtMediaAudioSession(QCoreApplication::instance());
            return static_cast<MediaAudioSession *>(session);
        },
        QCoreApplication::instance());
    return *coordinator;
}

// A claim overtaken by another owner fails without releasing, since the session then serves the
// newer claim.
void MediaPlaybackCoordinator::failClaim(const void *owner, core::Promise<bool> result)
{
    if (_owner == owner)
        release(owner);
    result.resolve(false);
}

core::Future<bool> MediaPlaybackCoordinator::claim(const void *owner, Pause pause, MediaPlaybackKind kind)
{
    // An owner that claims again is not paused by its own claim; without a former owner the
    // function is empty too.
    Pause previous = _owner == owner ? Pause() : _pause;
    _owner = owner;
    _pause = std::move(pause);
    core::Promise<bool> result;
    QPointer<MediaPlaybackCoordinator> self(this);
    auto afterPause = [self, owner, kind, result](bool paused) {
        if (!self)
            return result.resolve(false);
        if (!paused)
            return self->failClaim(owner, result);
        if (!self->_session)
            self->_session = self->_provider ? self->_provider() : nullptr;
        if (!self->_session)
            return self->failClaim(owner, result);
        self->listen();
        self->_session->configure(kind).onFinished(self, [self, owner, result](const bool &configured) {
            if (!configured || !self->_session)
                return self->failClaim(owner, result);
            self->_session->setActive(true).onFinished(self, [self, owner, result](const bool &active) {
                if (!active)
                    return self->failClaim(owner, result);
                // Player A waits for activation while B claims: _owner is now B, so A gets false
                // here.
                result.resolve(self->_owner == owner);
            });
        });
    };
    if (previous)
        previous().onFinished(this, afterPause);
    else
        afterPause(true);
    return result.future();
}

void MediaPlaybackCoordinator::release(const void *owner)
{
    // A player overtaken earlier may still release when it goes away; that must not deactivate the
    // session under the current owner.
    if (owner == nullptr || owner != _owner)
        return;
    _owner = nullptr;
    _pause = {};
    if (_session)
        _session->setActive(false);
}

void MediaPlaybackCoordinator::listen()
{
    // Successive claims come through here, so the flag keeps one set of connections; a second set
    // would call the owner's pause twice per notification.
    if (_listening || !_session)
        return;
    _listening = true;
    connect(_session, &MediaAudioSession::interruption, this, [this](bool) { pauseCurrent(); });
    connect(_session, &MediaAudioSession::becomingNoisy, this, [this] { pauseCurrent(); });
    // Device changes: the output in use going away arrives as becomingNoisy; other changes do not pause.
}

void MediaPlaybackCoordinator::pauseCurrent()
{
    if (!_owner || !_pause)
        return;
    _pause(); // its outcome is ignored; the owner stays the owner
}

} // namespace osvara::chat
