#pragma once
// AudioRecorder: what dictation needs of a microphone recorder: whether it can encode AAC in an
// MPEG-4 file, recording into a file, the input level every 120 ms while it records, and stopping
// or cancelling. QtAudioRecorder is the real one; tests give a fake. UI thread only.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QString>
#include <functional>
#include <optional>

namespace osvara::chat {

class AudioRecorder {
public:
    using StopResult = core::Expected<std::optional<QString>, QString>;

    virtual ~AudioRecorder() = default;

    virtual bool isEncoderSupported() const = 0;
    // Starts recording into the file (AAC, 32 kbit/s, 16 kHz, mono); the error text when it cannot.
    virtual core::Expected<core::Done, QString> start(const QString &path) = 0;
    // Ends the recording; the file's path when the recorder names one.
    virtual core::Future<StopResult> stop() = 0;
    // Ends any recording and forgets it; never fails.
    virtual void cancel() = 0;

    // Called with the input level in dBFS every 120 ms while recording.
    void setLevelListener(std::function<void(double dbfs)> listener) { _levelListener = std::move(listener); }

protected:
    void reportLevel(double dbfs) const
    {
        if (_levelListener)
            _levelListener(dbfs);
    }

private:
    std::function<void(double)> _levelListener;
};

// MicrophonePermission: whether the application may use the microphone, asking the user when no
// decision has been made. The desktop has no such question, so the application's answers granted.
class MicrophonePermission {
public:
    virtual ~MicrophonePermission() = default;
    virtual core::Future<bool> request() = 0;
};

class GrantedMicrophonePermission final : public MicrophonePermission {
public:
    core::Future<bool> request() override { return core::Future<bool>::ready(true); }
};

} // namespace osvara::chat
