#pragma once
// A boot loader: asynchronous work run at boot, then a finishing step (nothing by default).
#include "core/async/future.h"

namespace osvara::core {

class QentBootLoader {
public:
    virtual ~QentBootLoader() = default;
    virtual Future<Done> boot() = 0;
    virtual Future<Done> finished() { return Future<Done>::ready(Done{}); }
};

} // namespace osvara::core
