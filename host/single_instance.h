#pragma once
// One running instance per user: a second launch hands over to the first, which comes to the front.
#include <QLocalServer>
#include <QObject>

namespace osvara::host {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString key, QObject *parent = nullptr);

    // True when this process is the first instance and now listens; false when another instance
    // answered and was asked to come to the front.
    bool claim();
    static QString defaultKey();

signals:
    void activationRequested();

private:
    QString _key;
    QLocalServer _server;
};

} // namespace osvara::host
