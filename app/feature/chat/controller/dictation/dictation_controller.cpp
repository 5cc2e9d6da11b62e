/*
 * Carries one dictation from the microphone permission through recording to a transcript, and
 * publishes each step through setState. start prepares an owner-only file and starts the recorder,
 * tick keeps the clock and enforces the limit, and stopAndTranscribe hands the finished file to
 * transcribeCurrent, which retryTranscription also uses. The permission, stop and transcription
 * callbacks compare the generation they captured with the current one, which start, cancel and
 * dispose raise, so a stale reply resolves its future without touching the state. The audio path,
 * its folder and the request id belong together, and deleteAudio clears them as one.
 */
#include "feature/chat/controller/dictation/dictation_controller.h"

#include "feature/chat/controller/dictation/dictation_keys.h"
#include "feature/chat/controller/dictation/dictation_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace osvara::chat {

namespace keys = dictation_keys;

DictationController::DictationController(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{
    // Empty functions get defaults here, so later calls need no check; the recorder, permission,
    // scheduler and transcribe services have no default and must be set by the caller.
    if (!_services.temporaryDirectory)
        _services.temporaryDirectory = [] { return QDir::tempPath(); };
    if (!_services.newUuid)
        _services.newUuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    _services.recorder->setLevelListener([this](double dbfs) {
        if (_state.phase != DictationPhase::recording)
            return;
        DictationState next = _state;
        next.levels.append(normalizeDictationAmplitude(dbfs));
        // Trimming drops the oldest entries: with 33 levels, mid(1) leaves the latest 32.
        if (next.levels.size() > keys::keptLevels)
            next.levels = next.levels.mid(next.levels.size() - keys::keptLevels);
        setState(std::move(next));
    });
}

DictationController::~DictationController()
{
    dispose();
}

void DictationController::setState(DictationState next)
{
    // An equal state emits nothing, and after dispose no state is published. The new state is
    // stored before the signal, so a slot reading state() sees it.
    if (_disposed || next == _state)
        return;
    _state = std::move(next);
    emit stateChanged();
}

core::Future<core::Done> DictationController::start()
{
    const DictationPhase p = _state.phase;
    if (p == DictationPhase::requestingPermission || p == DictationPhase::recording ||
        p == DictationPhase::transcribing)
        return core::Future<core::Done>::ready(core::Done{});
    // Raising the generation makes callbacks of an earlier attempt stale, and clearing the id
    // gives the new recording one of its own.
    const quint64 generation = ++_generation;
    _clientRequestId.reset();
    DictationState asking;
    asking.phase = DictationPhase::requestingPermission;
    setState(asking);
    core::Promise<core::Done> done;
    QPointer<DictationController> self(this);
    _services.permission->request().onFinished(this, [self, generation, done](const bool &granted) {
        // The self check must come first, since the other two read through it. The future is
        // resolved on each path, failures included, so Done means only that starting has ended;
        // the outcome is in the state.
        if (!self || self->_disposed || generation != self->_generation)
            return done.resolve(core::Done{});
        if (!granted) {
            self->setState(DictationState::failure(QString::fromLatin1(keys::permissionDenied),
                                                   u"Allow microphone access in Settings to dictate."_s,
                                                   false, true));
            return done.resolve(core::Done{});
        }
        // Checked before any file is made, so this failure leaves nothing to clean up.
        if (!self->_services.recorder->isEncoderSupported()) {
            self->setState(DictationState::failure(QString::fromLatin1(keys::unavailable),
                                                   u"Voice recording is unavailable on this device."_s,
                                                   false));
            return done.resolve(core::Done{});
        }
        // A folder of the user's own (owner-only) under the temporary one: other accounts of the
        // machine cannot read the recording, whatever the recorder's own permissions.
        QTemporaryDir folder(self->_services.temporaryDirectory() + QString::fromLatin1(keys::filePrefix) +
                             u"XXXXXX"_s);
        if (!folder.isValid()) {
            self->setState(DictationState::failure(QString::fromLatin1(keys::unavailable),
                                                   u"The microphone could not be started."_s, false));
            return done.resolve(core::Done{});
        }
        // The QTemporaryDir is local to this callback and would remove the folder when it returns,
        // while the recorder still writes there. From here on deleteAudio removes it.
        folder.setAutoRemove(false);
        self->_audioFolder = folder.path();
        const QString path = folder.path() + QString::fromLatin1(keys::filePrefix) +
                             self->_services.newUuid() + QString::fromLatin1(keys::fileSuffix);
        // Stored before the file is created, so that discardAudio below also removes a placeholder
        // left by a failed start.
        self->_audioPath = path;
        // The file exists owner-only before the recorder writes the user's voice into it.
        QFile placeholder(path);
        const bool made = placeholder.open(QIODevice::WriteOnly) &&
                          placeholder.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        placeholder.close();
        // The recorder is not started when the placeholder could not be made or restricted.
        if (!made || !self->_services.recorder->start(path)) {
            self->discardAudio();
            self->setState(DictationState::failure(QString::fromLatin1(keys::unavailable),
                                                   u"The microphone could not be started."_s, false));
            return done.resolve(core::Done{});
        }
        // Taken after the recorder has started, so the wait for permission does not count towards
        // the limit.
        self->_startedAtMs = self->_services.scheduler->nowMilliseconds();
        DictationState recording;
        recording.phase = DictationPhase::recording;
        self->setState(recording);
        // Armed after the state is set, because tick gives up in any phase other than recording.
        self->_clock = self->_services.scheduler->start(keys::clockIntervalMs, [self] {
            if (self)
                self->tick();
        });
        done.resolve(core::Done{});
    });
    return done.future();
}

void DictationController::tick()
{
    // The timer that led here has fired, so its id is forgotten before stopClock could try to
    // cancel it.
    _clock = 0;
    if (_disposed || _state.phase != DictationPhase::recording)
        return;
    DictationState next = _state;
    // Computed from the start time rather than summed per tick, so late ticks cause no drift: a
    // start at 10000 and a tick at 10750 give 750 ms.
    next.elapsed = std::chrono::milliseconds(_services.scheduler->nowMilliseconds() - _startedAtMs);
    setState(next);
    // The limit is looked at only on ticks, so a recording can run slightly past 180000 ms. No
    // caller holds this future, so the transcript goes out through limitTranscribed, and the clock
    // is not armed again.
    if (next.elapsed.count() >= keys::limitMs) {
        QPointer<DictationController> self(this);
        stopAndTranscribe().onFinished(this, [self](const std::optional<QString> &transcript) {
            if (self && transcript)
                emit self->limitTranscribed(*transcript);
        });
        return;
    }
    QPointer<DictationController> self(this);
    _clock = _services.scheduler->start(keys::clockIntervalMs, [self] {
        if (self)
            self->tick();
    });
}

void DictationController::stopClock()
{
    if (_clock)
        _services.scheduler->cancel(_clock);
    _clock = 0;
}

core::Future<std::optional<QString>> DictationController::stopAndTranscribe()
{
    if (_state.phase != DictationPhase::recording)
        return core::Future<std::optional<QString>>::ready(std::nullopt);
    // Stopped first, so that no tick can reach the limit and stop the recorder a second time while
    // its stop is pending.
    stopClock();
    // Read but not raised, as stopping belongs to the same attempt; a cancel before the reply
    // raises it and makes the reply stale.
    const quint64 generation = _generation;
    core::Promise<std::optional<QString>> done;
    QPointer<DictationController> self(this);
    _services.recorder->stop().onFinished(this, [self, generation, done](const AudioRecorder::StopResult &r) {
        if (!self || self->_disposed || generation != self->_generation)
            return done.resolve(std::nullopt);
        // The audio path is kept on a recorder error, so a retry can send whatever the file holds.
        if (!r) {
            self->setState(DictationState::failure(QString::fromLatin1(keys::failed),
                                                   u"We could not transcribe that recording."_s, true));
            return done.resolve(std::nullopt);
        }
        // The recorder may report another location than the one asked for; the reported one is
        // what gets sent and deleted.
        if (r.value() && !r.value()->isEmpty())
            self->_audioPath = *r.value();
        // A stop whose file is gone has nothing to send or retry.
        if (self->_audioPath.isEmpty() || !QFileInfo::exists(self->_audioPath)) {
            self->deleteAudio();
            self->setState(DictationState::failure(QString::fromLatin1(keys::failed),
                                                   u"We could not transcribe that recording."_s, false));
            return done.resolve(std::nullopt);
        }
        // Applied again because the recorder may have replaced the placeholder or written to
        // another path.
        QFile::setPermissions(self->_audioPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        self->transcribeCurrent().onFinished(nullptr,
                                             [done](const std::optional<QString> &t) { done.resolve(t); });
    });
    return done.future();
}

core::Future<std::optional<QString>> DictationController::retryTranscription()
{
    if (_state.phase != DictationPhase::error || !_state.canRetry)
        return core::Future<std::optional<QString>>::ready(std::nullopt);
    return transcribeCurrent();
}

core::Future<std::optional<QString>> DictationController::transcribeCurrent()
{
    const quint64 generation = _generation;
    // With no file the result is none and the state stays as it was.
    if (_audioPath.isEmpty() || !QFileInfo::exists(_audioPath))
        return core::Future<std::optional<QString>>::ready(std::nullopt);
    // Copied from the current state so that the elapsed time and levels remain while transcribing;
    // only the error fields of a previous failure are cleared.
    DictationState transcribing = _state;
    transcribing.phase = DictationPhase::transcribing;
    transcribing.code.reset();
    transcribing.message.reset();
    transcribing.canRetry = false;
    transcribing.canOpenSettings = false;
    setState(transcribing);
    // Created once per recording: a retry finds it set and sends the same id, until start or
    // deleteAudio clears it.
    if (!_clientRequestId)
        _clientRequestId = _services.newUuid();
    core::Promise<std::optional<QString>> done;
    QPointer<DictationController> self(this);
    _services.transcribe(*_clientRequestId, _audioPath)
        .onFinished(this, [self, generation, done](const RestResult &result) {
            if (!self || self->_disposed || generation != self->_generation)
                return done.resolve(std::nullopt);
            // No reply came, so the audio and the request id are kept for a retry.
            if (!result) {
                self->setState(DictationState::failure(QString::fromLatin1(keys::networkError),
                                                       u"Check your connection, then retry this recording."_s,
                                                       true));
                return done.resolve(std::nullopt);
            }
            const std::optional<core::ServerResponse> &reply = result.value();
            // Only non-blank text counts as success. A successful reply without it falls through
            // to the error handling below, where a missing code becomes the general failure.
            if (reply && reply->isSuccess()) {
                const QJsonValue data = reply->data();
                const QString text =
                    data.isObject() ? data.toObject().value(u"text"_s).toString().trimmed() : QString();
                if (!text.isEmpty()) {
                    self->deleteAudio();
                    self->setState(DictationState::idle());
                    return done.resolve(text);
                }
            }
            QString code;
            if (reply) {
                // The code may be a string or a number, so 429 becomes "429"; other types give an
                // empty string and the general failure code.
                const QJsonValue c = reply->json().value(u"code"_s);
                code =
                    c.isString() ? c.toString() : (c.isDouble() ? QString::number(c.toDouble()) : QString());
            }
            if (code.trimmed().isEmpty())
                code = QString::fromLatin1(keys::failed);
            // A final code deletes the recording and offers no retry; other codes keep both the
            // file and the request id.
            const bool final = DictationState::isFinalCode(code);
            if (final)
                self->deleteAudio();
            self->setState(DictationState::failure(code, DictationState::messageFor(code), !final));
            done.resolve(std::nullopt);
        });
    return done.future();
}

void DictationController::cancel()
{
    // Raised first, so callbacks set off by the steps below are already stale.
    ++_generation;
    stopClock();
    discardAudio();
    setState(DictationState::idle());
}

void DictationController::applicationStateChanged(Qt::ApplicationState state)
{
    // Only a running recording is ended; a pending permission request or transcription goes on.
    if ((state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) &&
        _state.phase == DictationPhase::recording)
        cancel();
}

void DictationController::discardAudio()
{
    // The recorder is cancelled before the deletion, so it is no longer writing to the file being
    // removed.
    _services.recorder->cancel();
    deleteAudio();
}

void DictationController::deleteAudio()
{
    // The members are emptied before the removal, so a second call does nothing. The file is
    // removed by itself as well as with its folder, since the recorder may have reported a path
    // elsewhere.
    const QString path = std::exchange(_audioPath, QString());
    const QString folder = std::exchange(_audioFolder, QString());
    _clientRequestId.reset();
    if (!path.isEmpty())
        QFile::remove(path);
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

void DictationController::dispose()
{
    if (_disposed)
        return;
    ++_generation;
    stopClock();
    discardAudio();
    // The recorder outlives the controller and its listener captures this, so the listener has to
    // go before the controller does. The early return above lets the destructor follow an explicit
    // dispose.
    _services.recorder->setLevelListener({});
    _disposed = true;
}

} // namespace osvara::chat
