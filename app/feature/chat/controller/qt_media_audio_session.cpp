/*
 * Watches the audio outputs and reports when the one in use disappears. setActive remembers the
 * default output of that moment, and outputsChanged looks for it in each new list.
 */
#include "feature/chat/controller/qt_media_audio_session.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace osvara::chat {

QtMediaAudioSession::QtMediaAudioSession(QObject *parent)
    : MediaAudioSession(parent), _devices(new QMediaDevices(this))
{
    _outputCount = QMediaDevices::audioOutputs().size();
    connect(_devices, &QMediaDevices::audioOutputsChanged, this, &QtMediaAudioSession::outputsChanged);
}

core::Future<bool> QtMediaAudioSession::configure(MediaPlaybackKind)
{
    return core::Future<bool>::ready(true);
}

core::Future<bool> QtMediaAudioSession::setActive(bool active)
{
    _active = active;
    // Deactivating clears the id, so a later unplug is not reported as noisy.
    _outputInUse = active ? QMediaDevices::defaultAudioOutput().id() : QByteArray();
    return core::Future<bool>::ready(true);
}

void QtMediaAudioSession::outputsChanged()
{
    const auto outputs = QMediaDevices::audioOutputs();
    // Judged by count alone: going from 2 outputs to 1 is a removal, from 1 to 2 is not.
    const bool removed = outputs.size() < _outputCount;
    _outputCount = outputs.size();
    emit devicesChanged(removed);
    // The id is empty when there was no default output at activation.
    if (!_active || _outputInUse.isEmpty())
        return;
    for (const QAudioDevice &device : outputs)
        if (device.id() == _outputInUse)
            return;
    emit becomingNoisy();
}

} // namespace osvara::chat
