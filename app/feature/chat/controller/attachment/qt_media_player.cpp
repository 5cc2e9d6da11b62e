/*
 * Adapts QMediaPlayer's signals to futures. setSource and play each queue a promise, and the
 * status, playback and error signals settle the whole queue at once; both calls also check the
 * state directly afterwards, for when no signal follows. Errors settle both queues with false, and
 * so does destruction, so callers are not left waiting.
 */
#include "feature/chat/controller/attachment/qt_media_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace osvara::chat {

QtMediaPlayer::QtMediaPlayer(bool withAudioOutput, QObject *parent)
    : MediaPlayerPort(parent), _player(new QMediaPlayer(this))
{
    // A decoded audio stream needs somewhere to go, or the pipeline stops; a muted output takes it.
    _output = new QAudioOutput(this);
    // Muting is separate from the volume, so volume() still reports 1 on a muted player.
    _output->setMuted(!withAudioOutput);
    _player->setAudioOutput(_output);
    connect(_player, &QMediaPlayer::positionChanged, this, &MediaPlayerPort::positionChanged);
    connect(_player, &QMediaPlayer::durationChanged, this, &MediaPlayerPort::durationChanged);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, [this] {
        if (_player->playbackState() == QMediaPlayer::PlayingState)
            settlePlays(true);
        emit stateChanged();
    });
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // Either status means the source can be played; a player may pass from one to the other,
        // and the second finds the queue empty.
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            settleLoads(true);
        else if (status == QMediaPlayer::InvalidMedia)
            settleLoads(false);
        emit stateChanged();
    });
    // An error can strike while loading or while starting, so both queues are settled before
    // listeners are told.
    connect(_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &) {
        settleLoads(false);
        settlePlays(false);
        emit stateChanged();
    });
}

QtMediaPlayer::~QtMediaPlayer()
{
    settleLoads(false);
    settlePlays(false);
}

void QtMediaPlayer::settleLoads(bool ok)
{
    // The queue is emptied before anything is resolved. A callback may call setSource again and
    // append a new promise, which must neither disturb this loop nor receive the old outcome.
    const auto loads = std::exchange(_loads, {});
    for (const auto &p : loads)
        p.resolve(ok);
}

void QtMediaPlayer::settlePlays(bool ok)
{
    const auto plays = std::exchange(_plays, {});
    for (const auto &p : plays)
        p.resolve(ok);
}

core::Future<bool> QtMediaPlayer::setSource(const QUrl &source)
{
    // A new source supersedes loads still pending, which end with false.
    settleLoads(false);
    core::Promise<bool> loaded;
    // Queued before the player is touched, since its signals may arrive during the call. The list
    // holds a copy that completes the same future returned below.
    _loads.append(loaded);
    _player->setSource(source);
    // Covers a status that is already settled and so may bring no signal. An empty source has
    // nothing to load and counts as a failure.
    if (_player->mediaStatus() == QMediaPlayer::LoadedMedia)
        settleLoads(true);
    else if (_player->error() != QMediaPlayer::NoError || source.isEmpty())
        settleLoads(false);
    return loaded.future();
}

core::Future<bool> QtMediaPlayer::play()
{
    if (_player->error() != QMediaPlayer::NoError)
        return core::Future<bool>::ready(false);
    core::Promise<bool> started;
    _plays.append(started);
    _player->play();
    // A player that is already playing does not change state, so the signal would not come and the
    // promise would stay open.
    if (_player->playbackState() == QMediaPlayer::PlayingState)
        settlePlays(true);
    return started.future();
}

void QtMediaPlayer::pause()
{
    _player->pause();
}

core::Future<bool> QtMediaPlayer::seek(qint64 positionMs)
{
    if (_player->error() != QMediaPlayer::NoError)
        return core::Future<bool>::ready(false);
    _player->setPosition(positionMs);
    return core::Future<bool>::ready(true);
}

bool QtMediaPlayer::setRate(double rate)
{
    _player->setPlaybackRate(rate);
    return _player->error() == QMediaPlayer::NoError;
}

void QtMediaPlayer::setVolume(double volume)
{
    // Kept here as a double, so volume() returns exactly what was set and not its float rounding.
    // No signal of the output is connected, hence the manual stateChanged.
    _volume = volume;
    _output->setVolume(float(volume));
    emit stateChanged();
}

void QtMediaPlayer::setVideoOutput(QObject *output)
{
    _player->setVideoOutput(output);
}

qint64 QtMediaPlayer::position() const
{
    return _player->position();
}

qint64 QtMediaPlayer::duration() const
{
    // A negative duration is reported as 0, the port's value for unknown.
    return std::max<qint64>(0, _player->duration());
}

bool QtMediaPlayer::isPlaying() const
{
    return _player->playbackState() == QMediaPlayer::PlayingState;
}

bool QtMediaPlayer::isBuffering() const
{
    // Loading and stalling count as buffering as well, so one flag covers every wait for data.
    return _player->mediaStatus() == QMediaPlayer::BufferingMedia ||
           _player->mediaStatus() == QMediaPlayer::LoadingMedia ||
           _player->mediaStatus() == QMediaPlayer::StalledMedia;
}

bool QtMediaPlayer::isCompleted() const
{
    return _player->mediaStatus() == QMediaPlayer::EndOfMedia;
}

double QtMediaPlayer::volume() const
{
    return _volume;
}

QString QtMediaPlayer::errorText() const
{
    return _player->error() == QMediaPlayer::NoError ? QString() : _player->errorString();
}

} // namespace osvara::chat
