#pragma once
// The app's demo modes, chosen on the command line: "--demo=markdown-stream" streams a long answer
// into the chat's Markdown view and prints the UI thread's time per frame; "--demo-exit" quits
// when it is done; "--demo-chunk=N", "--demo-rate=N" and "--demo-plain-code" change the stream;
// "--demo-answer=table", "=code", "=list" or "=quote" streams one 60 KB table, code block, list or
// quote (one long paragraph) instead of the answer.
// "--demo=chat-fixture" shows the chat page over a fixed state ("--demo-state=" a fixture name such
// as "completed_turn", or a JSON file), on a fixed clock with reduced motion, and saves a picture of
// the window ("--demo-shot=" the PNG file) before it quits. "--demo=chat-stream" opens a conversation
// of 10,000 rows ("--demo-rows=N") in the chat page, flings its list ("--demo-flings=N" flicks each
// way), streams the answer into a new assistant row and prints the frame times and the peak memory.
// "--demo=onboarding-art" plays the store grid's loop and the reveal's card stack (again each time it
// ends) on the real clock and prints the UI thread's time per frame over "--demo-frames=N" frames.
// They need no backend and no sign-in.
#include "app/app_export.h"

#include <QStringList>
#include <functional>
#include <optional>

class QQuickView;

namespace osvara::app {

struct DemoOptions {
    QString name;
    bool exitWhenDone = false;
    int chunkSize = 80;
    int chunksPerSecond = 50;
    bool plainCode = false; // code blocks without their languages, so nothing is highlighted
    QString answer;         // empty: the realistic answer; "table" or "code": one long block
    QString state;          // chat-fixture: a fixture name or a JSON file
    QString shot;           // chat-fixture: where the window's picture goes
    int rows = 10'000;      // chat-stream: the open conversation's rows
    int flings = 6;         // chat-stream: flicks towards older rows, then as many back
    bool toolFirst = false; // chat-stream: the tool call ends before the answer, which streams on its own
    int frames = 600;       // onboarding-art: the frames measured
};

// The demo asked for, if any; nullopt when the arguments ask for none.
OSVARA_APP_EXPORT std::optional<DemoOptions> demoOptionsFromArguments(const QStringList &arguments);

// Runs the demo in the window until it is done (and the window closes, unless it exits by itself);
// returns the process's exit code. busyNsecs is the host's clock of the UI thread's time spent
// delivering events.
OSVARA_APP_EXPORT int runDemo(const DemoOptions &options, QQuickView &window,
                              std::function<qint64()> busyNsecs);

} // namespace osvara::app
