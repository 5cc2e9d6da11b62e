#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct ArenaCase {
    const char *name;
    const char *arenaMax; // MALLOC_ARENA_MAX as the user set it; nullptr: unset
    bool shared;          // every thread allocates from the one arena
};

class ProgramArenas : public testing::TestWithParam<ArenaCase> {};

// The arenas of a process that applied the program's allocator settings at its start and then had
// more threads than arenas allocate at once.
TEST_P(ProgramArenas, AreOneUnlessTheUserNamedThem)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("MALLOC_ARENA_MAX"));
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (GetParam().arenaMax)
        environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QString::fromLatin1(GetParam().arenaMax));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(OSVARA_ALLOCATOR_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000)) << probe.errorString().toStdString();
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const int arenas = probe.readAllStandardOutput().trimmed().toInt();
    if (GetParam().shared)
        EXPECT_EQ(arenas, 1);
    else
        EXPECT_GT(arenas, 1);
}

INSTANTIATE_TEST_SUITE_P(Environment, ProgramArenas,
                         testing::Values(ArenaCase{"Unset", nullptr, true}, ArenaCase{"Empty", "", true},
                                         ArenaCase{"UserSet", "8", false}),
                         [](const testing::TestParamInfo<ArenaCase> &arenaCase) {
                             return std::string(arenaCase.param.name);
                         });

} // namespace
