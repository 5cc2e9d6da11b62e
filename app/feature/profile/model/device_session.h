#pragma once
// DeviceSession: one signed-in session as "/devices/sessions" describes it, and the texts a
// session's row shows. Every field but the id may be absent; the backend's other keys are ignored.
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace osvara::profile {

struct DeviceSession {
    QString sessionId; // trimmed; empty when missing or blank
    std::optional<QString> ipAddress;
    std::optional<QString> appName;
    std::optional<QString> appVersion;
    std::optional<QString> os;
    std::optional<QString> model;
    bool current = false;
    std::optional<QDateTime> lastSeenAt;

    static DeviceSession fromJson(const QJsonObject &json);
    // The sessions of a reply body: its "data" object's "sessions" list, object entries with an id
    // only, in the order sent; anything else gives none.
    static QList<DeviceSession> listFrom(const QJsonValue &body);
    // A boolean as given; any other value only when its text is "true" in any case.
    static bool readCurrent(const QJsonValue &value);
    // ISO 8601 with "T" or a blank before the time; seconds, fraction and zone optional (no zone:
    // local time); none when unreadable.
    static std::optional<QDateTime> readTime(const QJsonValue &value);

    // "model • OS", the one given, or "Unknown device".
    QString title() const;
    // App and version, "IP: " address and the last-seen time, a line each; "Session: " and the id
    // when none applies.
    QString subtitle() const;
    // Whether the OS names a desktop (mac, windows, linux); else a phone.
    bool isDesktop() const;
    // Local time as 2025-03-07 9:05 PM.
    static QString formatDateTime(const QDateTime &time);

    bool operator==(const DeviceSession &) const = default;
};

} // namespace osvara::profile
