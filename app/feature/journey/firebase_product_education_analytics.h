#pragma once
// FirebaseProductEducationAnalytics: where the lessons' and the tip's events go, the platform's
// analytics and never the application's own event queue; a failed log is ignored.
#include <QJsonObject>
#include <QString>

namespace osvara::journey {

class FirebaseProductEducationAnalytics {
public:
    void log(const QString &name, const QJsonObject &parameters = {}) const;
};

} // namespace osvara::journey
