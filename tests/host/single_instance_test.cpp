/*
 * Tests the hand-over between launches that share a folder: one takes the lock and listens on the
 * socket, and later ones pass it their line and end. Launches that must race, be killed or stay
 * silent run as helper processes, driven through Launch in the order started, go, outcome,
 * exitCode. Elsewhere the first instance is an object in the test process, and its signals are
 * counted while the test waits for a helper. The last tests cover the choice of the folder and the
 * filtering of links from the command line.
 */
#include "host/instance_folder.h"
#include "host/launch_link.h"
#include "host/single_instance.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using osvara::host::InstanceFolder;
using osvara::host::LaunchLink;
using osvara::host::SingleInstance;
using Outcome = SingleInstance::Outcome;

namespace {

const QString kWebHost = u"osvara.app"_s;

// The mask keeps the permission bits alone, so the result compares directly with an octal value
// such as 0700. lstat does not follow a symbolic link, and -1, which no mode can equal, stands for
// a path that cannot be examined.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// A launch in its own process: it waits for "go", claims, and reports over standard output.
class Launch {
public:
    // The helper reads its arguments by position and exits with 2 when one of the first three is
    // missing, so an empty line is still passed as an argument of its own.
    Launch(const QString &folder, const QString &line = {}, int timeoutMs = 10000, bool mute = false)
    {
        QStringList args{folder, line, QString::number(timeoutMs)};
        if (mute)
            args << u"mute"_s;
        // start() does not wait for the process, so a helper that cannot run shows up later, when
        // started() finds no "ready".
        _process.start(QStringLiteral(OSVARA_INSTANCE_HELPER), args);
    }
    // A test that stops at a failed ASSERT, or one with a mute helper, leaves the process waiting
    // for input; it is ended here so that it does not outlive the test or its folder.
    ~Launch()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished();
        }
    }
    // Once this holds, the helper has built its SingleInstance and is about to read its input, so
    // go() triggers the claim without start-up time in between. That keeps two racing claims close
    // together.
    bool started() { return said("ready"); }
    void go() { _process.write("go\n"); }
    // Waits until the launch has printed the line.
    bool said(const QByteArray &line)
    {
        // Output can arrive in pieces, so each poll adds to what was read before and splits the
        // whole again.
        return osvara::test::waitFor([&] {
            _out += _process.readAllStandardOutput();
            return _out.split('\n').contains(line);
        });
    }
    // The claim's outcome, once printed.
    QByteArray outcome()
    {
        QByteArray found;
        // The wait also ends when the process has stopped, so a helper that crashed before its
        // claim gives an empty outcome without using up the time limit.
        osvara::test::waitFor([&] {
            _out += _process.readAllStandardOutput();
            for (const QByteArray &l : _out.split('\n'))
                if (l == "first" || l == "forwarded" || l == "failed")
                    found = l;
            return !found.isEmpty() || _process.state() == QProcess::NotRunning;
        });
        return found;
    }
    // Waits for the end and gives the exit code (-1 when it crashed or did not end).
    int exitCode()
    {
        if (!osvara::test::waitFor([&] { return _process.state() == QProcess::NotRunning; }))
            return -1;
        // The exit code has a meaning only after a normal exit, so the status is looked at first.
        return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
    }
    // A serving first instance leaves its event loop on this line; a mute one ends on whatever
    // line comes next.
    void quit() { _process.write("quit\n"); }
    void kill()
    {
        // A killed process cannot clean up, so its lock and socket files stay behind. The wait
        // makes sure that it is really gone before the next claim looks at them.
        _process.kill();
        _process.waitForFinished();
    }
    bool running() const { return _process.state() == QProcess::Running; }
    QByteArray errors() { return _process.readAllStandardError(); }

private:
    QProcess _process;
    // Everything printed so far. It is not cleared, so a line read during outcome(), such as
    // "activate", is still found by a later said().
    QByteArray _out;
};

// Each test gets a temporary folder of its own, and with it its own lock and socket, so tests do
// not meet each other's instances.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString folder() const { return dir.path(); }
    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, OfTwoSimultaneousLaunchesExactlyOneBecomesTheFirst)
{
    // A race goes wrong only now and then, hence the repeats. All rounds use the same folder, so
    // each one after the first also starts where an earlier instance has quit normally.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Launch a(folder());
        Launch b(folder());
        ASSERT_TRUE(a.started());
        ASSERT_TRUE(b.started());
        a.go();
        b.go();
        const QByteArray outcomeA = a.outcome();
        const QByteArray outcomeB = b.outcome();
        ASSERT_TRUE((outcomeA == "first" && outcomeB == "forwarded") ||
                    (outcomeA == "forwarded" && outcomeB == "first"))
            << outcomeA.constData() << " / " << outcomeB.constData();
        Launch &first = outcomeA == "first" ? a : b;
        Launch &second = outcomeA == "first" ? b : a;
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_TRUE(first.said("activate"));
        // The first keeps running until told to quit, and its end is awaited so that the next
        // round does not meet it still holding the lock.
        first.quit();
        EXPECT_EQ(first.exitCode(), 0);
    }
}

TEST_F(SingleInstanceTest, TheSocketAndLockOfAKilledInstanceAreTakenOver)
{
    Launch killed(folder());
    ASSERT_TRUE(killed.started());
    killed.go();
    ASSERT_EQ(killed.outcome(), "first");
    killed.kill();
    // The probe does not claim; it only supplies the paths, to show that both files outlived the
    // process.
    SingleInstance probe(folder());
    ASSERT_TRUE(QFileInfo::exists(probe.lockPath()));
    ASSERT_TRUE(QFileInfo::exists(probe.socketPath()));

    SingleInstance first(folder(), kWebHost);
    // No process stands behind the leftover files, so this claim may neither forward to them nor
    // fail because of them.
    ASSERT_EQ(first.claim().outcome, Outcome::first);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, &first, [&] { ++activations; });
    Launch second(folder());
    ASSERT_TRUE(second.started());
    second.go();
    EXPECT_EQ(second.outcome(), "forwarded");
    EXPECT_EQ(second.exitCode(), 0);
    // There is no further wait here: the activation must have been delivered by the time the
    // second has reported and exited.
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, AFirstInstanceThatNeverAnswersEndsTheSecondWithItsReason)
{
    Launch mute(folder(), {}, 10000, true);
    ASSERT_TRUE(mute.started());
    mute.go();
    ASSERT_EQ(mute.outcome(), "first");

    // The 300 ms belong to the launch that waits for an answer and come back in the message
    // checked below. The 10000 ms given to the mute helper play no part, as it does not forward.
    Launch second(folder(), {}, 300);
    ASSERT_TRUE(second.started());
    second.go();
    EXPECT_EQ(second.outcome(), "failed");
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.errors().contains("did not answer within 300 ms"));
    // The silent instance keeps its place: nothing was taken over.
    EXPECT_TRUE(mute.running());
    SingleInstance third(folder());
    third.setAnswerTimeout(300);
    // A timeout alone is no ground for a takeover, because the owner of the lock is still alive.
    // The claim must fail and leave the socket file where it is.
    EXPECT_EQ(third.claim().outcome, Outcome::failed);
    EXPECT_TRUE(QFileInfo::exists(third.socketPath()));
}

TEST_F(SingleInstanceTest, AFileLeftAtTheSocketPathDoesNotStopTheStart)
{
    const QString socket = SingleInstance(folder()).socketPath();
    {
        QFile squatter(socket);
        ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    }
    // Mode 0 keeps an ordinary user from opening the file, but removing it needs write access to
    // the folder only, so the path can still be cleared.
    ASSERT_EQ(::chmod(QFile::encodeName(socket).constData(), 0), 0);
    // Under root the file also goes to another owner, as another account would have made it.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(socket).constData(), 65534, 65534), 0);
    }

    SingleInstance first(folder(), kWebHost);
    const SingleInstance::Claim claim = first.claim();
    ASSERT_EQ(claim.outcome, Outcome::first) << claim.message.toStdString();
    QStringList links;
    QObject::connect(&first, &SingleInstance::linkReceived, &first, [&](const QString &l) { links << l; });
    // Sending a link through the path, rather than only checking the outcome of the claim, shows
    // that a working socket has replaced the file.
    Launch second(folder(), u"osvara://catalog/skills/notes"_s);
    ASSERT_TRUE(second.started());
    second.go();
    EXPECT_EQ(second.outcome(), "forwarded");
    EXPECT_EQ(links, QStringList{u"osvara://catalog/skills/notes"_s});
}

TEST_F(SingleInstanceTest, AForwardedLinkReachesTheFirstAndBadLinesAreRefused)
{
    SingleInstance first(folder(), kWebHost);
    ASSERT_EQ(first.claim().outcome, Outcome::first);
    QStringList links;
    QStringList refusals;
    int activations = 0;
    QObject::connect(&first, &SingleInstance::linkReceived, &first, [&](const QString &l) { links << l; });
    QObject::connect(&first, &SingleInstance::lineRefused, &first, [&](const QString &w) { refusals << w; });
    QObject::connect(&first, &SingleInstance::activationRequested, &first, [&] { ++activations; });

    // What arrives over the socket from something other than a well-behaved launch.
    struct Case {
        const char *name;
        QByteArray bytes;
        QByteArray reply; // the start of the answer; empty: none expected
    };
    // The NUL case gives its length because conversion from a plain literal stops at the first
    // zero byte: 25 characters up to the "a", then the NUL, the "b" and the newline make 28. The
    // 100 KB case has no newline, so it must be refused before a line is complete. The last link
    // is complete with 24 + 5000 = 5024 characters and is refused for the length of the link, not
    // of the line.
    const Case cases[] = {
        {"another scheme", "https://evil.example/skills/x\n", "refused: "},
        {"not UTF-8", "osvara://catalog/\xff\xfe\n", "refused: the line is not UTF-8"},
        {"a NUL", QByteArray("osvara://catalog/skills/a\0b\n", 28), "refused: the link contains a control"},
        {"a carriage return", "osvara://catalog/skills/a\r\n", "refused: the link contains a control"},
        {"100 KB without a newline", QByteArray(100 * 1024, 'a'), "refused: a line longer than"},
        {"a too long link", "osvara://catalog/skills/" + QByteArray(5000, 'a') + '\n',
         "refused: the link is longer"},
        {"nothing", QByteArray(), QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLocalSocket socket;
        socket.connectToServer(first.socketPath());
        ASSERT_TRUE(osvara::test::waitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(c.bytes);
        QByteArray reply;
        if (c.reply.isEmpty()) {
            // Closing without having sent a byte must count neither as a refusal nor as an
            // activation.
            socket.disconnectFromServer();
        } else {
            EXPECT_TRUE(osvara::test::waitFor([&] {
                reply += socket.readAll();
                return reply.endsWith('\n');
            }));
            EXPECT_TRUE(reply.startsWith(c.reply)) << reply.constData();
        }
    }
    // Six of the seven cases send something and are refused once each. A refused line must not
    // activate the program either, so both other results stay empty.
    EXPECT_EQ(refusals.size(), 6);
    EXPECT_TRUE(links.isEmpty());
    EXPECT_EQ(activations, 0);

    // The first still serves a launch, and the link reaches its handlers as sent.
    const QString link = u"osvara://catalog/ai-tools/planner?ref=mail"_s;
    Launch second(folder(), link);
    ASSERT_TRUE(second.started());
    second.go();
    EXPECT_EQ(second.outcome(), "forwarded");
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(links, QStringList{link});
    // A forwarded link raises both signals: the link itself and one activation. The claim below
    // carries no link and raises the count to 2.
    EXPECT_EQ(activations, 1);

    // A launch in the same process hands over too.
    SingleInstance again(folder(), kWebHost);
    // Both ends live in this one process here, so the first has to be able to answer while claim()
    // is still waiting.
    EXPECT_EQ(again.claim().outcome, Outcome::forwarded);
    EXPECT_EQ(activations, 2);
}

TEST_F(SingleInstanceTest, AnUnwritableLockIsAFailureWithItsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser writes in any folder";
    // Mode 0500 lets the folder be listed and entered, but no file can be created in it. The mode
    // is restored right after the claim, before the checks, so that the folder is writable again
    // whatever they find.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0500), 0);
    SingleInstance instance(folder());
    const SingleInstance::Claim claim = instance.claim();
    ::chmod(QFile::encodeName(folder()).constData(), 0700);
    EXPECT_EQ(claim.outcome, Outcome::failed);
    EXPECT_TRUE(claim.message.contains(u"cannot write its lock file"_s)) << claim.message.toStdString();
}

// A folder (not empty) at the socket's path: the lock is taken but nothing can listen there.
void blockSocketPath(const QString &folder)
{
    // The inner folder is what makes the block hold: a file or an empty folder could simply be
    // removed to make room for the socket, while a folder with content cannot.
    ASSERT_TRUE(QDir(folder).mkpath(u"osvara.sock/held"_s));
}

TEST_F(SingleInstanceTest, AFailedListenIsAFailureWithItsReasonAndGivesTheLockBack)
{
    blockSocketPath(folder());
    {
        SingleInstance instance(folder());
        const SingleInstance::Claim claim = instance.claim();
        EXPECT_EQ(claim.outcome, Outcome::failed);
        EXPECT_TRUE(claim.message.startsWith(u"Osvara cannot listen on "_s + folder() + u"/osvara.sock: "_s))
            << claim.message.toStdString();
        // The lock is free again while the instance still lives: a later launch is not told to forward.
        QLockFile lock(folder() + u"/osvara.lock"_s);
        // tryLock(0) tries without waiting. The instance is destroyed only at the end of this
        // block, so success means that the failed claim itself released the lock.
        EXPECT_TRUE(lock.tryLock(0));
    }
    // What stood at the path must survive; the claim may not clear a filled folder to get its
    // socket.
    EXPECT_TRUE(QFileInfo(folder() + u"/osvara.sock/held"_s).isDir());
}

// A launch whose listen fails says why on standard error and ends non-zero, as the program does.
TEST_F(SingleInstanceTest, ALaunchWhoseListenFailsReportsItAndExitsNonZero)
{
    blockSocketPath(folder());
    Launch launch(folder());
    ASSERT_TRUE(launch.started());
    launch.go();
    EXPECT_EQ(launch.outcome(), "failed");
    EXPECT_EQ(launch.exitCode(), 1);
    // The helper writes the reason before it prints "failed", so the text is complete once the
    // process has ended. It must also be the first thing on standard error, since the start of the
    // output is compared.
    const QString errors = QString::fromUtf8(launch.errors());
    EXPECT_TRUE(errors.startsWith(u"Osvara cannot listen on "_s + folder() + u"/osvara.sock: "_s))
        << errors.toStdString();
}

TEST(SingleInstanceFolderless, ClaimFailsWithoutAFolder)
{
    // The braces are needed: with QString() in their place this line would declare a function
    // instead of an object.
    SingleInstance instance(QString{});
    const SingleInstance::Claim claim = instance.claim();
    EXPECT_EQ(claim.outcome, Outcome::failed);
    EXPECT_FALSE(claim.message.isEmpty());
}

TEST(InstanceFolderTest, ThePrivateRuntimeFolderOrAPrivateOneUnderTheCache)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString runtime = root.filePath(u"runtime"_s);
    const QString cache = root.filePath(u"cache"_s);
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);

    // A private runtime folder is used as it is, and the cache folder is not even created.
    const InstanceFolder usable = InstanceFolder::choose(runtime, cache);
    EXPECT_EQ(usable.path, runtime);
    EXPECT_TRUE(usable.notices.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(cache));

    struct Case {
        const char *name;
        QString runtimeDir;
        int runtimeMode; // -1: left as it is
        const char *notice;
    };
    // "open to others" loosens the runtime folder for good, which is why the usable case is
    // checked before this table runs. The modes are octal, so 0755 appears in the notice as 755.
    const Case cases[] = {
        {"unset", QString(), -1, "XDG_RUNTIME_DIR is not set"},
        {"relative", u"run/user"_s, -1, "not an absolute path"},
        {"missing", root.filePath(u"gone"_s), -1, "cannot be read"},
        {"open to others", runtime, 0755, "is open to other users (mode 755)"},
        {"a file", root.filePath(u"file"_s), -1, "is not a folder"},
    };
    // The "a file" case holds just a path, so the file has to exist before the loop reaches it.
    // The "missing" path is left uncreated.
    QFile file(root.filePath(u"file"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.runtimeMode >= 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(c.runtimeDir).constData(), mode_t(c.runtimeMode)), 0);
        }
        const InstanceFolder chosen = InstanceFolder::choose(c.runtimeDir, cache);
        EXPECT_EQ(chosen.path, cache + u"/run"_s);
        ASSERT_EQ(chosen.notices.size(), 1);
        EXPECT_TRUE(chosen.notices.first().contains(QString::fromLatin1(c.notice)))
            << chosen.notices.first().toStdString();
        // The first pass creates the folder under the cache and the later ones find it there, so
        // the owner-only mode is checked for both.
        EXPECT_EQ(modeOf(chosen.path), 0700);
    }
    // A cache folder of this user that was opened up is made owner-only again.
    ASSERT_EQ(::chmod(QFile::encodeName(cache + u"/run"_s).constData(), 0777), 0);
    EXPECT_EQ(InstanceFolder::choose({}, cache).path, cache + u"/run"_s);
    EXPECT_EQ(modeOf(cache + u"/run"_s), 0700);
    // Without a cache location there is no folder, and the reason says so.
    const InstanceFolder none = InstanceFolder::choose({}, {});
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_FALSE(none.error.isEmpty());
}

TEST(LaunchLinkTest, OnlyAShortOneLineLinkOfTheAcceptedFormsIsPassedOn)
{
    struct Case {
        QStringList arguments;
        QString link;
        const char *refusal; // a part of the reason; empty: none
    };
    const Case cases[] = {
        {{u"osvara"_s}, {}, ""},
        {{u"osvara"_s, u"--verbose"_s}, {}, ""},
        {{u"osvara"_s, u"osvara://catalog/skills/notes"_s}, u"osvara://catalog/skills/notes"_s, ""},
        {{u"osvara"_s, u"OSVARA://catalog/skills/notes"_s}, u"OSVARA://catalog/skills/notes"_s, ""},
        {{u"osvara"_s, u"https://osvara.app/ai-tools/x"_s}, u"https://osvara.app/ai-tools/x"_s, ""},
        {{u"osvara"_s, u"https://evil.example/ai-tools/x"_s}, {}, "neither an osvara: address"},
        {{u"osvara"_s, u"http://osvara.app/ai-tools/x"_s}, {}, "neither an osvara: address"},
        {{u"osvara"_s, u"file:///etc/passwd"_s}, {}, "neither an osvara: address"},
        {{u"osvara"_s, u"osvara://catalog/skills/a\nb"_s}, {}, "control character"},
        {{u"osvara"_s, u"osvara://catalog/" + QString(100 * 1024, u'a')}, {}, "longer than 4096"},
        {{u"osvara"_s, u"osvara://ca talog/"_s}, {}, "not a valid address"},
    };
    for (const Case &c : cases) {
        // The label is cut to 80 characters because one of the links is over 100 KB long.
        SCOPED_TRACE(c.arguments.join(u' ').left(80).toStdString());
        const LaunchLink launch = LaunchLink::fromArguments(c.arguments, kWebHost);
        EXPECT_EQ(launch.link, c.link);
        if (*c.refusal) {
            EXPECT_TRUE(launch.refusal.contains(QString::fromLatin1(c.refusal)))
                << launch.refusal.toStdString();
        } else {
            EXPECT_TRUE(launch.refusal.isEmpty()) << launch.refusal.toStdString();
        }
    }
}

} // namespace
