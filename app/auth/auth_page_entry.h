#pragma once
// AuthPageEntry: where a sign-in page's entry (a fade and a short rise) begins. The first page of
// the process starts its entry with the window's first frame, so the time the window showed its
// plain background counts towards the entry; every later page runs the whole entry.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::auth {

struct AuthEntryStart {
    Q_GADGET
    QML_VALUE_TYPE(authEntryStart)
    Q_PROPERTY(double opacity MEMBER opacity CONSTANT)
    Q_PROPERTY(double rise MEMBER rise CONSTANT)
    Q_PROPERTY(int durationMs MEMBER durationMs CONSTANT)
public:
    double opacity = 0.0; // the opacity the entry starts from
    double rise = 1.0;    // the share of the rise still to run (the rise eases out cubically)
    int durationMs = 0;   // what is left of the entry

    // The entry of a page whose entry began headStartMs ago.
    static AuthEntryStart after(qint64 headStartMs, int durationMs);

    bool operator==(const AuthEntryStart &) const = default;
};

class AuthPageEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The entry of the page being built now.
    Q_INVOKABLE osvara::auth::AuthEntryStart begin(int durationMs) const;
};

} // namespace osvara::auth
