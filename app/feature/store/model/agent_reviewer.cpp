/*
 * Builds a reviewer from JSON, picking the fallback name before trimming, so trimming applies to
 * whichever text was chosen.
 */
#include "feature/store/model/agent_reviewer.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

AgentReviewer AgentReviewer::fromJson(const JsonObject &json)
{
    AgentReviewer r;
    r.firstName = json::text(json.value(u"firstName"_s), u"Osvara user"_s).trimmed();
    r.avatarUrl = json::text(json.value(u"avatarUrl"_s)).trimmed();
    return r;
}

} // namespace osvara::store
