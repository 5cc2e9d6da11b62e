/*
 * Reads an operation leniently from JSON and answers what may be done with it and what to tell the
 * user. Missing or odd fields fall back to defaults instead of failing the read. The state drives
 * the answers, joined by the kind for a retry and by the byte counts for the progress text. For a
 * failed operation the error code picks the sentence, and the stage and cause fill in where the
 * code alone says too little.
 */
#include "feature/store/model/saas_pack_operation.h"

#include "core/json/json_read.h"
#include "feature/store/model/store_format.h"
#include "feature/store/model/store_keys.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {

qint64 SaasPackOperation::asInt(const JsonValue &value)
{
    // Numbers are tried first, then text: "12" gives 12, while text that does not parse gives 0.
    if (const auto number = json::truncatedNumber(value))
        return *number;
    const auto form = json::asText(value);
    if (!form)
        return 0;
    return core::json::parseIntegerText(*form).value_or(0);
}

SaasPackOperation SaasPackOperation::fromJson(const JsonObject &json)
{
    SaasPackOperation o;
    o._operationId = json::text(json.value(u"operationId"_s));
    o._packId = json::text(json.value(u"packId"_s));
    o._kind = json::text(json.value(u"kind"_s));
    // Without a state the operation counts as queued, and so as running and cancellable.
    o._state = json::text(json.value(u"state"_s), keys::operationQueued);
    o._generation = asInt(json.value(u"generation"_s));
    o._downloadedBytes = asInt(json.value(u"downloadedBytes"_s));
    // An absent total stays none, while an unreadable one becomes 0; the progress text treats both
    // as an unknown size.
    if (const JsonValue total = json.value(u"totalBytes"_s); !core::json::isAbsent(total))
        o._totalBytes = asInt(total);
    // Unlike the byte counts, a percentage sent as text is not read, so "40" leaves it none; 140
    // becomes 100.
    if (const JsonValue percentage = json.value(u"percentage"_s);
        percentage.isInteger() || percentage.isDouble())
        o._percentage = std::clamp(percentage.toDouble(), 0.0, 100.0);
    // Without an error object all four fields stay none, and a failure then has an empty text.
    if (const JsonValue error = json.value(u"error"_s); error.isMap()) {
        const JsonObject e = error.toMap();
        o._code = json::asText(e.value(u"code"_s));
        o._message = json::asText(e.value(u"message"_s));
        o._stage = json::asText(e.value(u"stage"_s));
        o._causeCode = json::asText(e.value(u"causeCode"_s));
    }
    return o;
}

JsonObject SaasPackOperation::eventObject(const JsonObject &payload)
{
    if (const JsonValue wrapped = payload.value(u"operation"_s); wrapped.isMap())
        return wrapped.toMap();
    return payload;
}

bool SaasPackOperation::isTerminal() const
{
    // A state not listed here counts as running, so a new final state must be added or the
    // operation never appears finished.
    return _state == keys::operationReady || _state == keys::operationFailed ||
           _state == keys::operationCancelled;
}

bool SaasPackOperation::canCancel() const
{
    // The match is exact; a new state stays uncancellable until it is listed.
    static const QStringList cancellable{
        keys::operationQueued, u"waiting_for_runtime"_s, u"starting_runtime"_s, u"resolving"_s,
        u"downloading"_s,      u"verifying"_s,           u"extracting"_s,       u"health_checking"_s};
    return cancellable.contains(_state);
}

bool SaasPackOperation::canRetry() const
{
    // The kind is checked too, so a failed operation whose kind is missing or unknown offers no
    // retry.
    static const QStringList kinds{keys::kindEnable, u"disable"_s, u"sync"_s, u"update"_s, u"rollback"_s};
    return _state == keys::operationFailed && kinds.contains(_kind);
}

bool SaasPackOperation::hasDeterminateProgress() const
{
    return _state == u"downloading"_s && _percentage.has_value();
}

std::optional<QString> SaasPackOperation::progressDetail() const
{
    // A failed operation always gets a value here, though it may be an empty string, so callers
    // cannot take presence to mean there is text.
    if (_state == keys::operationFailed)
        return _friendlyError();
    if (_state == u"waiting_for_runtime"_s)
        return u"Installation will continue when the runtime is available."_s;
    if (_state == u"downloading"_s) {
        // A total of 0 would make "of" meaningless, so it falls through to the bytes alone; with
        // no bytes yet either, there is no detail.
        if (_totalBytes && *_totalBytes > 0)
            return formatByteSize(_downloadedBytes) + u" of "_s + formatByteSize(*_totalBytes);
        if (_downloadedBytes > 0)
            return formatByteSize(_downloadedBytes) + u" downloaded"_s;
    }
    return std::nullopt;
}

QString SaasPackOperation::_friendlyError() const
{
    // Codes are compared in upper case, so a lower-case code finds the same sentence.
    const QString code = _code.value_or(QString()).toUpper();
    if (code == u"RUNTIME_NOT_PROVISIONED"_s || code == u"RUNTIME_UNAVAILABLE"_s)
        return u"Your runtime is unavailable. Installation will continue after it reconnects."_s;
    if (code == u"INSUFFICIENT_DISK_SPACE"_s)
        return u"There is not enough free space in your runtime to install this Agent."_s;
    if (code == u"BUNDLE_CHECKSUM_MISMATCH"_s || code == u"OCI_BUNDLE_DIGEST_MISMATCH"_s ||
        code == u"OCI_MANIFEST_DIGEST_MISMATCH"_s)
        return u"The downloaded artifact did not pass integrity verification."_s;
    // The dereference holds because a fallback text is passed: the helper returns none only when
    // its fallback is none.
    if (code == u"OCI_TOKEN_REQUEST_FAILED"_s || code == u"OCI_TOKEN_REQUEST_FAILED_TIMEOUT"_s)
        return *_connectionError(u"Artifact authorization expired or could not be renewed."_s);
    if (code == u"HEALTH_CHECK_FAILED"_s || code == u"HEALTH_CHECK_TIMEOUT"_s)
        return u"The Agent was downloaded but failed its startup health check."_s;
    if (code == u"INCOMPATIBLE_AGENT"_s)
        return u"Update Osvara before installing this Agent."_s;
    if (code == u"RUNTIME_PROGRESS_TIMEOUT"_s)
        return u"The runtime stopped responding while applying this Agent."_s;
    if (code == u"RUNTIME_RESTARTED_DURING_OPERATION"_s)
        return u"The runtime restarted while applying this Agent."_s;
    if (code == u"DATABASE_UNAVAILABLE"_s)
        return u"The Osvara database connection was temporarily unavailable."_s;
    if (code == u"CACHE_UNAVAILABLE"_s)
        return u"The Osvara cache connection was temporarily unavailable."_s;
    // For any other code, a known cause is preferred to the server's own message; with neither,
    // the text is empty.
    return _connectionError(_message).value_or(QString());
}

std::optional<QString> SaasPackOperation::_connectionError(const std::optional<QString> &fallback) const
{
    const QString stage = _stage.value_or(QString()).trimmed();
    const QString cause = _causeCode.value_or(QString()).trimmed().toUpper();
    if (stage.isEmpty() && cause.isEmpty())
        return fallback;
    QString phrase;
    // A cause not listed is shown as its upper-cased code: "epipe" gives "connection error EPIPE".
    if (cause == u"ENOTFOUND"_s || cause == u"EAI_AGAIN"_s)
        phrase = u"DNS lookup failed"_s;
    else if (cause == u"ECONNREFUSED"_s)
        phrase = u"the connection was refused"_s;
    else if (cause == u"ECONNRESET"_s)
        phrase = u"the connection was reset"_s;
    else if (cause == u"ETIMEDOUT"_s || cause == u"TIMEOUT"_s)
        phrase = u"the connection timed out"_s;
    else if (cause == u"CERT_HAS_EXPIRED"_s || cause == u"DEPTH_ZERO_SELF_SIGNED_CERT"_s ||
             cause == u"UNABLE_TO_VERIFY_LEAF_SIGNATURE"_s)
        phrase = u"TLS certificate validation failed"_s;
    else if (!cause.isEmpty())
        phrase = u"connection error "_s + cause;
    // Reached with a stage but no cause, which is too little for a sentence.
    if (phrase.isEmpty())
        return fallback;
    QString text = u"Agent delivery failed"_s;
    // Replacing works in place, so a copy is changed. Stage "manifest_fetch" with cause
    // "ECONNRESET" gives "Agent delivery failed during manifest fetch: the connection was reset."
    if (!stage.isEmpty())
        text += u" during "_s + QString(stage).replace(u'_', u' ');
    return text + u": "_s + phrase + u"."_s;
}

} // namespace osvara::store
