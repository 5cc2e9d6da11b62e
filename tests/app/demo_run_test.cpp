// The demo modes run as the program: each starts, does its work on the offscreen platform, prints
// what it measured or saved and exits cleanly, without a QML warning.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each DemoRun is one start of the real program: its arguments and the pieces of text its output
// must hold. The test starts the program in a new temporary directory, waits for it to end, and
// then checks exit status, exit code, standard output and standard error. Only labels and fixed
// counts are compared, since the measured times and memory differ from run to run.
struct DemoRun {
    const char *name;
    QStringList arguments;
    QStringList printed; // lines that must appear in its output, in this order
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it the struct would be shown as raw bytes.
void PrintTo(const DemoRun &run, std::ostream *os)
{
    *os << run.name;
}

class DemoProgram : public ::testing::TestWithParam<DemoRun> {};

TEST_P(DemoProgram, RunsToItsEndAndPrintsItsFigures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess program;
    program.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(env);
    QStringList arguments = GetParam().arguments;
    // The parameters are built before any test has a directory, so "{dir}" stands in for it until
    // here.
    for (QString &argument : arguments)
        argument.replace(u"{dir}"_s, dir.path());
    program.start(QStringLiteral(OSVARA_HOST_PROGRAM), arguments);
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(program.waitForFinished(90000)) << "the demo did not end";
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << qPrintable(err);
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(err);
    qsizetype at = 0;
    for (const QString &line : GetParam().printed) {
        const qsizetype found = out.indexOf(line, at);
        EXPECT_GE(found, 0) << "missing \"" << qPrintable(line) << "\" in:\n" << qPrintable(out);
        // A missing line gives -1, and max keeps the last good position. With -1 itself the next
        // search would begin at the last character, and every later line would be reported missing
        // as well.
        at = std::max(at, found);
    }
    // A QML warning names its file.
    EXPECT_FALSE(err.contains(u"qrc:/"_s)) << qPrintable(err);
}

// One fling means one flick each way, hence "2 flicks" for --demo-flings=1. The ChatFixture run
// gets no --demo-exit, so it has to end by itself once the picture is saved.
INSTANTIATE_TEST_SUITE_P(
    Demos, DemoProgram,
    ::testing::Values(
        DemoRun{"ChatStream",
                {u"--demo=chat-stream"_s, u"--demo-exit"_s, u"--demo-rows=300"_s, u"--demo-chunk=20000"_s,
                 u"--demo-rate=100"_s, u"--demo-flings=1"_s},
                {u"chat-stream: 300 rows in "_s, u"7 chunks; rendering on"_s,
                 u"; the answer streams inside the work summary"_s,
                 u"  open: the rows into the state and the page's models "_s, u"Fling ("_s, u"2 flicks"_s,
                 u"  UI thread busy per frame: median "_s,
                 u"  between frames shown (frameSwapped): median "_s, u"Stream ("_s,
                 u"  last 10 % of the answer: median "_s, u"  our update per chunk ("_s,
                 u"  the list's end below the view while streaming: median "_s,
                 u"Memory where each phase ends"_s, u"  opened: resident "_s, u"  flung: resident "_s,
                 u"  completed: resident "_s, u"peak resident memory: "_s}},
        DemoRun{"ChatFixture",
                {u"--demo=chat-fixture"_s, u"--demo-state=running_turn"_s, u"--demo-shot={dir}/shot.png"_s},
                {u"saved "_s, u"shot.png"_s}}),
    [](const ::testing::TestParamInfo<DemoRun> &run) { return std::string(run.param.name); });

} // namespace
