#pragma once
// ChatUploadService: turns local files into stored attachments. It checks the files against the
// server's limits, hashes each one streaming from disk, presigns the single uploads in one batch
// and sends each file's bytes straight to storage (one PUT, or the resumable multipart upload for
// large audio and video), reporting progress as it goes. Runs on the UI thread.
#include "core/async/future.h"
#include "core/http/http_client.h"
#include "core/network/rest_reply.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"
#include "feature/chat/model/chat_multipart_part_dto.h"
#include "feature/chat/model/chat_multipart_upload_dto.h"
#include "feature/chat/model/chat_presigned_upload_dto.h"
#include "feature/chat/model/chat_upload_constraints_dto.h"
#include "feature/chat/model/chat_upload_file_dto.h"
#include "feature/chat/model/chat_upload_phase.h"
#include "feature/chat/model/upload/upload_failure.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::chat {

class MessageNetworkService;

// One accepted path: the announced file record, its kind and the local path.
struct PreparedUploadFile {
    ChatUploadFileDto file;
    QString kind;
    QString path;
};

class ChatUploadService : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(const QString &path, double fraction)>;
    using StateReport = std::function<void(const QString &path, ChatUploadPhase phase,
                                           std::optional<double> fraction, std::optional<QString> uploadId)>;
    using CancelTokens = QHash<QString, std::shared_ptr<core::CancelToken>>;
    using Result = core::Expected<QList<ChatAttachmentPayloadDto>, UploadFailure>;
    // What the multipart steps report: phase, fraction or none, upload id.
    using PhaseReport =
        std::function<void(ChatUploadPhase phase, std::optional<double> fraction, const QString &uploadId)>;

    // Bytes hashed per event-loop turn.
    static constexpr qint64 hashChunkBytes = 1 << 20;

    explicit ChatUploadService(std::shared_ptr<MessageNetworkService> service, QObject *parent = nullptr);

    // One attachment per path, in the paths' order, or the first failure. `progress` is required.
    core::Future<Result>
    uploadInboundAttachments(const QStringList &paths, const CancelTokens &cancelTokens, Progress progress,
                             StateReport onAttachmentUploadState = {},
                             const QHash<QString, QString> &resumeMultipartUploadIds = {});

    // The constraints in force; never fails (defaults when the server's cannot be had).
    core::Future<ChatUploadConstraintsDto> getConstraints();

    // The client of the storage transfers: no interceptors, 80-second time-outs.
    core::HttpClient &storageClient() { return _storage; }
    // The clock of the constraints cache (tests).
    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

    // The multipart steps, public for the pipeline's own tests.
    core::Future<core::Expected<ChatAttachmentPayloadDto, UploadFailure>>
    uploadMultipart(const PreparedUploadFile &file, std::shared_ptr<core::CancelToken> cancelToken,
                    PhaseReport report, const std::optional<QString> &resumeId);
    core::Future<core::Expected<ChatMultipartPartDto, UploadFailure>>
    uploadMultipartPart(const PreparedUploadFile &file, const ChatMultipartUploadDto &plan, qint64 partNumber,
                        std::shared_ptr<core::CancelToken> cancelToken,
                        std::function<void(qint64 sent)> partProgress);

    // Maps a failed backend call to the user's failure; `kind` names the file in the texts.
    static ChatUploadException uploadException(const core::RestFailure &failure,
                                               const std::optional<QString> &uploadId, const QString &kind);
    static ChatUploadException uploadException(const core::HttpError &error,
                                               const std::optional<QString> &uploadId, const QString &kind);

private:
    using PrepareResult = core::Expected<PreparedUploadFile, UploadFailure>;
    core::Future<PrepareResult> prepare(const QString &path, const ChatUploadConstraintsDto &constraints,
                                        std::optional<QString> resumeId, StateReport report);
    core::Future<core::Expected<QString, LocalFileError>> hashFile(const QString &path, qint64 length,
                                                                   std::function<void(double)> onFraction);
    core::Future<core::Expected<core::Done, UploadFailure>>
    putFileWithProgress(const PreparedUploadFile &file, const ChatPresignedUploadDto &presigned,
                        std::shared_ptr<core::CancelToken> cancelToken,
                        std::function<void(double)> onFraction);

    std::shared_ptr<MessageNetworkService> _service;
    core::HttpClient _storage;
    std::optional<ChatUploadConstraintsDto> _constraints;
    QDateTime _constraintsValidUntil;
    std::function<QDateTime()> _clock;
};

} // namespace osvara::chat
