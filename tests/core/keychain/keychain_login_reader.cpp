// A second process of the application, as the next start is: opens the given storage with the
// system keychain and prints the login it finds as one JSON line.
// Usage: osvara_keychain_login_reader STORAGE_FILE
#include "core/config/env.h"
#include "core/service/qentAuth/keychain_secure_storage.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_keys.h"
#include "core/storage/qent_storage.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace osvara;

// Exit codes: 1 when the storage does not open, 2 for a wrong argument count, 3 on timeout. A
// failed token read still prints its line, with the error inside it.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: osvara_keychain_login_reader STORAGE_FILE\n");
        return 2;
    }
    if (!core::QentStorage::instance().initializeDataBase(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "could not open the storage\n");
        return 1;
    }
    session::QentAuth::setSecureStorage(
        std::make_shared<session::KeychainSecureStorage>(session::kKeychainService));
    QJsonObject out;
    out.insert(u"loggedIn"_s, session::QentAuth::isLoggeIn());
    // Without a current user the id is undefined, and QJsonObject leaves out a key inserted with
    // an undefined value.
    out.insert(u"userId"_s, session::QentAuth::currentUserJson().value_or(QJsonObject()).value(u"id"_s));
    // Both callbacks write to out by reference, which holds because main stays in app.exec() while
    // they are pending.
    session::QentAuth::readRefreshToken().onFinished(nullptr, [&](const auto &refresh) {
        // "(none)" marks a read that worked but found no token, apart from one that failed.
        if (refresh)
            out.insert(u"refreshToken"_s, refresh.value().value_or(u"(none)"_s));
        else
            out.insert(u"refreshError"_s, refresh.error().message);
        // Started only from the first callback, so the line is printed once both answers are in.
        session::QentAuth::secureStorage()
            .read(core::Env::token())
            .onFinished(nullptr, [&](const auto &access) {
                if (access)
                    out.insert(u"accessToken"_s, access.value().value_or(u"(none)"_s));
                else
                    out.insert(u"accessError"_s, access.error().message);
                std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
                QCoreApplication::quit();
            });
    });
    // Ends the process after 20 seconds if a keychain read never answers, so the caller is not
    // left waiting.
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
