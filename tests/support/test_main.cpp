// Shared main of every test executable: a private home, an offscreen GUI application, then GoogleTest.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Every test process gets its own HOME and XDG folders, so no test reads or writes the user's
// settings, cache or data, and parallel tests never share them. Outside the private Secret Service
// of scripts/test the session bus points nowhere, so no test reaches the user's keychain either.
bool usePrivateHome(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    const QDir root(home.path());
    const std::pair<const char *, const char *> folders[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
        {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"},
        {"TMPDIR", "tmp"},
    };
    for (const auto &[variable, name] : folders) {
        if (!root.mkpath(QString::fromLatin1(name)))
            return false;
        QFile::setPermissions(root.filePath(QString::fromLatin1(name)),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(root.filePath(QString::fromLatin1(name))));
    }
    // Suites that run on a private bus of their own (a Secret Service, dbus-run-session) keep it.
    if (qEnvironmentVariableIsEmpty("OSVARA_TEST_SECRET_SERVICE") &&
        qEnvironmentVariableIsEmpty("OSVARA_TEST_SESSION_BUS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(root.filePath(QStringLiteral("no-bus"))));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Made before TMPDIR moves into it, removed when the process ends.
    const QTemporaryDir home;
    if (!usePrivateHome(home)) {
        std::fprintf(stderr, "test main: could not make a private home folder\n");
        return 1;
    }
    qputenv("OSVARA_TEST_RUNNER", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QML_DISABLE_DISK_CACHE"))
        qputenv("QML_DISABLE_DISK_CACHE", "1");
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("OsvaraTests"));
    QGuiApplication::setApplicationName(QStringLiteral("osvara-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
