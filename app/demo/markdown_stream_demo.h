#pragma once
// The "markdown-stream" demo: feeds a long answer to the chat's Markdown view at a fixed chunk rate,
// as the chat does while an answer streams (the whole text so far, with the streaming flag), and
// reports the UI thread's time per frame when the answer has settled.
#include "demo/frame_stats.h"
#include "demo/ui_thread_frame_clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QQuickItem;
class QQuickWindow;

namespace osvara::chat {
class MessageMarkdownController;
}

namespace osvara::demo {

struct MarkdownStreamOptions {
    int chunkSize = 80; // characters per chunk
    int chunksPerSecond = 50;
};

class MarkdownStreamDemo : public QObject {
    Q_OBJECT
public:
    // content is a MessageMarkdownContent; answer is the whole text to stream; busy, when given, is
    // the host's clock of the UI thread's busy time.
    MarkdownStreamDemo(QQuickWindow *window, QQuickItem *content, QString answer,
                       MarkdownStreamOptions options, UiThreadFrameClock::BusyClock busy = {},
                       QObject *parent = nullptr);
    ~MarkdownStreamDemo() override;

    void start();
    bool finished() const { return _finished; }
    // The answer with the language names taken off its fences: its code shows as plain text, which
    // measures the view without code highlighting.
    static QString withoutCodeLanguages(const QString &answer);
    // One block that grows for a 60 KB answer: "table" (rows of text, numbers, emphasis, code and
    // links), "code" (a C++ block), "list" (items with emphasis, code and a nested point every fifth)
    // or "quote" (one paragraph of quoted lines); empty for any other kind.
    static QString longBlockAnswer(const QString &kind);
    // The printed report: the run's settings, then the frame numbers.
    QString report() const;
    const std::vector<FrameSample> &samples() const { return _clock.samples(); }
    // Time spent in our own update per chunk: setting the text and applying it to the view.
    const std::vector<double> &updateMs() const { return _updateMs; }
    // The UI thread's CPU clock at each feed, the one that ends the stream included.
    const std::vector<double> &cpuAtFeed() const { return _cpuAtFeed; }

signals:
    void done();

private:
    void feed();

    QPointer<QQuickWindow> _window;
    QPointer<QQuickItem> _content;
    chat::MessageMarkdownController *_controller = nullptr;
    QString _answer;
    MarkdownStreamOptions _options;
    qsizetype _fed = 0;
    bool _finished = false;
    std::vector<double> _updateMs;
    std::vector<double> _cpuAtFeed;
    double _frameUpdateMs = 0; // our update since the last frame
    QStringList _frameRows;    // rows made or changed since the last frame
    UiThreadFrameClock _clock;
    QTimer _feeder;
    QTimer _settle;
};

} // namespace osvara::demo
