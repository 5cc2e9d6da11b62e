/*
 * Shows the agents and skills it was given as one list of cards and routes taps on them to
 * callbacks. A catalog state change rebuilds the list; the set of entries stays fixed, while agent
 * details come from the catalog. Taps carry only a card key, which is matched against the agents
 * of the latest rebuild and then the skills.
 */
#include "feature/store/view/your_collection_controller.h"

#include "feature/store/model/store_item.h"

using namespace Qt::StringLiterals;

namespace osvara::store {

// The catalog is read from _config because the parameter has already been moved from.
YourCollectionController::YourCollectionController(Config config, QObject *parent)
    : QObject(parent), _config(std::move(config)), _catalog(_config.catalog)
{
    if (_catalog)
        connect(_catalog, &ServiceCatalogController::stateChanged, this, &YourCollectionController::rebuild);
    rebuild();
}

void YourCollectionController::rebuild()
{
    _agents.clear();
    QList<StoreCard> cards;
    for (const ServicePack &given : _config.agents) {
        // The given copy is the fallback when there is no catalog or it does not list this id.
        ServicePack agent = given;
        if (_catalog) {
            for (const ServicePack &live : _catalog->state().packs) {
                if (live.id() == given.id()) {
                    agent = live;
                    break;
                }
            }
        }
        _agents.append(agent);
        cards.append(StoreCard::of(StoreItem::tool(agent), StoreCard::Style::collection, false));
    }
    for (const JsonObject &skill : _config.skills)
        cards.append(StoreCard::ownedSkill(StoreItem::skill(skill)));
    _entries.setCards(cards);
}

// Returns a copy, so the caller's agent survives a rebuild that clears _agents.
std::optional<ServicePack> YourCollectionController::agentOf(const QString &key) const
{
    for (const ServicePack &agent : _agents) {
        if (StoreItem::tool(agent).key() == key)
            return agent;
    }
    return std::nullopt;
}

void YourCollectionController::open(const QString &key)
{
    if (const auto agent = agentOf(key)) {
        // A matching agent ends the call even without a callback, so skills are tried only for
        // other keys.
        if (_config.openAgent)
            _config.openAgent(agent->id());
        return;
    }
    for (const JsonObject &skill : _config.skills) {
        const StoreItem item = StoreItem::skill(skill);
        if (item.key() == key && _config.openSkill) {
            _config.openSkill(item.id());
            return;
        }
    }
}

void YourCollectionController::activate(const QString &key)
{
    const auto agent = agentOf(key);
    if (agent && isInCollection(*agent) && usesAgentInChat(*agent, false)) {
        // Emitted before use so that the page is asked to close first. Skill keys and agents that
        // fail the test go to open instead.
        emit closeRequested();
        if (_config.use)
            _config.use(*agent);
        return;
    }
    open(key);
}

void YourCollectionController::release()
{
    deleteLater();
}

} // namespace osvara::store
