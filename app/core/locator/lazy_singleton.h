#pragma once
// A service built at its first use, reachable both through the locator and through this handle, so
// that what needs it can hold the handle from the start instead of asking the locator later.
#include "core/locator/service_locator.h"

#include <functional>
#include <memory>
#include <utility>

namespace osvara::core {

template <typename T> class LazySingleton {
public:
    explicit LazySingleton(std::function<std::shared_ptr<T>()> make) : _make(std::move(make)) {}

    // Builds the instance at the first call; later calls answer the same one.
    std::shared_ptr<T> shared()
    {
        if (!_instance && _make) {
            auto make = std::move(_make);
            _make = nullptr;
            _instance = make();
        }
        return _instance;
    }
    T &get() { return *shared(); }
    T *operator->() { return shared().get(); }

private:
    std::function<std::shared_ptr<T>()> _make;
    std::shared_ptr<T> _instance;
};

template <typename T> using Lazy = std::shared_ptr<LazySingleton<T>>;

// Registers T in the locator as a lazy singleton and answers its handle; both give the one instance.
template <typename T> Lazy<T> registerLazy(ServiceLocator &l, std::function<std::shared_ptr<T>()> make)
{
    auto lazy = std::make_shared<LazySingleton<T>>(std::move(make));
    l.registerLazySingleton<T>([lazy] { return lazy->shared(); });
    return lazy;
}

} // namespace osvara::core
