#pragma once
// AttachmentAccessResolver: turns a private attachment locator ("osvara-attachment://<id>/...")
// into a short-lived download address. Answers stay in memory until 30 seconds before they
// expire; concurrent callers of one attachment share one request; transient failures are retried
// (3 attempts, 150 ms and 300 ms apart). Any other text passes through trimmed. UI thread only.
#include "core/async/future.h"
#include "core/http/http_client.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::chat {

struct AttachmentAccessResult {
    QString url;         // never empty
    QDateTime expiresAt; // local time at which the address stops working
};

class AttachmentAccessResolver : public QObject {
    Q_OBJECT
public:
    static constexpr int refreshMarginSeconds = 30;
    static constexpr int defaultLifetimeSeconds = 3600;
    static constexpr int maxAttempts = 3;
    static constexpr int retryStepMs = 150;

    explicit AttachmentAccessResolver(std::shared_ptr<core::HttpClient> client, QObject *parent = nullptr);

    // The download address of a private locator, the trimmed text itself for anything else, or
    // none (blank text, or no access could be had). Never fails.
    core::Future<std::optional<QString>> resolve(const QString &locator, bool forceRefresh = false);
    // The cached address while it is still usable; never starts a request.
    std::optional<QString> cachedUrl(const QString &locator) const;
    // Forgets the cached address of a locator's attachment; a request in flight goes on.
    void invalidate(const QString &locator);

    // The attachment id of a locator: its host, lower-cased and trimmed; none for other texts.
    static std::optional<QString> attachmentId(const QString &locator);

    void setClock(std::function<QDateTime()> clock) { _clock = std::move(clock); }

private:
    using Access = std::optional<AttachmentAccessResult>;
    core::Future<Access> requestAccess(const QString &id);
    void attempt(const QString &id, int number, core::Promise<Access> promise);
    bool isUsable(const AttachmentAccessResult &result) const;
    static bool isRetryableAccessError(const core::HttpError &error);

    std::shared_ptr<core::HttpClient> _client;
    std::function<QDateTime()> _clock;
    QHash<QString, AttachmentAccessResult> _cache;
    struct InFlight {
        quint64 serial = 0;
        core::Future<Access> future;
    };
    QHash<QString, InFlight> _inFlight;
    quint64 _serial = 0;
};

} // namespace osvara::chat
