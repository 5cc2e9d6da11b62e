#include "demo/markdown_stream_demo.h"

#include "feature/chat/view/message_markdown_controller.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::demo {

MarkdownStreamDemo::MarkdownStreamDemo(QQuickWindow *window, QQuickItem *content, QString answer,
                                       MarkdownStreamOptions options, UiThreadFrameClock::BusyClock busy,
                                       QObject *parent)
    : QObject(parent),
      _window(window),
      _content(content),
      _answer(std::move(answer)),
      _options(options),
      _clock(window, [this] { return _answer.isEmpty() ? 1.0 : double(_fed) / double(_answer.size()); },
             std::move(busy))
{
    if (_content)
        _controller = qvariant_cast<chat::MessageMarkdownController *>(_content->property("controller"));
    _options.chunkSize = std::max(1, _options.chunkSize);
    _options.chunksPerSecond = std::max(1, _options.chunksPerSecond);
    _feeder.setInterval(1000 / _options.chunksPerSecond);
    _feeder.setTimerType(Qt::PreciseTimer);
    connect(&_feeder, &QTimer::timeout, this, &MarkdownStreamDemo::feed);
    // The answer settles 200 ms after streaming ends; the frames of that switch count too.
    _settle.setSingleShot(true);
    _settle.setInterval(1000);
    connect(&_settle, &QTimer::timeout, this, [this] {
        _clock.stop();
        _finished = true;
        emit done();
    });
}

QString MarkdownStreamDemo::withoutCodeLanguages(const QString &answer)
{
    static const QRegularExpression fence(uR"(^([ \t]*(?:```|~~~))[^`\n]*$)"_s, QRegularExpression::MultilineOption);
    QString out = answer;
    out.replace(fence, uR"(\1)"_s);
    return out;
}

void MarkdownStreamDemo::start()
{
    if (!_content || !_controller || _feeder.isActive())
        return;
    _content->setProperty("isStreaming", true);
    _content->setProperty("text", QString());
    _clock.start();
    _feeder.start();
}

void MarkdownStreamDemo::feed()
{
    QElapsedTimer work;
    work.start();
    if (_fed < _answer.size()) {
        _fed = std::min(_answer.size(), _fed + _options.chunkSize);
        _content->setProperty("text", _answer.left(_fed));
    } else {
        _feeder.stop();
        _content->setProperty("isStreaming", false);
        _settle.start();
    }
    // Applied now rather than on the next turn, so that this chunk's cost is measured here.
    _controller->flush();
    _controller->document()->flush();
    _updateMs.push_back(double(work.nsecsElapsed()) / 1e6);
}

QString MarkdownStreamDemo::report() const
{
    QStringList lines;
    lines << u"markdown-stream: %1 characters, %2 per chunk, %3 chunks per second, %4 chunks, %5 blocks, "
             "rendering on %6"_s
                 .arg(_answer.size())
                 .arg(_options.chunkSize)
                 .arg(_options.chunksPerSecond)
                 .arg(_updateMs.size())
                 .arg(_controller ? _controller->document()->count() : 0)
                 .arg(_clock.rendersOnUiThread() ? u"the UI thread"_s : u"its own thread"_s);
    lines << formatSummary(u"Frames"_s, summarizeFrames(_clock.samples()));
    const Distribution update = distribution(_updateMs);
    lines << u"  our update per chunk (text, cleaning, parse, block model, delegates): median %1 ms, p95 %2 ms, "
             "worst %3 ms"_s
                 .arg(update.median, 0, 'f', 2)
                 .arg(update.p95, 0, 'f', 2)
                 .arg(update.worst, 0, 'f', 2);
    // Where the slowest frames happened, as the share of the answer fed by then.
    std::vector<FrameSample> slowest = _clock.samples();
    std::sort(slowest.begin(), slowest.end(), [](const FrameSample &a, const FrameSample &b) { return a.busyMs > b.busyMs; });
    QStringList worst;
    for (size_t i = 0; i < std::min<size_t>(5, slowest.size()); ++i)
        worst << u"%1 ms at %2 %"_s.arg(slowest[i].busyMs, 0, 'f', 1).arg(slowest[i].progress * 100, 0, 'f', 1);
    lines << u"  slowest frames: "_s + worst.join(u", "_s);
    return lines.join(u'\n');
}

} // namespace osvara::demo
