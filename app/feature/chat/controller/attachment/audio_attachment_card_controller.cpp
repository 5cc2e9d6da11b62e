/*
 * Plays one audio attachment through a player made on the first press. A press runs from toggle()
 * through address lookup, source loading, position and speed to startOrPause(), which claims the
 * shared playback before starting. The steps are asynchronous, so _loading blocks further presses
 * until finish() clears it, and _failed sends the next press through a full reload. The displayed
 * times and bar values are computed on demand from the player, the entry and any pending drag, and
 * the shared changed() signal tells views to read them again.
 */
#include "feature/chat/controller/attachment/audio_attachment_card_controller.h"

#include "feature/chat/controller/attachment/attachment_services.h"
#include "feature/chat/controller/attachment/media_access.h"
#include "feature/chat/controller/attachment/media_player_port.h"
#include "feature/chat/controller/media_playback_coordinator.h"
#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/waveform_bars.h"

#include <QGuiApplication>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

AudioAttachmentCardController::AudioAttachmentCardController(QObject *parent) : QObject(parent)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
                &AudioAttachmentCardController::applicationStateChanged);
}

AudioAttachmentCardController::AudioAttachmentCardController(
    std::shared_ptr<const AttachmentViewServices> services, QObject *parent)
    : AudioAttachmentCardController(parent)
{
    // Services given here stay in force, because componentComplete() looks for others only when
    // none are set.
    _services = std::move(services);
}

const AttachmentViewServices &AudioAttachmentCardController::services() const
{
    return _services ? *_services : AttachmentViewServices::none();
}

void AudioAttachmentCardController::classBegin()
{
    _completing = true;
}

void AudioAttachmentCardController::componentComplete()
{
    // Looked up only now, since the lookup starts from this object's place among its parents,
    // which QML has set by completion.
    if (!_services)
        _services = AttachmentServices::servicesFor(this);
    _completing = false;
}

// The order matters: _alive turns false first so that late load and play callbacks return early,
// and playback is released while _player still exists, because the pause callback may use it. The
// player goes through deleteLater() so that it isn't destroyed inside one of its own signals.
AudioAttachmentCardController::~AudioAttachmentCardController()
{
    *_alive = false;
    ++_seekGeneration;
    if (MediaPlaybackCoordinator *playback = services().playback)
        playback->release(this);
    if (_player)
        _player.release()->deleteLater();
}

void AudioAttachmentCardController::setEntry(const AttachmentEntryValue &entry)
{
    if (entry == _entry)
        return;
    _entry = entry;
    emit changed();
}

QString AudioAttachmentCardController::fileName() const
{
    const QString name = _entry.fileName();
    return name.isEmpty() ? u"Audio"_s : name;
}

QString AudioAttachmentCardController::message() const
{
    if (QString label = stateLabel(); !label.isEmpty())
        return label;
    return _failed ? u"Tap to retry"_s : QString();
}

QString AudioAttachmentCardController::tooltip() const
{
    if (QString label = stateLabel(); !label.isEmpty())
        return label;
    if (_failed)
        return u"Retry audio"_s;
    return isPlaying() ? u"Pause audio"_s : u"Play audio"_s;
}

// The player's own length wins, then the last one it reported, then the entry's, with negatives
// raised to 0. An entry of 90000 ms is shown until the player reports, say, 89500. A result of 0
// means unknown.
qint64 AudioAttachmentCardController::duration() const
{
    if (_player && _player->duration() > 0)
        return _player->duration();
    if (_duration > 0)
        return _duration;
    if (_entry.entry().item && _entry.entry().item->durationMs)
        return std::max<qint64>(0, *_entry.entry().item->durationMs);
    return 0;
}

double AudioAttachmentCardController::barMaximum() const
{
    // At least 1, so progress() never divides by zero while the duration is unknown.
    return std::max<double>(1, double(duration()));
}

double AudioAttachmentCardController::barValue() const
{
    // A pending drag hides the real position, and the clamp keeps the bar in range: position 95000
    // in a 90000 ms clip gives 90000.
    return std::clamp(_dragValue.value_or(double(_position)), 0.0, barMaximum());
}

QString AudioAttachmentCardController::timeText() const
{
    if (duration() == 0)
        return u"—:—"_s;
    // Shows the total length before loading and the current place afterwards.
    return mediaTime(_loaded ? qint64(barValue()) : duration());
}

QString AudioAttachmentCardController::progressText() const
{
    if (duration() == 0)
        return u"Duration unknown"_s;
    return mediaTime(qint64(barValue())) + u" of "_s + mediaTime(duration());
}

bool AudioAttachmentCardController::isPlaying() const
{
    // A finished clip counts as not playing, so the next press takes the start path, which rewinds
    // it.
    return _player && _player->isPlaying() && !_player->isCompleted();
}

bool AudioAttachmentCardController::isBusy() const
{
    return _loading || (_player && _player->isBuffering());
}

bool AudioAttachmentCardController::seekEnabled() const
{
    return _loaded && !_failed && stateLabel().isEmpty() && duration() > 0;
}

QList<double> AudioAttachmentCardController::levels() const
{
    const auto &item = _entry.entry().item;
    return item && item->waveformPeaks ? *item->waveformPeaks : QList<double>();
}

QVariantList AudioAttachmentCardController::waveformBars(double width) const
{
    QVariantList out;
    // The chat:: prefix is needed because this method's name hides the free function.
    for (const WaveformBar &bar : chat::waveformBars(levels(), width))
        out.append(QVariantMap{{u"x"_s, bar.x}, {u"value"_s, bar.value}});
    return out;
}

void AudioAttachmentCardController::ensurePlayer()
{
    if (_player)
        return;
    const AttachmentViewServices &s = services();
    _player = s.makePlayer ? s.makePlayer() : nullptr;
    if (!_player)
        return;
    connect(_player.get(), &MediaPlayerPort::positionChanged, this, [this](qint64 p) {
        _position = p;
        emit changed();
    });
    connect(_player.get(), &MediaPlayerPort::durationChanged, this, [this](qint64 length) {
        // A zero length is ignored so that it can't erase one already known.
        if (length > 0) {
            _duration = length;
            emit changed();
        }
    });
    connect(_player.get(), &MediaPlayerPort::stateChanged, this, &AudioAttachmentCardController::changed);
}

// Leaves _loading alone: a caller still in the loading phase must call finish() as well, or the
// card stays blocked.
void AudioAttachmentCardController::fail(const QString &stage, const QString &errorType)
{
    logMediaFailure(services(), _entry.entry(), stage, errorType);
    _failed = true;
    emit changed();
}

void AudioAttachmentCardController::finish()
{
    _loading = false;
    emit changed();
}

void AudioAttachmentCardController::toggle()
{
    if (_loading || !_entry.canPlay())
        return;
    _loading = true;
    emit changed();
    ensurePlayer();
    // Fixed before loading starts: "refresh" on a retry, "initialize" otherwise. The callbacks
    // below carry it along by value.
    const QString failStage = _failed ? u"refresh"_s : u"initialize"_s;
    if (!_player) {
        fail(failStage, u"PlayerUnavailable"_s);
        return finish();
    }
    // After a failure even a loaded card skips this shortcut and fetches its address again, with
    // refresh set.
    if (_loaded && !_failed)
        return startOrPause();
    const bool refresh = _failed;
    std::weak_ptr<bool> alive = _alive;
    mediaUrl(services(), _entry.entry(), refresh)
        .onFinished(this, [this, alive, failStage](const MediaAddress &address) {
            // The flag is false while the destructor runs and expired once the members are gone,
            // so both are tested before touching the card.
            if (alive.expired() || !*alive.lock())
                return;
            if (address.url.isEmpty()) {
                fail(failStage, address.errorType);
                return finish();
            }
            _player->setSource(address.url).onFinished(this, [this, alive, failStage](const bool &ok) {
                if (alive.expired() || !*alive.lock())
                    return;
                if (!ok) {
                    fail(failStage, u"PlayerError"_s);
                    return finish();
                }
                // A retry returns to the last known position, which is 0 on a first load. A speed
                // chosen before loading is applied next, and _loaded is set only once the player
                // accepts it.
                _player->seek(_position);
                if (!_player->setRate(_speed)) {
                    fail(failStage, u"PlayerError"_s);
                    return finish();
                }
                _loaded = true;
                _failed = false;
                startOrPause();
            });
        });
}

// Each branch ends in finish(), which clears the _loading set by toggle(). Without a playback
// coordinator nothing starts, and a refused claim ends quietly without marking a failure.
void AudioAttachmentCardController::startOrPause()
{
    if (isPlaying()) {
        _player->pause();
        return finish();
    }
    MediaPlaybackCoordinator *playback = services().playback;
    if (!playback)
        return finish();
    // The pause callback is handed to the coordinator and may be called after this card is gone,
    // so it holds a QPointer and then simply answers true.
    QPointer<AudioAttachmentCardController> self(this);
    auto pause = [self]() {
        if (self && self->_player)
            self->_player->pause();
        return core::Future<bool>::ready(true);
    };
    playback->claim(this, pause, MediaPlaybackKind::audio).onFinished(this, [this](const bool &granted) {
        if (granted && _player) {
            const auto start = [this] {
                std::weak_ptr<bool> alive = _alive;
                // finish() below doesn't wait for this result, so a late failure only needs
                // fail().
                _player->play().onFinished(this, [this, alive](const bool &ok) {
                    if (!ok && !alive.expired() && *alive.lock())
                        fail(u"play"_s, u"PlayerError"_s);
                });
            };
            if (_player->isCompleted()) {
                _player->pause();
                _position = 0;
                // Playing waits for the rewind to end, whatever its result, so that play() isn't
                // called with the seek still pending.
                _player->seek(0).onFinished(this, [start](const bool &) { start(); });
            } else {
                start();
            }
        }
        finish();
    });
}

void AudioAttachmentCardController::beginSeek(double value)
{
    _seeking = true;
    _dragValue = value;
    emit changed();
}

void AudioAttachmentCardController::updateSeek(double value)
{
    _dragValue = value;
    emit changed();
    // During a drag only the shown value moves; a change without beginSeek() is committed at once.
    if (!_seeking)
        commitSeek(value);
}

void AudioAttachmentCardController::commitSeek(double value)
{
    // Each commit takes a new number. If seeks to 30000 and 60000 follow quickly as 1 and 2, the
    // answer to 1 finds 2 and returns, leaving the newer target on display.
    const quint64 generation = ++_seekGeneration;
    _seeking = false;
    // Kept until the seek answers, so the bar doesn't jump back to the old _position meanwhile.
    _dragValue = value;
    emit changed();
    if (!_player)
        return;
    const qint64 target = qint64(std::llround(value));
    _player->seek(target).onFinished(this, [this, generation, target](const bool &ok) {
        if (generation != _seekGeneration)
            return;
        if (ok) {
            _position = target;
            _dragValue.reset();
            emit changed();
            return;
        }
        logMediaFailure(services(), _entry.entry(), u"seek"_s, u"PlayerError"_s);
        _failed = true;
        // Clearing the drag value before the signal lets the bar fall back to _position in the
        // same update that shows the failure.
        _dragValue.reset();
        _seeking = false;
        emit changed();
    });
}

void AudioAttachmentCardController::selectAction(const QString &action)
{
    if (action == u"download"_s) {
        const AttachmentViewServices &s = services();
        const QString name = _entry.fileName();
        if (s.save)
            s.save(_entry.originalSource(), name.isEmpty() ? std::nullopt : std::optional<QString>(name));
        return;
    }
    bool ok = false;
    const double value = action.toDouble(&ok);
    // Written as a negated comparison so that NaN is refused along with zero, negatives and text
    // that isn't a number.
    if (!ok || !(value > 0))
        return;
    // With no player yet the speed is just stored, and toggle() applies it on loading. A rate the
    // player refuses leaves _speed unchanged.
    if (_player && !_player->setRate(value)) {
        fail(u"speed"_s, u"PlayerError"_s);
        return;
    }
    _speed = value;
    emit changed();
}

void AudioAttachmentCardController::applicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive && _player)
        _player->pause();
}

} // namespace osvara::chat
