#include "feature/store/model/saas_pack_operation.h"

#include "core/json/json_read.h"
#include "feature/store/model/store_keys.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::store {

qint64 SaasPackOperation::asInt(const JsonValue &value)
{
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
    o._state = json::text(json.value(u"state"_s), keys::operationQueued);
    o._generation = asInt(json.value(u"generation"_s));
    o._downloadedBytes = asInt(json.value(u"downloadedBytes"_s));
    if (const JsonValue total = json.value(u"totalBytes"_s); !core::json::isAbsent(total))
        o._totalBytes = asInt(total);
    if (const JsonValue percentage = json.value(u"percentage"_s);
        percentage.isInteger() || percentage.isDouble())
        o._percentage = std::clamp(percentage.toDouble(), 0.0, 100.0);
    if (const JsonValue error = json.value(u"error"_s); error.isMap()) {
        const JsonObject e = error.toMap();
        o._code = json::asText(e.value(u"code"_s));
        o._message = json::asText(e.value(u"message"_s));
        o._stage = json::asText(e.value(u"stage"_s));
        o._causeCode = json::asText(e.value(u"causeCode"_s));
    }
    return o;
}

bool SaasPackOperation::isTerminal() const
{
    return _state == keys::operationReady || _state == keys::operationFailed ||
           _state == keys::operationCancelled;
}

bool SaasPackOperation::canCancel() const
{
    static const QStringList cancellable{
        keys::operationQueued, u"waiting_for_runtime"_s, u"starting_runtime"_s, u"resolving"_s,
        u"downloading"_s,      u"verifying"_s,           u"extracting"_s,       u"health_checking"_s};
    return cancellable.contains(_state);
}

} // namespace osvara::store
