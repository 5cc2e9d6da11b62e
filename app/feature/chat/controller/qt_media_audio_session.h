#pragma once
// QtMediaAudioSession: the desktop's audio session over QtMultimedia. Linux has no session to
// configure, so configure and activation always succeed; the output device in use going away
// (headphones unplugged) is reported as becoming noisy.
#include "feature/chat/controller/media_audio_session.h"

#include <QByteArray>

class QMediaDevices;

namespace osvara::chat {

class QtMediaAudioSession final : public MediaAudioSession {
    Q_OBJECT
public:
    explicit QtMediaAudioSession(QObject *parent = nullptr);

    core::Future<bool> configure(MediaPlaybackKind kind) override;
    core::Future<bool> setActive(bool active) override;

private:
    void outputsChanged();

    QMediaDevices *_devices = nullptr;
    QByteArray _outputInUse;
    qsizetype _outputCount = 0;
    bool _active = false;
};

} // namespace osvara::chat
