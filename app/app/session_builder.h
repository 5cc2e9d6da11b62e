#pragma once
// The session's services: the keychain behind its secrets, the analytics hooks of sign-in and
// sign-out, the request interceptors, the gateway socket, the shared HTTP client and the device
// information with the forced-update check over it.
#include <memory>

namespace osvara::core {
class HttpClient;
class QentDeviceInfo;
class ServiceLocator;
} // namespace osvara::core

namespace osvara::app {

// Answers the device information's holder, which start-up fills.
std::shared_ptr<core::QentDeviceInfo> buildSession(core::ServiceLocator &l);

// The shared HTTP client after (re)applying its interceptors (once), base address and time-outs.
core::HttpClient &httpConfig();

} // namespace osvara::app
