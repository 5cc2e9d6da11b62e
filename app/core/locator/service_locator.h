#pragma once
// The service locator: long-lived singletons by type, eager (registered as built) or lazy (built
// and kept at the first fetch). Used where boot builds the application scope, never inside methods.
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace osvara::core {

class ServiceLocatorError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ServiceLocator {
public:
    template <typename T> void registerSingleton(std::shared_ptr<T> instance)
    {
        insert(typeid(T), Entry{std::static_pointer_cast<void>(std::move(instance)), {}});
    }

    template <typename T> void registerLazySingleton(std::function<std::shared_ptr<T>()> factory)
    {
        insert(typeid(T),
               Entry{{}, [f = std::move(factory)]() { return std::static_pointer_cast<void>(f()); }});
    }

    template <typename T> bool isRegistered() const { return _entries.count(typeid(T)) > 0; }

    // Fails with ServiceLocatorError when T is not registered.
    template <typename T> T &get() { return *static_cast<T *>(fetch(typeid(T)).get()); }

    template <typename T> std::shared_ptr<T> getShared()
    {
        return std::static_pointer_cast<T>(fetch(typeid(T)));
    }

    // Registered types in registration order (for diagnostics and tests).
    const std::vector<std::type_index> &order() const { return _order; }

    // Empties the locator (tests only); instances are released in reverse order of registration.
    void reset();

private:
    struct Entry {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
    };
    void insert(std::type_index type, Entry entry);
    std::shared_ptr<void> fetch(std::type_index type);

    std::unordered_map<std::type_index, Entry> _entries;
    std::vector<std::type_index> _order;
};

// The process-wide locator.
ServiceLocator &locator();

} // namespace osvara::core
