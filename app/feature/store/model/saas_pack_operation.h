#pragma once
// SaasPackOperation: one server-side operation on an agent's pack (enable, disable, sync, update,
// rollback), as the store's replies and the realtime event "saas.operation.updated" carry it.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class SaasPackOperation {
public:
    static SaasPackOperation fromJson(const JsonObject &json);
    // The operation object of an event payload: its "operation" object, else the payload itself.
    static JsonObject eventObject(const JsonObject &payload);

    const QString &operationId() const { return _operationId; }
    const QString &packId() const { return _packId; }
    const QString &kind() const { return _kind; }
    const QString &state() const { return _state; }
    qint64 generation() const { return _generation; }
    qint64 downloadedBytes() const { return _downloadedBytes; }
    std::optional<qint64> totalBytes() const { return _totalBytes; }
    // Clamped to 0..100; absent unless the value was a number.
    std::optional<double> percentage() const { return _percentage; }
    const std::optional<QString> &code() const { return _code; }
    const std::optional<QString> &message() const { return _message; }
    const std::optional<QString> &stage() const { return _stage; }
    const std::optional<QString> &causeCode() const { return _causeCode; }

    // "ready", "failed" or "cancelled".
    bool isTerminal() const;
    bool isRunning() const { return !isTerminal(); }
    // Queued up to health checking; activating and any unknown state cannot be cancelled.
    bool canCancel() const;
    // A failed operation of one of the five kinds.
    bool canRetry() const;
    // Downloading with a known percentage.
    bool hasDeterminateProgress() const;
    // The friendly failure, the wait for the runtime, or the bytes downloaded; else none.
    std::optional<QString> progressDetail() const;

    // A number truncated, any other value's text form read as a decimal integer, else 0.
    static qint64 asInt(const JsonValue &value);

private:
    SaasPackOperation() = default;
    QString _friendlyError() const;
    std::optional<QString> _connectionError(const std::optional<QString> &fallback) const;

    QString _operationId;
    QString _packId;
    QString _kind;
    QString _state;
    qint64 _generation = 0;
    qint64 _downloadedBytes = 0;
    std::optional<qint64> _totalBytes;
    std::optional<double> _percentage;
    std::optional<QString> _code;
    std::optional<QString> _message;
    std::optional<QString> _stage;
    std::optional<QString> _causeCode;
};

} // namespace osvara::store
