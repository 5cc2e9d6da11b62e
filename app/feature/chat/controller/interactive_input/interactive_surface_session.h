#pragma once
// InteractiveSurfaceSession: the working state of answering one interactive request: the surface
// built from the request's generative-UI messages with its answers at "/values", the errors per
// field, the uploads of attachment fields with the tokens of their transfers, and the submitting
// flag. A request that is not supported, or whose messages cannot be applied, still gives a
// session, with initError set and no surface. UI thread only.
#include "core/http/http_types.h"
#include "feature/chat/controller/interactive_input/genui_surface_controller.h"
#include "feature/chat/controller/interactive_input/interactive_upload_item.h"
#include "feature/chat/model/interactive_request_data.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <memory>
#include <optional>

namespace osvara::chat {

class InteractiveSurfaceSession : public QObject {
    Q_OBJECT
public:
    static constexpr auto cardName = "OsvaraAskCard";
    static constexpr auto valuesPath = "/values";
    static constexpr auto unsupportedMessage = "Unsupported interactive surface";
    static constexpr auto replacedReason = "Attachment upload replaced";
    static constexpr auto removedReason = "Attachment removed";
    static constexpr auto closedReason = "Interactive request closed";

    explicit InteractiveSurfaceSession(InteractiveRequestData request, QObject *parent = nullptr);
    ~InteractiveSurfaceSession() override;

    // The one catalog of interactive input: "OsvaraAskCard" with exactly "request" and "values".
    static std::shared_ptr<const GenUiCatalog> interactiveCatalog();
    // "ask-" and the request id.
    static QString surfaceIdOf(const QString &requestId);

    const InteractiveRequestData &request() const { return _request; }
    const std::optional<QString> &initError() const { return _initError; }
    // The surface exists and its answers are watched.
    bool hasSurface() const { return _surface != nullptr && _valuesSubscription != 0; }
    const GenUiSurface *surface() const { return _surface; }

    // A copy of the map at "/values"; empty without a surface or such a map.
    core::JsonObject currentValues() const;
    // Writes "/values/<field id>"; nothing without a surface.
    void updateValue(const QString &fieldId, const core::JsonValue &value);

    const QMap<QString, QString> &fieldErrors() const { return _fieldErrors; }
    // A non-empty message sets the field's entry; none or an empty one removes it.
    void setFieldError(const QString &fieldId, const std::optional<QString> &message);

    bool isSubmitting() const { return _submitting; }
    void setSubmitting(bool submitting);

    int requiredCount() const;
    int completedRequiredCount() const;

    const QList<InteractiveUploadItem> &uploads() const { return _uploads; }
    QList<ChatAttachmentPayloadDto> uploadedAttachments() const;
    bool hasActiveUploads() const;
    bool hasUploadFailures() const;

    // A new token that owns the key; an earlier transfer of the same key is cancelled.
    std::shared_ptr<core::CancelToken> beginUpload(const QString &fieldId, const QString &localPath);
    bool ownsUploadToken(const QString &fieldId, const QString &localPath,
                         const std::shared_ptr<core::CancelToken> &token) const;
    void finishUpload(const QString &fieldId, const QString &localPath,
                      const std::shared_ptr<core::CancelToken> &token);
    bool containsUpload(const QString &fieldId, const QString &localPath) const;
    // Inserts the item, or replaces the one of the same file in place; the field's value follows.
    void upsertUpload(const InteractiveUploadItem &item);
    // Cancels its transfer and drops it; the field's value follows.
    void removeUpload(const InteractiveUploadItem &item);

    // Cancels the running transfers and releases the surface; runs once, also on destruction.
    void dispose();
    bool isDisposed() const { return _disposed; }

signals:
    void valuesChanged();
    void fieldErrorsChanged();
    void uploadsChanged();
    void submittingChanged();

private:
    static QString uploadKey(const QString &fieldId, const QString &localPath);
    void syncAttachmentValue(const QString &fieldId);
    core::Expected<core::Done, core::FormatError> build();

    InteractiveRequestData _request;
    std::shared_ptr<const GenUiCatalog> _catalog;
    std::unique_ptr<GenUiSurfaceController> _controller;
    GenUiSurface *_surface = nullptr;
    GenUiDataModel::SubscriptionId _valuesSubscription = 0;
    std::optional<QString> _initError;
    QList<InteractiveUploadItem> _uploads;
    QMap<QString, QString> _fieldErrors;
    bool _submitting = false;
    QHash<QString, std::shared_ptr<core::CancelToken>> _uploadTokens;
    bool _disposed = false;
};

} // namespace osvara::chat
