#pragma once
// The backend's REST envelope {"statusCode", "message", "data", "error"} on the client's side.
#include "core/async/expected.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace osvara::core {

class ServerResponse {
public:
    // Reads an envelope; fails (with the reason) only when "statusCode" is present and not an integer.
    // A missing or non-text "message" reads as "Response received", a missing "error" as " Please try again".
    [[nodiscard]] static Expected<ServerResponse, QString> fromJson(const QJsonObject &json);

    // The envelope of an empty object: no status code, not a success.
    ServerResponse() = default;

    const QJsonObject &json() const { return _json; }
    std::optional<int> statusCode() const { return _statusCode; }
    // The "data" value unchanged; undefined when absent.
    const QJsonValue &data() const { return _data; }
    const QString &message() const { return _message; }
    const QString &error() const { return _error; }
    // True exactly when statusCode is present and within 200..299.
    bool isSuccess() const { return _isSuccess; }
    // The server's own non-blank "message", absent when the envelope carried none.
    std::optional<QString> serverMessage() const;

    // Equal when json, message, error, success and status code are equal.
    bool operator==(const ServerResponse &other) const;

private:
    QJsonObject _json;
    std::optional<int> _statusCode;
    QJsonValue _data = QJsonValue(QJsonValue::Undefined);
    QString _message = QStringLiteral("Response received");
    QString _error = QStringLiteral(" Please try again");
    bool _isSuccess = false;
};

} // namespace osvara::core
