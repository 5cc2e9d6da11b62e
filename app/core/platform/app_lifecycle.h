#pragma once
// AppLifecycle: the application's lifecycle state for the whole process, as the root view reports
// it. It starts resumed; `resumed` fires when the application comes back to the foreground.
#include <QObject>

namespace osvara::core {

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    static AppLifecycle &instance();

    Qt::ApplicationState state() const { return _state; }
    // A new state from the root view; a return to active from any other state is a resume.
    void report(Qt::ApplicationState state);

signals:
    void stateChanged(Qt::ApplicationState state);
    void resumed();

private:
    AppLifecycle() = default;
    Qt::ApplicationState _state = Qt::ApplicationActive;
};

} // namespace osvara::core
