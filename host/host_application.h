#pragma once
// The host's application object: an exception that escapes an event handler goes to the error
// boundary instead of ending the process.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <exception>
#include <functional>

namespace osvara::host {

class HostApplication : public QGuiApplication {
    Q_OBJECT
public:
    using UncaughtHandler = std::function<void(std::exception_ptr)>;

    HostApplication(int &argc, char **argv) : QGuiApplication(argc, argv) {}

    void setUncaughtHandler(UncaughtHandler handler) { _onUncaught = std::move(handler); }
    bool notify(QObject *receiver, QEvent *event) override;

    // Counts the wall time spent delivering events (outermost deliveries only); the demo modes read
    // it as the UI thread's busy time.
    void setTimesDeliveries(bool on);
    qint64 deliveryNsecs() const { return _deliveryNsecs; }

    // Runs one delivery; an exception goes to the handler, or passes on when there is none.
    static bool deliverGuarded(const std::function<bool()> &deliver, const UncaughtHandler &onUncaught);

private:
    UncaughtHandler _onUncaught;
    bool _timesDeliveries = false;
    int _deliveryDepth = 0;
    qint64 _deliveryNsecs = 0;
    QElapsedTimer _deliveryClock;
};

} // namespace osvara::host
