#pragma once
// Notices of the session layer that the user must hear about, raised here and shown by the
// session wrapper: the system keychain could not be used, so the sign-in lives in memory only.
#include <QObject>
#include <QString>

namespace osvara::session {

inline const QString kKeychainUnavailableTitle = QStringLiteral("Keychain unavailable");
inline const QString kKeychainUnavailableMessage =
    QStringLiteral("Your system keychain is locked or missing. You stay signed in until Osvara quits.");

class SessionNotices : public QObject {
    Q_OBJECT
public:
    static SessionNotices &instance();

    // Records that the keychain failed; the first failure of the process is announced once.
    void reportKeychainUnavailable(const QString &reason);
    bool keychainUnavailable() const { return _keychainUnavailable; }
    // Forgets the announcement (tests).
    void resetForTesting() { _keychainUnavailable = false; }

signals:
    void keychainUnavailableChanged();

private:
    SessionNotices() = default;
    bool _keychainUnavailable = false;
};

} // namespace osvara::session
