/*
 * Drives the highlight engine with its bundled script and with small scripts written in the tests.
 * The bundled cases share one engine and check token scopes, unknown languages and empty code. The
 * other cases build an engine of their own, because each needs its own script and time limit, and
 * the script must define the osvaraHighlight function. The last test pins the thread to one
 * crowded processor to show that the limit is not measured on the wall clock.
 */
#include "render/highlight_js_engine.h"

#include <atomic>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <time.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace rillmark;

namespace {

HighlightJsEngine &bundled()
{
    // Built on first use and then shared by the tests of this process, so the bundled script is
    // loaded once. The 30 second limit keeps a slow machine from turning a scope check into a
    // timeout.
    static HighlightJsEngine shared(std::chrono::seconds(30));
    return shared;
}

// One token to look for in a piece of code. Several cases may use the same code to check different
// tokens.
struct TokenCase {
    const char *language;
    const char16_t *code;
    const char16_t *token;
    const char *scope; // innermost scope of the token's run
};

class HighlightTokens : public ::testing::TestWithParam<TokenCase> {};

// The scopes that the theme colours land on the tokens one expects.
TEST_P(HighlightTokens, MarksTheTokenWithItsScope)
{
    const TokenCase c = GetParam();
    const QString code = QString::fromUtf16(c.code);
    const auto result = bundled().highlight(code, QString::fromLatin1(c.language));
    ASSERT_TRUE(std::holds_alternative<HighlightSpans>(result)) << c.language;
    const QString token = QString::fromUtf16(c.token);
    bool found = false;
    // A run counts only if it covers exactly the token's text and its last scope, the innermost
    // one, matches. For "def f(x):" the token "f" needs a run of length 1 ending in
    // "title.function_"; a longer run that merely contains it does not pass.
    for (const HighlightSpan &s : std::get<HighlightSpans>(result))
        found = found || (code.mid(s.start, s.length) == token && s.scopes.last() == QLatin1String(c.scope));
    EXPECT_TRUE(found) << c.language << ": " << token.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, HighlightTokens,
    ::testing::Values(TokenCase{"python", u"def f(x):\n    return None  # done", u"def", "keyword"},
                      TokenCase{"python", u"def f(x):\n    return None  # done", u"# done", "comment"},
                      TokenCase{"python", u"def f(x):\n    return None  # done", u"f", "title.function_"},
                      TokenCase{"py", u"s = '''a\nb'''", u"'''a\nb'''", "string"},
                      TokenCase{"javascript", u"const n = 42; // x", u"42", "number"},
                      TokenCase{"ts", u"let a: string = `t`", u"string", "built_in"},
                      TokenCase{"c", u"/* c */ int main(void) {}", u"/* c */", "comment"},
                      TokenCase{"cpp", u"auto p = nullptr;", u"nullptr", "literal"},
                      TokenCase{"java", u"public class Foo {}", u"Foo", "title.class_"},
                      TokenCase{"kotlin", u"fun main() = println(\"x\")", u"\"x\"", "string"},
                      TokenCase{"swift", u"let x: Int = nil", u"nil", "literal"},
                      TokenCase{"go", u"func main() { fmt.Println(len(a)) }", u"len", "built_in"},
                      TokenCase{"rust", u"fn main() { println!(\"x\"); }", u"println!", "built_in"},
                      TokenCase{"bash", u"echo $HOME # home", u"$HOME", "variable"},
                      TokenCase{"json", u"{\"key\": true}", u"\"key\"", "attr"},
                      TokenCase{"yml", u"name: app\n# c", u"# c", "comment"},
                      TokenCase{"html", u"<div class=\"a\">x</div>", u"div", "name"},
                      TokenCase{"css", u".box { color: red; }", u"color", "attribute"},
                      TokenCase{"sql", u"SELECT * FROM t -- all", u"SELECT", "keyword"}));

TEST(HighlightJsEngine, UnknownLanguageIsNotGuessed)
{
    // std::get throws if the call returned spans, so a guessed language fails the test here as
    // well.
    EXPECT_EQ(std::get<HighlightFailure>(bundled().highlight(u"def f(): pass"_s, u"klingon"_s)),
              HighlightFailure::UnknownLanguage);
    // An empty language name is reported in the same way as an unknown one.
    EXPECT_EQ(std::get<HighlightFailure>(bundled().highlight(u"x"_s, QString())),
              HighlightFailure::UnknownLanguage);
}

TEST(HighlightJsEngine, EmptyCodeGivesNoRuns)
{
    // Empty code is a success with an empty list, not a failure, so callers need no special case
    // for it.
    const auto result = bundled().highlight(QString(), u"python"_s);
    ASSERT_TRUE(std::holds_alternative<HighlightSpans>(result));
    EXPECT_TRUE(std::get<HighlightSpans>(result).isEmpty());
}

// The script part defines only misbehave(); the test adds the entry function that calls it.
struct FailureCase {
    const char *name;
    const char16_t *script;
    HighlightFailure failure;
};

class HighlightFailures : public ::testing::TestWithParam<FailureCase> {};

// A script that throws, never ends, returns markup that is not the code, or does not load: the
// engine says why, and the next call still works.
TEST_P(HighlightFailures, FailsAndRecovers)
{
    // The counter lives in the script. The first call goes to misbehave and later ones return the
    // code unchanged. The count has to survive the failure: if the script were evaluated afresh,
    // it would restart at zero and the second call would misbehave too.
    const QString script = QString::fromUtf16(GetParam().script) +
                           u"\nvar calls = 0; function osvaraHighlight(code, language) { calls += 1; "
                           "if (calls === 1) return misbehave(code); return code; }"_s;
    // The endless case runs until this limit, so 200 ms keeps the test short.
    HighlightJsEngine engine(std::chrono::milliseconds(200), script);
    const auto first = engine.highlight(u"abc"_s, u"python"_s);
    ASSERT_TRUE(std::holds_alternative<HighlightFailure>(first));
    EXPECT_EQ(std::get<HighlightFailure>(first), GetParam().failure);
    const auto second = engine.highlight(u"abc"_s, u"python"_s);
    ASSERT_TRUE(std::holds_alternative<HighlightSpans>(second));
    // "abc" comes back without any span, so a recovered engine reports success with no runs.
    EXPECT_TRUE(std::get<HighlightSpans>(second).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HighlightFailures,
    ::testing::Values(
        FailureCase{"throws", u"function misbehave(code) { throw new Error('boom'); }",
                    HighlightFailure::ScriptError},
        FailureCase{"endless", u"function misbehave(code) { for (;;) {} }", HighlightFailure::TimedOut},
        FailureCase{"foreign markup", u"function misbehave(code) { return '<img src=x>' + code; }",
                    HighlightFailure::BadOutput},
        FailureCase{"other text", u"function misbehave(code) { return code + code; }",
                    HighlightFailure::BadOutput},
        FailureCase{"not text", u"function misbehave(code) { return 42; }", HighlightFailure::BadOutput}),
    [](const auto &param) {
        // Test names may not contain spaces, so "foreign markup" becomes "foreign_markup".
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(HighlightJsEngine, ScriptThatDoesNotLoadFailsEveryCall)
{
    // The constructor does not report the syntax error itself; it shows up in loaded() and then as
    // the result of the call.
    HighlightJsEngine engine(std::chrono::milliseconds(200), u"this is not javascript ("_s);
    EXPECT_FALSE(engine.loaded());
    EXPECT_EQ(std::get<HighlightFailure>(engine.highlight(u"x"_s, u"python"_s)),
              HighlightFailure::ScriptError);
}

// Pins the calling thread and a few spinning threads to one processor while it lives: a busy computer,
// on which the caller gets a fraction of the processor.
class OneBusyProcessor {
public:
    // Precondition: create and destroy it on the same thread, because the destructor restores the
    // affinity of whichever thread runs it.
    explicit OneBusyProcessor(int spinners)
    {
        // The old mask must be read before the pinning below replaces it.
        pthread_getaffinity_np(pthread_self(), sizeof(_saved), &_saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        // Takes the first processor this thread may already use. Processor 0 may lie outside the
        // allowed set, for example in a restricted container.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        for (int i = 0; i < spinners; ++i)
            _spinners.emplace_back([this, one] {
                pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
                // The loop does nothing but burn processor time. Relaxed order is enough, since
                // the flag guards no other data.
                while (!_stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~OneBusyProcessor()
    {
        // The flag has to be set before the joins, or they would wait for ever. The joins must
        // finish before the members go, because the threads read _stop and destroying a joinable
        // std::thread ends the program.
        _stop = true;
        for (std::thread &t : _spinners)
            t.join();
        pthread_setaffinity_np(pthread_self(), sizeof(_saved), &_saved);
    }

private:
    cpu_set_t _saved{};
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _spinners;
};

// With the thread clock this gives the processor time of the calling thread alone; with the
// monotonic clock it gives elapsed time.
std::chrono::nanoseconds clockNow(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// A call that needs a third of its limit in processor time finishes on a busy processor, though it
// takes longer than the limit on the wall.
TEST(HighlightJsEngine, ABusyProcessorDoesNotCutOffACallWithinItsLimit)
{
    constexpr std::chrono::milliseconds limit{300};
    // The code text is the number of rounds, so the caller sets the cost of a call. The remainder
    // keeps x small, and returning the code unchanged makes the call a success with no runs.
    HighlightJsEngine engine(limit, u"function osvaraHighlight(code, language) { var x = 0; "
                                    "for (var i = 0; i < Number(code); i++) x = (x * 31 + i) % 1000003; "
                                    "return code; }"_s);
    ASSERT_TRUE(engine.loaded());
    // The loop's cost on this machine, measured once the engine has compiled it.
    qint64 rounds = 10'000;
    std::chrono::nanoseconds used{};
    // Doubles the rounds from 10,000 until one call uses at least 20 ms, long enough for a usable
    // measurement. The upper bound on rounds ends the loop even if the clock hardly moves.
    for (;;) {
        const auto before = clockNow(CLOCK_THREAD_CPUTIME_ID);
        ASSERT_TRUE(
            std::holds_alternative<HighlightSpans>(engine.highlight(QString::number(rounds), u"x"_s)));
        used = clockNow(CLOCK_THREAD_CPUTIME_ID) - before;
        if (used >= std::chrono::milliseconds(20) || rounds > 1'000'000'000)
            break;
        rounds *= 2;
    }
    // Scales the measured cost to a third of the limit, 100 ms. If 640,000 rounds took 25 ms, this
    // gives 640,000 * 100 / 25 = 2,560,000 rounds. The max avoids a division by zero.
    const qint64 third = qint64(double(rounds) * (double(std::chrono::nanoseconds(limit).count()) / 3) /
                                double(std::max<qint64>(1, used.count())));
    // Created after the measurement, so the calibration runs undisturbed. With six spinners the
    // caller gets about a seventh of the processor, and 100 ms of work takes roughly 700 ms on the
    // wall, well over the 300 ms limit.
    OneBusyProcessor busy(6);
    const auto wallBefore = clockNow(CLOCK_MONOTONIC);
    const auto result = engine.highlight(QString::number(third), u"x"_s);
    const auto wall = clockNow(CLOCK_MONOTONIC) - wallBefore;
    EXPECT_TRUE(std::holds_alternative<HighlightSpans>(result));
    EXPECT_GT(wall.count(), std::chrono::nanoseconds(limit).count())
        << "the processor was not shared: the case proves nothing";
}

} // namespace
