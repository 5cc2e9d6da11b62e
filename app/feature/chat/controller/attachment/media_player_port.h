#pragma once
// MediaPlayerPort: the platform player behind an audio card or a video player. Sources are set
// as a network address or a local file; outcomes arrive as completed futures and as change
// signals. QtMediaPlayer is the real one; tests drive a fake.
#include "core/async/future.h"

#include <QObject>
#include <QUrl>

namespace osvara::chat {

class MediaPlayerPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True once the player holds the source and knows it can play it.
    virtual core::Future<bool> setSource(const QUrl &source) = 0;
    // Completes with false when playback fails to start.
    virtual core::Future<bool> play() = 0;
    virtual void pause() = 0;
    // Completes once the position is applied; false when the player refused it.
    virtual core::Future<bool> seek(qint64 positionMs) = 0;
    virtual bool setRate(double rate) = 0;
    virtual void setVolume(double volume) = 0;
    // The QML VideoOutput (or sink) that shows the picture; none for audio.
    virtual void setVideoOutput(QObject *output) = 0;

    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0; // 0 when unknown
    virtual bool isPlaying() const = 0;
    virtual bool isBuffering() const = 0;
    virtual bool isCompleted() const = 0;
    virtual double volume() const = 0;
    virtual QString errorText() const = 0; // empty without an error

signals:
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    // Playing, buffering, completed, volume or the error changed.
    void stateChanged();
};

} // namespace osvara::chat
