/*
 * Maps types to instances or factories and remembers registration order; a factory runs at the
 * first fetch and its result serves later ones.
 */
#include "core/locator/service_locator.h"

#include <algorithm>

namespace osvara::core {

void ServiceLocator::insert(std::type_index type, Entry entry)
{
    if (_entries.count(type))
        throw ServiceLocatorError(std::string("Type is already registered: ") + type.name());
    _entries.emplace(type, std::move(entry));
    _order.push_back(type);
}

std::shared_ptr<void> ServiceLocator::fetch(std::type_index type)
{
    auto it = _entries.find(type);
    if (it == _entries.end())
        throw ServiceLocatorError(std::string("Type is not registered in the locator: ") + type.name());
    Entry &entry = it->second;
    if (!entry.instance && entry.factory) {
        // Moved out and cleared before the call, so the factory runs only once.
        auto factory = std::move(entry.factory);
        entry.factory = {};
        auto built = factory();
        // Looked up afresh, since the factory may itself use the locator and change the entries.
        _entries[type].instance = std::move(built);
    }
    return _entries[type].instance;
}

void ServiceLocator::reset()
{
    // Releases the latest registrations first.
    for (auto it = _order.rbegin(); it != _order.rend(); ++it)
        _entries.erase(*it);
    _entries.clear();
    _order.clear();
}

ServiceLocator &locator()
{
    static ServiceLocator instance;
    return instance;
}

} // namespace osvara::core
