#pragma once
// MediaPlaybackCoordinator: the one owner of attachment playback. A player claims before it
// starts, which pauses the former owner and readies the audio session; it releases when it goes
// away. Interruptions and a noisy output pause the current owner. UI thread only.
#include "core/async/future.h"
#include "feature/chat/controller/media_audio_session.h"
#include "feature/chat/controller/media_playback_kind.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace osvara::chat {

class MediaPlaybackCoordinator : public QObject {
    Q_OBJECT
public:
    // A player's pause; completes with false when it failed.
    using Pause = std::function<core::Future<bool>()>;
    using SessionProvider = std::function<MediaAudioSession *()>;

    explicit MediaPlaybackCoordinator(SessionProvider provider, QObject *parent = nullptr);

    // The shared instance over the desktop's audio session, created on first use.
    static MediaPlaybackCoordinator &instance();

    // True when the caller may start playing; a later claim that took over makes it false.
    core::Future<bool> claim(const void *owner, Pause pause, MediaPlaybackKind kind);
    void release(const void *owner);

    const void *owner() const { return _owner; }

private:
    void listen();
    void pauseCurrent();
    void failClaim(const void *owner, core::Promise<bool> result);

    SessionProvider _provider;
    const void *_owner = nullptr;
    Pause _pause;
    QPointer<MediaAudioSession> _session;
    bool _listening = false;
};

} // namespace osvara::chat
