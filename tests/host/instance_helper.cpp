// A launch of the one-instance hand-over in its own process, driven by the host tests over stdin:
//   osvara_instance_helper <folder> <line> <answer timeout ms> [mute]
// It prints "ready", claims on "go", prints "first", "forwarded" or "failed" (the reason on
// standard error) and exits like the program would: 0 when forwarded, 1 when it failed. A first
// instance prints what it receives ("activate", "link <text>", "refused <why>") and ends on "quit";
// with "mute" it never answers.
#include "host/single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void say(const QByteArray &line)
{
    std::fputs(QByteArray(line + '\n').constData(), stdout);
    std::fflush(stdout);
}

std::string readLine()
{
    std::string line;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return 2;
    osvara::host::SingleInstance instance(args.at(1), QStringLiteral("osvara.app"));
    instance.setAnswerTimeout(args.at(3).toInt());
    const bool mute = args.size() > 4 && args.at(4) == QLatin1String("mute");
    say("ready");
    if (readLine() != "go")
        return 2;
    const auto claim = instance.claim(args.at(2));
    using Outcome = osvara::host::SingleInstance::Outcome;
    if (claim.outcome == Outcome::forwarded) {
        say("forwarded");
        return 0;
    }
    if (claim.outcome == Outcome::failed) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(claim.message));
        say("failed");
        return 1;
    }
    say("first");
    if (mute) {
        readLine(); // holds the lock and the socket without ever serving them
        return 0;
    }
    QObject::connect(&instance, &osvara::host::SingleInstance::activationRequested, [] { say("activate"); });
    QObject::connect(&instance, &osvara::host::SingleInstance::linkReceived,
                     [](const QString &link) { say("link " + link.toUtf8()); });
    QObject::connect(&instance, &osvara::host::SingleInstance::lineRefused,
                     [](const QString &why) { say("refused " + why.toUtf8()); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        const std::string line = readLine();
        if (line.empty() || line == "quit")
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}
