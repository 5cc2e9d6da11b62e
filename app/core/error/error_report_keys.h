#pragma once
// Wire strings of error reporting.
#include <QtGlobal>

namespace osvara::core::error_keys {

inline constexpr char envelopeContentType[] = "application/x-sentry-envelope";
inline constexpr char authHeader[] = "x-sentry-auth";
inline constexpr int protocolVersion = 7;
inline constexpr char platform[] = "native";
inline constexpr char levelError[] = "error";
inline constexpr char levelFatal[] = "fatal";
inline constexpr char loggerName[] = "SenrtyClientReporter";

} // namespace osvara::core::error_keys
