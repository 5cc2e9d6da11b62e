#pragma once
// Wire strings of the realtime gateway and of the Socket.IO protocol under it.

namespace osvara::socketio::keys {

inline constexpr char socketIoPath[] = "/socket.io";
inline constexpr char engineIoQuery[] = "EIO=4&transport=websocket";
inline constexpr char defaultNamespace[] = "/";

// Disconnect reasons, as the reference client names them.
inline constexpr char reasonServerDisconnect[] = "io server disconnect";
inline constexpr char reasonClientDisconnect[] = "io client disconnect";
inline constexpr char reasonPingTimeout[] = "ping timeout";
inline constexpr char reasonTransportClose[] = "transport close";
inline constexpr char reasonTransportError[] = "transport error";
inline constexpr char reasonParseError[] = "parse error";

} // namespace osvara::socketio::keys

namespace osvara::session::keys {

inline constexpr char gatewayRequestEvent[] = "gateway:req";
inline constexpr char gatewayClientId[] = "mobile-app";
inline constexpr char gatewayChannel[] = "generic";
inline constexpr char connectAnnouncementIdPrefix[] = "mobile-connect-";
inline constexpr char requestIdPrefix[] = "mobile-req-";
inline constexpr char connectMethod[] = "connect";

} // namespace osvara::session::keys
