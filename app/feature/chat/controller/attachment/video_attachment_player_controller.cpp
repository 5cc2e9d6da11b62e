/*
 * Runs one video from entry to playback and decides when its controls show. The first valid entry
 * starts load, which fetches an address, makes a player, sets its source and then claims playback
 * through the coordinator before starting. Each load takes a new generation number, and callbacks
 * compare it, or the player pointer, to drop outcomes that belong to an earlier load. Player
 * signals lead to playerChanged, which may reload once after an error. User actions end in
 * revealControls, which restarts the hide timer.
 */
#include "feature/chat/controller/attachment/video_attachment_player_controller.h"

#include "feature/chat/controller/attachment/attachment_services.h"
#include "feature/chat/controller/attachment/media_access.h"
#include "feature/chat/controller/attachment/media_player_port.h"
#include "feature/chat/controller/media_playback_coordinator.h"
#include "feature/chat/model/attachment_locator.h"

#include <QGuiApplication>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

VideoAttachmentPlayerController::VideoAttachmentPlayerController(QObject *parent) : QObject(parent)
{
    // Without a GUI application the cast gives null and playback simply does not follow the
    // application state.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &VideoAttachmentPlayerController::applicationStateChanged);
}

VideoAttachmentPlayerController::VideoAttachmentPlayerController(
    std::shared_ptr<const AttachmentViewServices> services, QObject *parent)
    : VideoAttachmentPlayerController(parent)
{
    _services = std::move(services);
}

const AttachmentViewServices &VideoAttachmentPlayerController::services() const
{
    // The fallback lets callers use the result without a null check, but its single members can
    // still be empty and are tested where used.
    return _services ? *_services : AttachmentViewServices::none();
}

void VideoAttachmentPlayerController::classBegin()
{
    // Holds back loading while QML assigns properties, because the services are looked up only in
    // componentComplete.
    _completing = true;
}

void VideoAttachmentPlayerController::componentComplete()
{
    // Services given to the constructor take precedence over the ones found through the QML tree.
    if (!_services)
        _services = AttachmentServices::servicesFor(this);
    _completing = false;
    if (_entry.isValid() && !_started) {
        _started = true;
        load(false);
    }
}

VideoAttachmentPlayerController::~VideoAttachmentPlayerController()
{
    *_alive = false;
    // Outdates pending callbacks before the player is dropped. The timer and the playback claim go
    // first, while the services are still at hand.
    ++_loadGeneration;
    cancelHideTimer();
    if (MediaPlaybackCoordinator *playback = services().playback)
        playback->release(this);
    dropPlayer();
}

void VideoAttachmentPlayerController::setEntry(const AttachmentEntryValue &entry)
{
    if (entry == _entry && entry.isValid() == _entry.isValid())
        return;
    _entry = entry;
    emit changed();
    // Only the first valid entry starts a load here; while QML is still completing,
    // componentComplete does it instead.
    if (_entry.isValid() && !_started && !_completing) {
        _started = true;
        load(false);
    }
}

void VideoAttachmentPlayerController::setVideoOutput(QObject *output)
{
    if (output == _videoOutput)
        return;
    // Remembered even without a player, since load passes it to each player it makes.
    _videoOutput = output;
    if (_player)
        _player->setVideoOutput(output);
    emit changed();
}

void VideoAttachmentPlayerController::setAccessibleNavigation(bool on)
{
    if (on == _accessibleNavigation)
        return;
    _accessibleNavigation = on;
    revealControls();
}

VideoPhase::Value VideoAttachmentPlayerController::phase() const
{
    // Loading comes first, as there may be no player during a load and that must not read as an
    // error. An error can also be set while a player exists, after a failed control.
    if (_loading)
        return VideoPhase::Loading;
    if (_error || !_player)
        return VideoPhase::Error;
    return VideoPhase::Ready;
}

bool VideoAttachmentPlayerController::isPlaying() const
{
    return _player && _player->isPlaying() && !_player->isCompleted();
}

bool VideoAttachmentPlayerController::isBuffering() const
{
    return _player && _player->isBuffering();
}

bool VideoAttachmentPlayerController::isCompleted() const
{
    return _player && _player->isCompleted();
}

bool VideoAttachmentPlayerController::isMuted() const
{
    return _player && _player->volume() == 0;
}

bool VideoAttachmentPlayerController::keepControls() const
{
    // Controls stay up whenever hiding them could strand the user: assistive navigation, a drag,
    // focus inside them, or a video that is not playing. A finished video counts as not playing.
    if (_accessibleNavigation || _scrubbing || _focusInControls || !_player || !isPlaying())
        return true;
    return isBuffering();
}

bool VideoAttachmentPlayerController::controlsShown() const
{
    return _controlsVisible || keepControls() || isCompleted();
}

qint64 VideoAttachmentPlayerController::position() const
{
    return _player ? _player->position() : 0;
}

qint64 VideoAttachmentPlayerController::duration() const
{
    return _player ? _player->duration() : 0;
}

double VideoAttachmentPlayerController::barMaximum() const
{
    // At least 1, so the bar has a usable range while the duration is unknown: duration 0 gives
    // the range 0 to 1.
    return std::max<double>(1, double(duration()));
}

double VideoAttachmentPlayerController::barValue() const
{
    return std::clamp(double(position()), 0.0, barMaximum());
}

QString VideoAttachmentPlayerController::timeText() const
{
    return mediaTime(position()) + u" / "_s + mediaTime(duration());
}

QString VideoAttachmentPlayerController::progressText() const
{
    // Uses the clamped value, so a position of 60200 in a video of 60000 ms is read out as 60000;
    // timeText shows the raw position.
    return mediaTime(qint64(barValue())) + u" of "_s + mediaTime(duration());
}

void VideoAttachmentPlayerController::dropPlayer()
{
    if (!_player)
        return;
    // Disconnected before the pause, so the pause does not come back as playerChanged. Deletion is
    // deferred because this can run inside one of the player's own signals.
    disconnect(_player.get(), nullptr, this, nullptr);
    _player->pause();
    _player.release()->deleteLater();
}

void VideoAttachmentPlayerController::load(bool refresh)
{
    const quint64 generation = ++_loadGeneration;
    // Read before the old player goes. A reload at 42000 ms seeks the new player to 42000; a first
    // load has no player and starts at 0.
    const qint64 resumeAt = _player ? _player->position() : 0;
    dropPlayer();
    _loading = true;
    _error = false;
    emit changed();
    const QString stage = refresh ? u"refresh"_s : u"initialize"_s;
    std::weak_ptr<bool> alive = _alive;
    const auto failed = [this, generation, stage](const QString &errorType) {
        logMediaFailure(services(), _entry.entry(), stage, errorType);
        if (generation != _loadGeneration)
            return;
        dropPlayer();
        _loading = false;
        _error = true;
        emit changed();
    };
    mediaUrl(services(), _entry.entry(), refresh)
        .onFinished(this, [this, alive, generation, resumeAt, failed](const MediaAddress &address) {
            // The address may arrive after destruction or after a newer load, and in both cases it
            // is ignored.
            if (alive.expired() || !*alive.lock() || generation != _loadGeneration)
                return;
            if (address.url.isEmpty())
                return failed(address.errorType);
            const AttachmentViewServices &s = services();
            _player = s.makePlayer ? s.makePlayer() : nullptr;
            if (!_player)
                return failed(u"PlayerUnavailable"_s);
            _player->setVideoOutput(_videoOutput);
            MediaPlayerPort *player = _player.get();
            player->setSource(address.url)
                .onFinished(this, [this, player, generation, resumeAt, failed](const bool &ok) {
                    // A QtMediaPlayer that is dropped settles its pending load with false, so this
                    // check keeps a replaced player from being reported as a failure of the
                    // current one.
                    if (generation != _loadGeneration || player != _player.get())
                        return;
                    if (!ok)
                        return failed(u"PlayerError"_s);
                    // Done before the signals are connected, so the jump does not reach listeners
                    // while the phase is still loading.
                    if (resumeAt > 0)
                        player->seek(resumeAt);
                    connect(player, &MediaPlayerPort::stateChanged, this,
                            &VideoAttachmentPlayerController::playerChanged);
                    connect(player, &MediaPlayerPort::positionChanged, this,
                            &VideoAttachmentPlayerController::changed);
                    connect(player, &MediaPlayerPort::durationChanged, this,
                            &VideoAttachmentPlayerController::changed);
                    // The phase becomes ready before the claim; the video then starts by itself if
                    // playback is granted.
                    _loading = false;
                    emit changed();
                    claimAndPlay(false);
                });
        });
}

void VideoAttachmentPlayerController::claimAndPlay(bool fromStart)
{
    // Without a coordinator nothing is started, since playback must be claimed first.
    MediaPlaybackCoordinator *playback = services().playback;
    if (!playback || !_player)
        return;
    QPointer<VideoAttachmentPlayerController> self(this);
    // Looks the player up when called rather than capturing it, so it also works on a player made
    // by a later reload, and does nothing once the controller is gone.
    auto pause = [self]() {
        if (self && self->_player)
            self->_player->pause();
        return core::Future<bool>::ready(true);
    };
    const quint64 generation = _loadGeneration;
    playback->claim(this, pause, MediaPlaybackKind::video)
        .onFinished(this, [this, generation, fromStart](const bool &granted) {
            // A reload during the wait voids this grant, as the new load makes its own claim.
            if (!granted || generation != _loadGeneration || !_player)
                return;
            MediaPlayerPort *player = _player.get();
            const auto start = [this, player] {
                player->play().onFinished(this, [this, player](const bool &ok) {
                    // The pointer is only compared. A start that ends because its player was
                    // dropped must not put an error on the new one.
                    if (!ok && player == _player.get())
                        controlFailed();
                });
            };
            // The start waits for the rewind but goes ahead whatever its result.
            if (fromStart)
                player->seek(0).onFinished(this, [start](const bool &) { start(); });
            else
                start();
        });
}

void VideoAttachmentPlayerController::playerChanged()
{
    if (!_player)
        return;
    if (!_player->errorText().isEmpty() && !_nativeRetryUsed && !_loading) {
        logMediaFailure(services(), _entry.entry(), u"native-player"_s, u"native player error"_s);
        // Set before the reload, so a further error is shown instead of causing another reload.
        // The reload asks for a fresh address, as the old one may no longer work.
        _nativeRetryUsed = true;
        load(true);
        return;
    }
    // Follows the player's current error, so a state change without one also clears an error left
    // by controlFailed.
    _error = !_player->errorText().isEmpty();
    emit changed();
    const bool playing = isPlaying();
    const bool buffering = isBuffering();
    // Only a flip in playing or buffering reveals the controls; a volume change, for example, does
    // not restart the timer from here.
    if (playing != _lastPlaying || buffering != _lastBuffering) {
        _lastPlaying = playing;
        _lastBuffering = buffering;
        revealControls();
    }
}

void VideoAttachmentPlayerController::cancelHideTimer()
{
    // An id of 0 stands for no timer.
    if (_hideTimer == 0)
        return;
    if (core::Scheduler *scheduler = services().scheduler)
        scheduler->cancel(_hideTimer);
    _hideTimer = 0;
}

void VideoAttachmentPlayerController::revealControls()
{
    // Cancelling first gives every reveal the full delay again and leaves at most one timer
    // running.
    cancelHideTimer();
    _controlsVisible = true;
    emit changed();
    if (keepControls())
        return;
    core::Scheduler *scheduler = services().scheduler;
    if (!scheduler)
        return;
    QPointer<VideoAttachmentPlayerController> self(this);
    _hideTimer = scheduler->start(controlsHideMs, [self] {
        if (!self)
            return;
        // The timer has fired, so its id is forgotten before anything can try to cancel it.
        self->_hideTimer = 0;
        // Checked again because a drag or a pause may have begun since. The controls then stay
        // until another reveal starts a new timer.
        if (!self->keepControls()) {
            self->_controlsVisible = false;
            emit self->changed();
        }
    });
}

void VideoAttachmentPlayerController::surfaceTapped()
{
    // A tap hides the controls only when nothing requires them; on a paused video it reveals them
    // instead.
    if (controlsShown() && !keepControls()) {
        cancelHideTimer();
        _controlsVisible = false;
        emit changed();
        return;
    }
    revealControls();
}

void VideoAttachmentPlayerController::controlFailed()
{
    logMediaFailure(services(), _entry.entry(), u"controls"_s, u"PlayerError"_s);
    _error = true;
    revealControls();
}

void VideoAttachmentPlayerController::togglePlay()
{
    if (!_player)
        return;
    if (!isPlaying() || isCompleted()) {
        // A video of 60000 ms paused at 60000 restarts from 0 even if it is not marked completed.
        // The duration test keeps an unknown length from counting as the end.
        const bool fromStart = isCompleted() || (duration() > 0 && position() >= duration());
        claimAndPlay(fromStart);
    } else {
        _player->pause();
    }
    revealControls();
}

void VideoAttachmentPlayerController::toggleMute()
{
    if (!_player)
        return;
    // Unmuting goes to full volume, whatever the level was before.
    _player->setVolume(_player->volume() != 0 ? 0 : 1);
    revealControls();
}

void VideoAttachmentPlayerController::seekTo(double positionMs)
{
    if (!_player)
        return;
    const qint64 target = qint64(std::llround(positionMs));
    // At the end of a finished video there is nothing to seek to.
    if (!(isCompleted() && duration() > 0 && target >= duration())) {
        MediaPlayerPort *player = _player.get();
        // A refusal counts only if the same player is still in use when the result arrives.
        player->seek(target).onFinished(this, [this, player](const bool &ok) {
            if (!ok && player == _player.get())
                controlFailed();
        });
    }
    revealControls();
}

void VideoAttachmentPlayerController::setScrubbing(bool scrubbing)
{
    _scrubbing = scrubbing;
    // Starting a drag keeps the controls up through keepControls; ending it starts the hide timer
    // if the video is playing.
    revealControls();
}

void VideoAttachmentPlayerController::setFocusInControls(bool inside)
{
    _focusInControls = inside;
    revealControls();
}

void VideoAttachmentPlayerController::applicationStateChanged(Qt::ApplicationState state)
{
    // Any state other than active pauses, including inactive. Returning does not resume; the user
    // presses play.
    if (state != Qt::ApplicationActive && _player)
        _player->pause();
}

} // namespace osvara::chat
