/*
 * Each port call the composer makes is written down with its arguments, and calls that need an
 * answer append an entry holding a promise. A test runs the composer, looks up the entry by its
 * position in the list, and settles that promise to let the composer go on. Optional fields such
 * as `answerAt` settle the reply before the future is returned, which covers tests that don't care
 * about the waiting state. The recorder and the permission answer at once, and the recorder writes
 * a real file.
 */
#pragma once
// Fakes at the composer's seams: the chat it sends through, the uploader, the clipboard, the
// microphone recorder and its permission, and haptics that record what was asked. Replies wait
// in promises until the test settles them, unless a fake is told to answer at once.
#include "core/platform/qent_haptics_feedback.h"
#include "feature/chat/controller/composer/composer_ports.h"
#include "feature/chat/controller/dictation/audio_recorder.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <optional>

namespace osvara::test {

class FakeComposerChat final : public chat::ComposerChat {
public:
    // One sendMessage call with all its arguments; settling `reply` ends that send.
    struct Send {
        QString text;
        QString conversationId;
        core::JsonObject metadata;
        QStringList paths;
        QList<chat::ChatAttachmentPayloadDto> inbound;
        core::Promise<chat::SendMessageResult> reply;
    };

    std::optional<QString> conversationId() const override { return open; }
    bool isAgentProcessing() const override { return processing; }
    bool holdsLessonTips() const override { return holdsTips; }
    // Follows from `open`: a conversation is new exactly as long as it has no id.
    bool isNewConversation() const override { return !open.has_value(); }
    QString createConversationId() override
    {
        // The counter is padded to eight digits, so the first id is "chat-00000001" and the second
        // "chat-00000002". Tests can name the id in advance.
        const QString id = QStringLiteral("chat-%1").arg(++created, 8, 10, QLatin1Char('0'));
        // From here on conversationId() returns this id and isNewConversation() is false, before
        // any message has been sent.
        open = id;
        calls << QStringLiteral("create:") + id;
        return id;
    }
    void optimisticUpsertConversation(const QString &id, const QString &text) override
    {
        calls << QStringLiteral("upsert:") + id + QLatin1Char('|') + text;
    }
    core::Future<chat::SendMessageResult>
    sendMessage(const QString &text, const QString &conversationId, const core::JsonObject &metadata,
                const QStringList &paths, const QList<chat::ChatAttachmentPayloadDto> &inbound) override
    {
        calls << QStringLiteral("send:") + text;
        // The last braces make an unsettled promise for this send alone, so several sends can wait
        // side by side and be answered in any order.
        sends.append({text, conversationId, metadata, paths, inbound, {}});
        if (answerAt)
            sends.last().reply.resolve(*answerAt);
        return sends.last().reply.future();
    }
    void removeConversationById(const QString &id) override { calls << QStringLiteral("remove:") + id; }
    void remapConversationListId(const QString &from, const QString &to) override
    {
        calls << QStringLiteral("remap:") + from + QStringLiteral("->") + to;
    }
    void loadConversations() override { calls << QStringLiteral("load"); }
    core::Future<bool> stopAgent() override
    {
        calls << QStringLiteral("stop");
        // Every stop gets its own promise, so a test can tell a repeated stop from the first and
        // settle each apart.
        stops.append(core::Promise<bool>());
        if (stopAnswer)
            stops.last().resolve(*stopAnswer);
        return stops.last().future();
    }

    std::optional<QString> open;
    bool processing = false;
    bool holdsTips = false; // approvals wait or a failure asks for action
    int created = 0;
    QStringList calls; // in the order the composer asked
    QList<Send> sends;
    QList<core::Promise<bool>> stops;
    std::optional<chat::SendMessageResult> answerAt; // answer every send at once with this
    std::optional<bool> stopAnswer;
};

class FakeComposerUploader final : public chat::ComposerUploader {
public:
    // One upload call. The token and the two callbacks are kept so that a test can check for
    // cancellation and report progress or stages by hand.
    struct Upload {
        QString path;
        std::shared_ptr<core::CancelToken> token;
        chat::ChatUploadService::Progress progress;
        chat::ChatUploadService::StateReport stage;
        std::optional<QString> resumeId;
        core::Promise<Result> reply;
    };

    core::Future<Result> upload(const QString &path, std::shared_ptr<core::CancelToken> token,
                                chat::ChatUploadService::Progress progress,
                                chat::ChatUploadService::StateReport stage,
                                const std::optional<QString> &resumeId) override
    {
        uploads.append({path, std::move(token), std::move(progress), std::move(stage), resumeId, {}});
        return uploads.last().reply.future();
    }
    core::Future<chat::ChatUploadConstraintsDto> constraints() override
    {
        // Limits are read at the time of the call, so a test must set `limits` before the composer
        // asks.
        return core::Future<chat::ChatUploadConstraintsDto>::ready(limits);
    }

    // The payload an upload of that path succeeds with.
    static chat::ChatAttachmentPayloadDto payloadFor(const QString &path)
    {
        chat::ChatAttachmentPayloadDto p;
        // Only the last path segment counts: "/tmp/a/photo.png" gives the id "att-photo.png" and
        // the name "photo.png". Files of the same name in different folders therefore share an id.
        p.attachmentId = QStringLiteral("att-") + path.section(QLatin1Char('/'), -1);
        p.fileName = path.section(QLatin1Char('/'), -1);
        return p;
    }
    // `i` is the position in `uploads`, in the order the uploads were asked for, and must be
    // within the list.
    void succeed(int i)
    {
        chat::ChatMessageCoordinator::UploadedAttachments done;
        // The result is keyed by the full local path as it was passed to upload(), while the
        // payload carries just the file name.
        done.insert(uploads.at(i).path, payloadFor(uploads.at(i).path));
        uploads[i].reply.resolve(Result(done));
    }
    void fail(int i, const chat::ChatUploadException &e)
    {
        uploads[i].reply.resolve(Result(core::unexpected(chat::UploadFailure{e})));
    }

    QList<Upload> uploads;
    chat::ChatUploadConstraintsDto limits;
};

class FakeComposerClipboard final : public chat::ComposerClipboard {
public:
    QStringList filePaths() const override { return files; }
    QByteArray imagePng() const override { return png; }
    QString text() const override { return plain; }

    QStringList files;
    QByteArray png;
    QString plain;
};

// Records to the file it is given, so that a stop hands back a file that exists.
class FakeAudioRecorder final : public chat::AudioRecorder {
public:
    bool isEncoderSupported() const override { return encoder; }
    core::Expected<core::Done, QString> start(const QString &path) override
    {
        // The path is recorded before the error check, so refused starts count in `starts` too.
        starts << path;
        // An empty startError means that starting works.
        if (!startError.isEmpty())
            return core::unexpected(startError);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(recording);
        return core::Done{};
    }
    core::Future<StopResult> stop() override
    {
        ++stopsAsked;
        // Any value held here makes the stop fail, unlike startError, where emptiness decides.
        if (stopError)
            return core::Future<StopResult>::ready(core::unexpected(*stopError));
        // Hands back the path of the latest start. value() yields an empty string when the index
        // is out of range, so a stop without a start gives an empty path instead of an assertion.
        return core::Future<StopResult>::ready(
            StopResult(std::optional<QString>(starts.value(starts.size() - 1))));
    }
    // Counts only; a file written by start() stays on disk.
    void cancel() override { ++cancels; }
    // Lets the test play the microphone by passing a level to whoever listens to the recorder.
    void level(double dbfs) const { reportLevel(dbfs); }

    bool encoder = true;
    QString startError;
    std::optional<QString> stopError;
    QByteArray recording = QByteArrayLiteral("m4a audio");
    QStringList starts;
    int stopsAsked = 0;
    int cancels = 0;
};

class FakeMicrophonePermission final : public chat::MicrophonePermission {
public:
    core::Future<bool> request() override
    {
        ++asked;
        return core::Future<bool>::ready(granted);
    }
    bool granted = true;
    int asked = 0;
};

class RecordingHaptics final : public core::QentHapticsFeedback {
public:
    void light() override { asked << QStringLiteral("light"); }
    void medium() override { asked << QStringLiteral("medium"); }
    void selection() override { asked << QStringLiteral("selection"); }
    QStringList asked;
};

} // namespace osvara::test
