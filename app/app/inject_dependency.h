#pragma once
// Registers every long-lived service in the locator, in order, and configures the shared HTTP client.
#include <memory>

namespace osvara::core {
class HttpClient;
}

namespace osvara::app {

void injectDependency();

// The shared HTTP client after (re)applying its interceptors (once), base address and time-outs.
core::HttpClient &httpConfig();

} // namespace osvara::app
