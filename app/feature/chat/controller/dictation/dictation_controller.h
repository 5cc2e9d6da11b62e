#pragma once
// DictationController: records the user's voice into a temporary file, publishes the recording's
// clock and levels, stops by itself after three minutes, sends the recording to the transcription
// endpoint and hands back the transcript, or ends in an error state that says what may be done.
// A generation counter drops replies that arrive after a cancel or a new start. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "feature/chat/controller/dictation/audio_recorder.h"
#include "feature/chat/controller/dictation/dictation_state.h"
#include "feature/chat/model/network/message_network_service.h"

#include <QObject>
#include <functional>
#include <optional>

namespace osvara::chat {

class DictationController : public QObject {
    Q_OBJECT
public:
    using Transcribe =
        std::function<core::Future<RestResult>(const QString &clientRequestId, const QString &path)>;

    struct Services {
        AudioRecorder *recorder = nullptr;           // outlives the controller
        MicrophonePermission *permission = nullptr;  // outlives the controller
        Transcribe transcribe;                       // MessageNetworkService::transcribeAudio
        core::Scheduler *scheduler = nullptr;        // the clock and its timers; outlives the controller
        std::function<QString()> temporaryDirectory; // the system's unless a test gives its own
        std::function<QString()> newUuid;            // a random version-4 UUID without braces
    };

    explicit DictationController(Services services, QObject *parent = nullptr);
    ~DictationController() override;

    const DictationState &state() const { return _state; }

    // Ignored while asking for permission, recording or transcribing.
    core::Future<core::Done> start();
    // The transcript (trimmed, not empty), or none; only while recording.
    core::Future<std::optional<QString>> stopAndTranscribe();
    // Transcribes the kept recording again, with the same request id.
    core::Future<std::optional<QString>> retryTranscription();
    // Back to idle at once; the recording is discarded and a later reply is dropped.
    void cancel();
    // A paused or hidden application ends a recording.
    void applicationStateChanged(Qt::ApplicationState state);
    void dispose();

    // The recording's file while one is kept (tests and the end-to-end check).
    const QString &audioPath() const { return _audioPath; }

signals:
    void stateChanged();
    // The three-minute limit ended the recording and its transcript came back.
    void limitTranscribed(const QString &transcript);

private:
    void setState(DictationState next);
    void stopClock();
    void discardAudio();
    void deleteAudio();
    void tick();
    core::Future<std::optional<QString>> transcribeCurrent();
    // A new recording's file, empty and owner-only, in the controller's own owner-only folder
    // under the temporary folder: the recording is the user's voice. None when either cannot be made.
    std::optional<QString> newRecordingFile();

    Services _services;
    DictationState _state;
    core::Scheduler::TimerId _clock = 0;
    qint64 _startedAtMs = 0;
    QString _audioPath;
    QString _folder; // made at the first recording, removed at dispose
    std::optional<QString> _clientRequestId;
    quint64 _generation = 0;
    bool _disposed = false;
};

} // namespace osvara::chat
