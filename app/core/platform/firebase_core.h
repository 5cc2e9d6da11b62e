#pragma once
// Stand-in for the push/analytics platform's initialisation: nothing to initialise on this system.
#include "core/async/future.h"

namespace osvara::core {

class FirebaseCore {
public:
    static Future<Done> initializeApp()
    {
        _initialized = true;
        return Future<Done>::ready(Done{});
    }
    static bool isInitialized() { return _initialized; }

private:
    static inline bool _initialized = false;
};

} // namespace osvara::core
