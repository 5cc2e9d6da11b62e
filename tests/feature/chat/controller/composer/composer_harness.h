#pragma once
// A composer over fakes: the chat, the uploader, the clipboard, the recorder and its permission,
// haptics, the workspace slots, the reply context and a clock that moves when the test says so.
#include "fake_composer_ports.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/composer/chat_composer_controller.h"
#include "feature/chat/controller/scheduled_reply_context_provider.h"
#include "feature/chat/controller/workspace_slots.h"
#include "wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace osvara::chat::test {

class ComposerHarness : public ::testing::Test {
protected:
    ComposerHarness() { build(); }

    void build()
    {
        ChatComposerController::Services s;
        s.chat = &chat;
        s.uploader = &uploads;
        s.clipboard = &clipboard;
        s.workspace = &workspace;
        s.replyContext = &replyContext;
        s.scheduler = &clock;
        s.haptics = &haptics;
        s.recorder = &recorder;
        s.permission = &permission;
        s.transcribe = [this](const QString &id, const QString &path) {
            transcriptions.append({id, path, {}});
            return transcriptions.last().reply.future();
        };
        s.showError = [this](const QString &m) { errors << m; };
        s.reportUploadFailure = [this](const ChatUploadException &e) { reported << e.message; };
        s.privacyNoticeSeen = [this] { return noticeSeen; };
        s.markPrivacyNoticeSeen = [this] { noticeSeen = true; };
        s.openMicrophoneSettings = [this] { ++settingsOpened; };
        s.temporaryDirectory = [this] { return dir.path(); };
        s.copyFile = copyFile;
        composer.reset();
        composer = std::make_unique<ChatComposerController>(s);
    }

    // Types the text with the caret at its end.
    void type(const QString &text) { composer->edit(text, int(text.size()), int(text.size())); }
    // Lets queued replies reach the composer.
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    const ComposerState &state() const { return composer->state(); }
    QString writeFile(const QString &name, const QByteArray &bytes = "data")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }
    // A file of that many bytes that takes no room on disk.
    QString sparseFile(const QString &name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.resize(size);
        return path;
    }
    // Attaches the files and lets their uploads succeed.
    void attachReady(const QStringList &paths)
    {
        const qsizetype first = uploads.uploads.size();
        composer->attachPaths(paths);
        for (qsizetype i = first; i < uploads.uploads.size(); ++i)
            uploads.succeed(int(i));
        settle();
    }
    static SendMessageResult ok(const QString &conversationId = {})
    {
        return {true, conversationId.isEmpty() ? std::nullopt : std::optional(conversationId),
                QStringLiteral("c-1")};
    }
    static RestResult reply(int status, const QJsonObject &body)
    {
        QJsonObject envelope = body;
        envelope.insert(QStringLiteral("statusCode"), status);
        return std::optional<core::ServerResponse>(core::ServerResponse::fromJson(envelope).value());
    }

    struct Transcription {
        QString clientRequestId;
        QString path;
        core::Promise<RestResult> reply;
    };

    QTemporaryDir dir;
    // The drop's copier (runs on a worker); empty: the composer's own.
    std::function<bool(const QString &, const QString &)> copyFile;
    osvara::test::FakeScheduler clock;
    osvara::test::FakeComposerChat chat;
    osvara::test::FakeComposerUploader uploads;
    osvara::test::FakeComposerClipboard clipboard;
    osvara::test::FakeAudioRecorder recorder;
    osvara::test::FakeMicrophonePermission permission;
    osvara::test::RecordingHaptics haptics;
    WorkspaceSlots workspace;
    ScheduledReplyContextProvider replyContext;
    QList<Transcription> transcriptions;
    QStringList errors;
    QStringList reported;
    bool noticeSeen = true;
    int settingsOpened = 0;
    std::unique_ptr<ChatComposerController> composer;
};

} // namespace osvara::chat::test
