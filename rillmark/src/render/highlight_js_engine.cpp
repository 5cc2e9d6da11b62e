/*
 * Runs a script's highlighting functions in a private QJSEngine and turns what they return into
 * values or a HighlightFailure. Highlighting calls go through State::call, which arms a watchdog
 * thread before entering the script and disarms it afterwards; the watchdog interrupts the engine
 * once the calling thread has used up its processor time. The HTML that comes back is read by
 * parseHighlightHtml against the same code, so markup that doesn't match it becomes BadOutput. The
 * constructor evaluates the script and looks up its functions, and the other methods depend on
 * what it found.
 */
#include "render/highlight_js_engine.h"

#include "render/highlight_markup.h"

#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QLoggingCategory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>
#include <time.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcHighlight, "rillmark.highlight")

namespace rillmark {

// Interrupts the engine when a call has used more than its budget of the calling thread's processor
// time; its own thread, since the engine's thread is the one that is busy. Processor time, not time on
// the wall: a busy computer slows a call down without the script doing more work.
class HighlightWatchdog {
public:
    explicit HighlightWatchdog(QJSEngine *engine) : _engine(engine), _thread([this] { run(); }) {}
    // The flag is set under the lock so that run() can't miss it between testing _stop and going
    // to sleep. The join is required: destroying a std::thread that is still joinable ends the
    // program.
    ~HighlightWatchdog()
    {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    // On the thread that makes the call.
    void arm(std::chrono::milliseconds budget)
    {
        clockid_t clock = CLOCK_MONOTONIC;
        // The clock is named by its thread because the watchdog reads it from another one;
        // CLOCK_THREAD_CPUTIME_ID would give the watchdog's own time there. Where no such clock is
        // to be had, the budget is measured in elapsed time.
        if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
            clock = CLOCK_MONOTONIC;
        {
            std::lock_guard lock(_mutex);
            _clock = clock;
            _budget = budget;
            _start = now(clock);
            _armed = true;
            _fired = false;
        }
        _wake.notify_all();
    }
    // True when the budget ran out (and the engine was interrupted) during the call.
    bool disarm()
    {
        // Once this lock is held the watchdog has either fired already or won't fire for this
        // call, so the caller can clear the interrupt without a late one following.
        std::lock_guard lock(_mutex);
        _armed = false;
        return _fired;
    }

private:
    static std::chrono::nanoseconds now(clockid_t clock)
    {
        timespec ts{};
        clock_gettime(clock, &ts);
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }

    // Sleeps without a limit while disarmed, and otherwise for as long as the budget could last at
    // the earliest. Each wake works out anew what is left: if the call used 500 ms of a 2000 ms
    // budget during a 2000 ms sleep, 1500 ms remain and it sleeps again. The mutex is released
    // only while waiting.
    void run()
    {
        std::unique_lock lock(_mutex);
        while (!_stop) {
            if (!_armed) {
                _wake.wait(lock);
                continue;
            }
            const auto left = _budget - (now(_clock) - _start);
            if (left <= std::chrono::nanoseconds::zero()) {
                _engine->setInterrupted(true);
                _fired = true;
                _armed = false;
                continue;
            }
            // A thread uses no more processor time than passes on the wall: nothing fires earlier.
            _wake.wait_for(lock, left);
        }
    }

    QJSEngine *_engine;
    std::mutex _mutex;
    std::condition_variable _wake;
    clockid_t _clock = CLOCK_MONOTONIC;
    std::chrono::nanoseconds _budget{0};
    std::chrono::nanoseconds _start{0};
    bool _armed = false;
    bool _fired = false;
    bool _stop = false;
    // Declared last, so that the mutex, the condition and the flags exist before the thread starts
    // using them.
    std::thread _thread;
};

struct HighlightJsEngine::State {
    QJSEngine engine;
    QJSValue function;
    QJSValue resume;
    QJSValue forget;
    std::chrono::milliseconds timeout;
    bool loaded = false;
    // Declared after the engine and so destroyed before it: the thread is joined while the engine
    // it points to still exists.
    HighlightWatchdog watchdog{&engine};

    // Calls the function under the time limit: its value (not null nor undefined), or why not.
    std::variant<QJSValue, HighlightFailure> call(QJSValue &callee, const QJSValueList &arguments,
                                                  const QString &language)
    {
        watchdog.arm(timeout);
        const QJSValue result = callee.call(arguments);
        const bool fired = watchdog.disarm();
        // The interrupt stays set until it is cleared and would stop the next call too. If the
        // watchdog didn't fire, a set flag comes from interrupt() and is left alone.
        if (fired)
            engine.setInterrupted(false);
        // Only an error counts as a timeout: a value that arrived just as the budget ran out is
        // still used. A call stopped through interrupt() ends as ScriptError, since the watchdog
        // didn't fire.
        if (result.isError()) {
            if (fired)
                return HighlightFailure::TimedOut;
            qCDebug(lcHighlight) << "highlighting failed for" << language << result.toString();
            return HighlightFailure::ScriptError;
        }
        if (result.isNull() || result.isUndefined())
            return HighlightFailure::UnknownLanguage;
        return result;
    }
};

HighlightJsEngine::HighlightJsEngine(std::chrono::milliseconds timeout, const QString &script)
    : _d(std::make_unique<State>())
{
    _d->timeout = timeout;
    const QJSValue result = _d->engine.evaluate(script, u"highlight_bundle.js"_s);
    _d->function = _d->engine.globalObject().property(u"osvaraHighlight"_s);
    // Only the main function decides whether the engine is loaded. A script without the resume and
    // forget functions still highlights whole texts, and resumable() is false.
    _d->loaded = !result.isError() && _d->function.isCallable();
    _d->resume = _d->engine.globalObject().property(u"osvaraHighlightResume"_s);
    _d->forget = _d->engine.globalObject().property(u"osvaraForgetModes"_s);
    if (!_d->loaded)
        qCWarning(lcHighlight) << "the highlighter did not load:" << result.toString();
}

HighlightJsEngine::~HighlightJsEngine() = default;

QString HighlightJsEngine::bundledScript()
{
    QFile file(u":/rillmark/highlight/highlight_bundle.js"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

bool HighlightJsEngine::loaded() const
{
    return _d->loaded;
}

bool HighlightJsEngine::resumable() const
{
    return _d->loaded && _d->resume.isCallable() && _d->forget.isCallable();
}

std::variant<HighlightJsEngine::Resumed, HighlightFailure>
HighlightJsEngine::highlightResumed(const QString &code, const QString &language, int from, bool keep)
{
    if (!resumable())
        return HighlightFailure::ScriptError;
    auto called = _d->call(
        _d->resume, {QJSValue(code), QJSValue(language.trimmed()), QJSValue(from), QJSValue(keep)}, language);
    if (const auto *failure = std::get_if<HighlightFailure>(&called))
        return *failure;
    const QJSValue result = std::get<QJSValue>(called);
    // The script answers a resumed call with an array, the HTML at index 0 and the end mode at
    // index 1, where the plain call returns a bare string.
    const QJSValue html = result.property(0);
    if (!result.isArray() || !html.isString())
        return HighlightFailure::BadOutput;
    // The runs' starts count from the beginning of this piece of code, not of the whole text; the
    // caller adds the offset.
    auto spans = parseHighlightHtml(html.toString(), code);
    if (!spans)
        return HighlightFailure::BadOutput;
    return Resumed{std::move(*spans), result.property(1).toInt()};
}

void HighlightJsEngine::forgetModes(const QList<int> &modes)
{
    if (!resumable() || modes.isEmpty())
        return;
    QJSValue list = _d->engine.newArray(uint(modes.size()));
    for (qsizetype i = 0; i < modes.size(); ++i)
        list.setProperty(quint32(i), modes[i]);
    // Called directly, without the watchdog's time limit, and its result is ignored.
    _d->forget.call({list});
}

std::variant<QString, HighlightFailure> HighlightJsEngine::highlightHtml(const QString &code,
                                                                         const QString &language)
{
    if (!_d->loaded)
        return HighlightFailure::ScriptError;
    auto called = _d->call(_d->function, {QJSValue(code), QJSValue(language.trimmed())}, language);
    if (const auto *failure = std::get_if<HighlightFailure>(&called))
        return *failure;
    const QJSValue result = std::get<QJSValue>(called);
    if (!result.isString())
        return HighlightFailure::BadOutput;
    return result.toString();
}

std::variant<HighlightSpans, HighlightFailure> HighlightJsEngine::highlight(const QString &code,
                                                                            const QString &language)
{
    auto html = highlightHtml(code, language);
    if (const auto *failure = std::get_if<HighlightFailure>(&html))
        return *failure;
    auto spans = parseHighlightHtml(std::get<QString>(html), code);
    if (!spans)
        return HighlightFailure::BadOutput;
    return std::move(*spans);
}

void HighlightJsEngine::interrupt()
{
    _d->engine.setInterrupted(true);
}

} // namespace rillmark
