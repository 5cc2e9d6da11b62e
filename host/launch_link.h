#pragma once
// The link a launch carries (the desktop passes one through the entry's %u): an osvara: address or
// an https address on the service's web host, short and on one line. Anything else is refused with
// the reason, and the launch goes on as a plain activation.
#include <QString>
#include <QStringList>

namespace osvara::host {

struct LaunchLink {
    static constexpr qsizetype maxLength = 4096;

    QString link;    // empty: no link, only activation
    QString refusal; // why an argument was not taken as the link, for standard error

    // Why the text is not a link to pass on, or empty when it is one.
    static QString refuse(const QString &text, const QString &webHost);
    // Reads the program's arguments (the program name first); options are left to others.
    static LaunchLink fromArguments(const QStringList &arguments, const QString &webHost);
};

} // namespace osvara::host
