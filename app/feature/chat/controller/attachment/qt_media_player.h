#pragma once
// QtMediaPlayer: a QMediaPlayer behind the player port. Audio goes to the default output (which
// discards it on a machine without a sound card), muted when not wanted; a video shows through
// the QML VideoOutput given to it.
#include "feature/chat/controller/attachment/media_player_port.h"

#include <QList>

class QAudioOutput;
class QMediaPlayer;

namespace osvara::chat {

class QtMediaPlayer final : public MediaPlayerPort {
    Q_OBJECT
public:
    // withAudioOutput false: a muted output, as tests and still-frame grabbers use.
    explicit QtMediaPlayer(bool withAudioOutput = true, QObject *parent = nullptr);
    ~QtMediaPlayer() override;

    core::Future<bool> setSource(const QUrl &source) override;
    core::Future<bool> play() override;
    void pause() override;
    core::Future<bool> seek(qint64 positionMs) override;
    bool setRate(double rate) override;
    void setVolume(double volume) override;
    void setVideoOutput(QObject *output) override;

    qint64 position() const override;
    qint64 duration() const override;
    bool isPlaying() const override;
    bool isBuffering() const override;
    bool isCompleted() const override;
    double volume() const override;
    QString errorText() const override;

private:
    void settleLoads(bool ok);
    void settlePlays(bool ok);

    QMediaPlayer *_player = nullptr;
    QAudioOutput *_output = nullptr;
    double _volume = 1.0;
    QList<core::Promise<bool>> _loads;
    QList<core::Promise<bool>> _plays;
};

} // namespace osvara::chat
