/*
 * Finds the link among a launch's arguments and decides whether it may be passed on. Length and
 * control characters are settled before the URL parser sees the text, and the first check that
 * fails gives the reason. SingleInstance runs the same refuse on lines from later launches, so
 * both ends of the socket keep one rule.
 */
#include "host/launch_link.h"

#include <QUrl>
#include <algorithm>

#ifndef OSVARA_LINK_SCHEME
#error "OSVARA_LINK_SCHEME names the scheme the desktop entry declares"
#endif

using namespace Qt::StringLiterals;

namespace osvara::host {

QString LaunchLink::refuse(const QString &text, const QString &webHost)
{
    if (text.isEmpty())
        return u"the link is empty"_s;
    if (text.size() > maxLength)
        return u"the link is longer than %1 characters"_s.arg(maxLength);
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return u"the link contains a control character (a newline or a NUL)"_s;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return u"the link is not a valid address"_s;
    const QString scheme = url.scheme().toLower();
    // The parsed scheme is in lower case, so the macro must be too or nothing matches.
    if (scheme == QLatin1String(OSVARA_LINK_SCHEME))
        return {};
    // An empty webHost turns https links off; without that test an address with no host would
    // compare equal to it.
    if (scheme == u"https"_s && !webHost.isEmpty() && url.host().compare(webHost, Qt::CaseInsensitive) == 0)
        return {};
    return u"the link is neither an %1: address nor an https address on %2"_s.arg(
        QLatin1String(OSVARA_LINK_SCHEME), webHost);
}

LaunchLink LaunchLink::fromArguments(const QStringList &arguments, const QString &webHost)
{
    LaunchLink launch;
    // Skips the program name; min keeps the start within an empty list.
    const auto first = std::find_if(arguments.cbegin() + std::min<qsizetype>(1, arguments.size()),
                                    arguments.cend(), [](const QString &a) { return !a.startsWith(u'-'); });
    if (first == arguments.cend())
        return launch;
    launch.refusal = refuse(*first, webHost);
    if (launch.refusal.isEmpty())
        launch.link = *first;
    return launch;
}

} // namespace osvara::host
