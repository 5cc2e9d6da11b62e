#pragma once
// The words an agent is found by: keywords, intents, synonyms and examples.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class ServicePackDiscovery {
public:
    // Four empty lists.
    ServicePackDiscovery() = default;
    static ServicePackDiscovery fromJson(const JsonObject &json);

    const QStringList &keywords() const { return _keywords; }
    const QStringList &intents() const { return _intents; }
    const QStringList &synonyms() const { return _synonyms; }
    const QStringList &examples() const { return _examples; }

private:
    QStringList _keywords;
    QStringList _intents;
    QStringList _synonyms;
    QStringList _examples;
};

} // namespace osvara::store
