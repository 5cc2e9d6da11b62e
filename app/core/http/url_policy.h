#pragma once
// Which addresses the client talks to, and with what: the origin of an address, whether two
// addresses share it, and whether an address is safe to use without TLS.
#include <QString>
#include <QUrl>

namespace osvara::core {

// "localhost" or an address of the loopback interface (127.0.0.0/8, ::1).
bool isLoopbackHost(const QString &host);
// Scheme, host and port of both are equal (a missing port counts as the scheme's default).
bool isSameOrigin(const QUrl &a, const QUrl &b);
// An https address with a host, or an http one whose host is on the loopback interface.
bool isHttpsOrLoopback(const QUrl &url);

} // namespace osvara::core
