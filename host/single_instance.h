#pragma once
// One running instance per user. The first launch takes a lock beside the socket in a private
// folder and listens; a later launch sends one line (a link, or nothing to bring the window back)
// and ends once the first acknowledged it. A first instance that does not answer in time is left in
// place: the later launch ends with the reason instead of taking its socket.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>

namespace osvara::host {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnswerTimeoutMs = 2000;

    enum class Outcome { first, forwarded, failed };
    struct Claim {
        Outcome outcome = Outcome::failed;
        QString message; // why, when it failed
    };

    // `folder` is a private folder of this user (see InstanceFolder); `webHost` bounds the links taken.
    explicit SingleInstance(const QString &folder, QString webHost = {}, QObject *parent = nullptr);

    // Becomes the first instance, or hands `line` (a link, or empty for "activate") to the first.
    Claim claim(const QString &line = {});
    void setAnswerTimeout(int ms) { _answerTimeoutMs = ms; }

    QString socketPath() const { return _socketPath; }
    QString lockPath() const { return _lockPath; }

signals:
    void activationRequested();
    void linkReceived(const QString &link);
    // A later launch sent something that is not a launch line.
    void lineRefused(const QString &why);

private:
    Claim forward(const QString &line);
    void serve(QLocalSocket *socket);
    QByteArray answer(const QByteArray &line);

    QString _folder;
    QString _webHost;
    QString _socketPath;
    QString _lockPath;
    int _answerTimeoutMs = kAnswerTimeoutMs;
    QLockFile _lock;
    QLocalServer _server;
};

} // namespace osvara::host
