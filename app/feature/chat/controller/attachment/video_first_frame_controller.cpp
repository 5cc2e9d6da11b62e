/*
 * Gets a still out of a video: an address is looked up, a muted player takes it as its source, is
 * paused and moved to a computed time, and the frame counts as ready when that seek succeeds. The
 * load starts from setEntry() or componentComplete(), whichever first finds a valid entry with
 * construction over, and _started lets it through once. The answers arrive later, so they check
 * what they captured before using it. A failed step ends in fail(), which drops the player.
 */
#include "feature/chat/controller/attachment/video_first_frame_controller.h"

#include "feature/chat/controller/attachment/attachment_services.h"
#include "feature/chat/controller/attachment/media_access.h"
#include "feature/chat/controller/attachment/media_player_port.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace osvara::chat {

VideoFirstFrameController::VideoFirstFrameController(QObject *parent) : QObject(parent) {}

VideoFirstFrameController::VideoFirstFrameController(std::shared_ptr<const AttachmentViewServices> services,
                                                     QObject *parent)
    : VideoFirstFrameController(parent)
{
    _services = std::move(services);
}

const AttachmentViewServices &VideoFirstFrameController::services() const
{
    return _services ? *_services : AttachmentViewServices::none();
}

void VideoFirstFrameController::classBegin()
{
    _completing = true;
}

void VideoFirstFrameController::componentComplete()
{
    // Services passed to the constructor win over those found around the item.
    if (!_services)
        _services = AttachmentServices::servicesFor(this);
    _completing = false;
    if (_entry.isValid() && !_started) {
        _started = true;
        load();
    }
}

VideoFirstFrameController::~VideoFirstFrameController()
{
    if (_player)
        _player.release()->deleteLater();
}

qint64 VideoFirstFrameController::frameTimeMs(qint64 durationMs)
{
    // 3000 ms gives 600, 5000 ms and longer give 1000, and a duration of 0 gives 0.
    return std::clamp<qint64>(std::llround(double(durationMs) * 0.2), 0, 1000);
}

void VideoFirstFrameController::setEntry(const AttachmentEntryValue &entry)
{
    if (entry == _entry && entry.isValid() == _entry.isValid())
        return;
    _entry = entry;
    emit changed();
    // Between classBegin() and componentComplete() the entry is only stored, because the services
    // are not looked up until then.
    if (_entry.isValid() && !_started && !_completing) {
        _started = true;
        load();
    }
}

void VideoFirstFrameController::setVideoOutput(QObject *output)
{
    if (output == _videoOutput)
        return;
    _videoOutput = output;
    if (_player)
        _player->setVideoOutput(output);
    emit changed();
}

void VideoFirstFrameController::fail(const QString &errorType)
{
    logMediaFailure(services(), _entry.entry(), u"poster-frame"_s, errorType);
    // This can run inside a callback of the player's own future, so the player is left to the
    // event loop instead of being deleted on the spot.
    if (_player)
        _player.release()->deleteLater();
    _failed = true;
    emit changed();
}

void VideoFirstFrameController::load()
{
    QPointer<VideoFirstFrameController> self(this);
    mediaUrl(services(), _entry.entry(), false).onFinished(this, [self](const MediaAddress &address) {
        if (!self)
            return;
        if (address.url.isEmpty())
            return self->fail(address.errorType);
        const AttachmentViewServices &s = self->services();
        self->_player = s.makePlayer ? s.makePlayer() : nullptr;
        if (!self->_player)
            return self->fail(u"PlayerUnavailable"_s);
        MediaPlayerPort *player = self->_player.get();
        player->setVolume(0);
        player->setVideoOutput(self->_videoOutput);
        player->setSource(address.url).onFinished(self, [self, player](const bool &ok) {
            // The raw pointer is only compared until it proves to be the current player; after
            // fail() _player is null and a late answer ends here.
            if (!self || player != self->_player.get())
                return;
            if (!ok)
                return self->fail(u"PlayerError"_s);
            const auto &item = self->_entry.entry().item;
            // The player's own duration wins over the entry's; with neither, the target is 0 and
            // show() runs at once without a seek.
            const qint64 duration = player->duration() > 0     ? player->duration()
                                    : item && item->durationMs ? *item->durationMs
                                                               : 0;
            const qint64 target = frameTimeMs(duration);
            // Paused, the player shows the frame it lands on.
            player->pause();
            const auto show = [self, player](const bool &seeked) {
                if (!self || player != self->_player.get())
                    return;
                if (!seeked)
                    return self->fail(u"PlayerError"_s);
                self->_ready = true;
                emit self->changed();
            };
            if (target > 0)
                player->seek(target).onFinished(self, show);
            else
                show(true);
        });
    });
}

} // namespace osvara::chat
