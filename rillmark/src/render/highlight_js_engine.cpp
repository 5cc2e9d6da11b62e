#include "render/highlight_js_engine.h"

#include "render/highlight_markup.h"

#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QLoggingCategory>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcHighlight, "rillmark.highlight")

namespace rillmark {

// Interrupts the engine when a call outlives its deadline; its own thread, since the engine's thread
// is the one that is busy.
class HighlightWatchdog {
public:
    explicit HighlightWatchdog(QJSEngine *engine) : _engine(engine), _thread([this] { run(); }) {}
    ~HighlightWatchdog()
    {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    void arm(std::chrono::milliseconds timeout)
    {
        {
            std::lock_guard lock(_mutex);
            _deadline = std::chrono::steady_clock::now() + timeout;
            _fired = false;
        }
        _wake.notify_all();
    }
    // True when the deadline passed (and the engine was interrupted) during the call.
    bool disarm()
    {
        std::lock_guard lock(_mutex);
        _deadline.reset();
        return _fired;
    }

private:
    void run()
    {
        std::unique_lock lock(_mutex);
        while (!_stop) {
            if (!_deadline) {
                _wake.wait(lock);
                continue;
            }
            const auto deadline = *_deadline;
            if (_wake.wait_until(lock, deadline) == std::cv_status::timeout && _deadline == deadline) {
                _engine->setInterrupted(true);
                _fired = true;
                _deadline.reset();
            }
        }
    }

    QJSEngine *_engine;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::optional<std::chrono::steady_clock::time_point> _deadline;
    bool _fired = false;
    bool _stop = false;
    std::thread _thread;
};

struct HighlightJsEngine::State {
    QJSEngine engine;
    QJSValue function;
    std::chrono::milliseconds timeout;
    bool loaded = false;
    HighlightWatchdog watchdog{&engine};
};

HighlightJsEngine::HighlightJsEngine(std::chrono::milliseconds timeout, const QString &script)
    : _d(std::make_unique<State>())
{
    _d->timeout = timeout;
    const QJSValue result = _d->engine.evaluate(script, u"highlight_bundle.js"_s);
    _d->function = _d->engine.globalObject().property(u"osvaraHighlight"_s);
    _d->loaded = !result.isError() && _d->function.isCallable();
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

std::variant<QString, HighlightFailure> HighlightJsEngine::highlightHtml(const QString &code,
                                                                         const QString &language)
{
    if (!_d->loaded)
        return HighlightFailure::ScriptError;
    _d->watchdog.arm(_d->timeout);
    const QJSValue result = _d->function.call({QJSValue(code), QJSValue(language.trimmed())});
    const bool fired = _d->watchdog.disarm();
    if (fired)
        _d->engine.setInterrupted(false);
    if (result.isError()) {
        if (fired)
            return HighlightFailure::TimedOut;
        qCDebug(lcHighlight) << "highlighting failed for" << language << result.toString();
        return HighlightFailure::ScriptError;
    }
    if (result.isNull() || result.isUndefined())
        return HighlightFailure::UnknownLanguage;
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
