#pragma once

#include <QObject>

namespace rillmark {

// The time the reveal of streamed words runs on, and its ticks (about one a frame while on). The
// document takes one at construction; tests drive a fake one by hand.
class RevealClock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Milliseconds on a steady clock.
    virtual qint64 nowMs() const = 0;
    virtual void setTicking(bool on) = 0;
    virtual bool ticking() const = 0;

signals:
    void ticked();
};

} // namespace rillmark
