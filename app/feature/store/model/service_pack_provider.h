#pragma once
// One provider (a connected service such as a mail account) of an agent's manifest.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class ServicePackProvider {
public:
    static ServicePackProvider fromJson(const JsonObject &json);

    const QString &id() const { return _id; }
    const QString &name() const { return _name; }
    const QStringList &capabilities() const { return _capabilities; }
    const QString &logoUrl() const { return _logoUrl; }
    const QString &status() const { return _status; }

    // The status, trimmed, lower-cased and without white space, is "comingsoon".
    bool isComingSoon() const;
    // "Coming soon"; else the readable capabilities but "auth", joined by ", ", or
    // "No capabilities listed" when none is left.
    QString displayCapabilitiesSummary() const;

private:
    ServicePackProvider() = default;
    QString _id;
    QString _name;
    QStringList _capabilities;
    QString _logoUrl;
    QString _status;
};

} // namespace osvara::store
