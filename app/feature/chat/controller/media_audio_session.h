#pragma once
// MediaAudioSession: the platform audio session that playback configures and activates, and whose
// interruption, becoming-noisy and device-change notifications pause the player that holds it.
#include "core/async/future.h"
#include "feature/chat/controller/media_playback_kind.h"

#include <QObject>

namespace osvara::chat {

class MediaAudioSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Both complete with false when the platform refused.
    virtual core::Future<bool> configure(MediaPlaybackKind kind) = 0;
    virtual core::Future<bool> setActive(bool active) = 0;

signals:
    void interruption(bool begins);
    void becomingNoisy();
    // An audio output appeared or went away; removed tells which.
    void devicesChanged(bool removed);
};

} // namespace osvara::chat
