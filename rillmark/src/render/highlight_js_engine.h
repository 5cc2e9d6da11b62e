#pragma once

#include "render/highlight_span.h"

#include <QString>
#include <chrono>
#include <memory>
#include <variant>

class QJSEngine;

// highlight.js in a Qt JavaScript engine of its own. Not thread-safe: create and use it on one thread
// (the highlighter's worker); only interrupt() may be called from another.
namespace rillmark {

enum class HighlightFailure {
    UnknownLanguage, // the library has no such language or alias
    ScriptError,     // the bundle did not load or the call threw
    TimedOut,        // the call used more processor time than its limit and was interrupted
    BadOutput,       // the HTML did not read back into the same code
};

class HighlightJsEngine {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

    // `timeout`: the processor time one call may use. `script` defines osvaraHighlight(code, language); by
    // default the bundle built into the library.
    explicit HighlightJsEngine(std::chrono::milliseconds timeout = kDefaultTimeout,
                               const QString &script = bundledScript());
    ~HighlightJsEngine();
    HighlightJsEngine(const HighlightJsEngine &) = delete;
    HighlightJsEngine &operator=(const HighlightJsEngine &) = delete;

    static QString bundledScript();
    bool loaded() const;

    // highlight.js's HTML of the code in the language (a name or alias; no guessing), or why not.
    std::variant<QString, HighlightFailure> highlightHtml(const QString &code, const QString &language);
    // The same read back into runs of the code.
    std::variant<HighlightSpans, HighlightFailure> highlight(const QString &code, const QString &language);
    // Code that goes on from where an earlier resumed call ended (`from`: its mode number; 0 for the
    // start): its runs, and the number of the mode it ended in when `keep` (0 otherwise).
    struct Resumed {
        HighlightSpans spans;
        int mode = 0;
    };
    // Whether the script resumes calls (osvaraHighlightResume).
    bool resumable() const;
    std::variant<Resumed, HighlightFailure> highlightResumed(const QString &code, const QString &language,
                                                             int from, bool keep);
    // Lets go of modes no later call goes on from.
    void forgetModes(const QList<int> &modes);
    // Stops a running call, and every later one, from any thread: for shutting down.
    void interrupt();

private:
    struct State;
    std::unique_ptr<State> _d;
};

} // namespace rillmark
