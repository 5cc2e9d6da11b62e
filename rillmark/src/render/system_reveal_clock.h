#pragma once

#include "render/reveal_clock.h"

#include <QTimer>

namespace rillmark {

// The steady system clock (one time for every document, so that a document taking over another's
// rows goes on with their reveal), ticking every 16 ms while on.
class SystemRevealClock final : public RevealClock {
    Q_OBJECT

public:
    explicit SystemRevealClock(QObject *parent = nullptr);
    qint64 nowMs() const override;
    void setTicking(bool on) override;
    bool ticking() const override;

private:
    QTimer _timer;
};

} // namespace rillmark
