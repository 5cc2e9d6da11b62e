#include "demo/markdown_stream_demo.h"

#include "core/async/thread_cpu_time.h"
#include "feature/chat/view/message_markdown_controller.h"
#include "render/rillmark_document.h"
#include "samples/sample_text.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::demo {

MarkdownStreamDemo::MarkdownStreamDemo(QQuickWindow *window, QQuickItem *content, QString answer,
                                       MarkdownStreamOptions options, UiThreadFrameClock::BusyClock busy,
                                       QObject *parent)
    : QObject(parent), _window(window), _content(content), _answer(std::move(answer)), _options(options),
      _clock(
          window, [this] { return _answer.isEmpty() ? 1.0 : double(_fed) / double(_answer.size()); },
          std::move(busy))
{
    if (_content)
        _controller = qvariant_cast<chat::MessageMarkdownController *>(_content->property("controller"));
    if (_controller) {
        QAbstractItemModel *rows = _controller->document();
        const auto kindOf = [rows](int row) {
            return rows->data(rows->index(row, 0), rillmark::RillmarkDocument::KindRole).toString();
        };
        connect(rows, &QAbstractItemModel::rowsInserted, this,
                [this, kindOf](const QModelIndex &, int first, int last) {
                    for (int row = first; row <= last; ++row)
                        _frameRows << u"+"_s + kindOf(row);
                });
        connect(rows, &QAbstractItemModel::dataChanged, this,
                [this, kindOf](const QModelIndex &from, const QModelIndex &to) {
                    for (int row = from.row(); row <= to.row(); ++row)
                        _frameRows << u"~"_s + kindOf(row);
                });
    }
    _clock.setAnnotator([this](FrameSample &sample) {
        sample.updateMs = _frameUpdateMs;
        sample.rows = _frameRows.join(u' ');
        _frameUpdateMs = 0;
        _frameRows.clear();
    });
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

MarkdownStreamDemo::~MarkdownStreamDemo()
{
    // The view may outlive the demo: it keeps a text of its own, not one over the answer's buffer.
    if (!_content || _fed == 0 || _fed >= _answer.size())
        return;
    _content->setProperty("text", _answer.left(_fed));
    if (_controller)
        _controller->flush();
}

QString MarkdownStreamDemo::withoutCodeLanguages(const QString &answer)
{
    static const QRegularExpression fence(uR"(^([ \t]*(?:```|~~~))[^`\n]*$)"_s,
                                          QRegularExpression::MultilineOption);
    QString out = answer;
    out.replace(fence, uR"(\1)"_s);
    return out;
}

QString MarkdownStreamDemo::longBlockAnswer(const QString &kind)
{
    using rillmark::samples::SampleText;
    const std::optional<rillmark::samples::SampleKind> block = SampleText::named(kind);
    if (!block || !SampleText::isBlock(*block))
        return {};
    return SampleText::make(*block, 60 * 1024, rillmark::samples::SampleEnd::wholeLine);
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
    _cpuAtFeed.push_back(core::threadCpuMs());
    QElapsedTimer work;
    work.start();
    if (_fed < _answer.size()) {
        _fed = std::min(_answer.size(), _fed + _options.chunkSize);
        // The answer so far over the answer's own buffer, as a growing text read in place: a chunk
        // hands on its own length, not a copy of everything before it. The last one is the answer.
        _content->setProperty(
            "text", _fed == _answer.size() ? _answer : QString::fromRawData(_answer.constData(), _fed));
    } else {
        _feeder.stop();
        _content->setProperty("isStreaming", false);
        _settle.start();
    }
    // Applied now rather than on the next turn, so that this chunk's cost is measured here.
    _controller->flush();
    _controller->document()->flush();
    _updateMs.push_back(double(work.nsecsElapsed()) / 1e6);
    _frameUpdateMs += _updateMs.back();
}

QString MarkdownStreamDemo::report() const
{
    QStringList lines;
    lines << u"markdown-stream: %1 characters, %2 per chunk, %3 chunks per second, %4 chunks, %5 blocks, "
             "rendering on %6"_s.arg(_answer.size())
                 .arg(_options.chunkSize)
                 .arg(_options.chunksPerSecond)
                 .arg(_updateMs.size())
                 .arg(_controller ? _controller->document()->count() : 0)
                 .arg(_clock.rendersOnUiThread() ? u"the UI thread"_s : u"its own thread"_s);
    lines << formatSummary(u"Frames"_s, summarizeFrames(_clock.samples()));
    lines << formatChunkTenths(chunkCpuTenths(_cpuAtFeed));
    const Distribution update = distribution(_updateMs);
    lines << u"  our update per chunk (text, cleaning, parse, block model, delegates): median %1 ms, p95 %2 "
             u"ms, "
             "worst %3 ms"_s.arg(update.median, 0, 'f', 2)
                 .arg(update.p95, 0, 'f', 2)
                 .arg(update.worst, 0, 'f', 2);
    // The chunks of the first and the last tenth of the answer, the completion left out.
    if (_updateMs.size() > 10) {
        const auto chunks = qsizetype(_updateMs.size()) - 1;
        const qsizetype tenth = std::max<qsizetype>(1, chunks / 10);
        const Distribution first = distribution({_updateMs.begin(), _updateMs.begin() + tenth});
        const Distribution last =
            distribution({_updateMs.begin() + (chunks - tenth), _updateMs.begin() + chunks});
        lines << u"  our update per chunk, first tenth median %1 ms, last tenth median %2 ms"_s
                     .arg(first.median, 0, 'f', 2)
                     .arg(last.median, 0, 'f', 2);
    }
    // The completion: the whole text parsed again, the rows compared, the settled view.
    double settledWorst = 0;
    for (const FrameSample &s : _clock.samples())
        if (s.progress >= 1.0)
            settledWorst = std::max(settledWorst, s.busyMs);
    lines << u"  completion: update %1 ms, worst frame after it %2 ms"_s
                 .arg(_updateMs.empty() ? 0.0 : _updateMs.back(), 0, 'f', 2)
                 .arg(settledWorst, 0, 'f', 2);
    const Distribution render = distribution(_clock.renderMs());
    lines << u"  rendering per frame (%1): median %2 ms, p95 %3 ms, worst %4 ms"_s
                 .arg(_clock.rendersOnUiThread() ? u"on the UI thread, within its busy time"_s
                                                 : u"render thread"_s)
                 .arg(render.median, 0, 'f', 2)
                 .arg(render.p95, 0, 'f', 2)
                 .arg(render.worst, 0, 'f', 2);
    // Where the slowest frames happened, as the share of the answer fed by then.
    std::vector<FrameSample> slowest = _clock.samples();
    std::sort(slowest.begin(), slowest.end(),
              [](const FrameSample &a, const FrameSample &b) { return a.busyMs > b.busyMs; });
    QStringList worst;
    for (size_t i = 0; i < std::min<size_t>(5, slowest.size()); ++i)
        worst
            << u"%1 ms at %2 %"_s.arg(slowest[i].busyMs, 0, 'f', 1).arg(slowest[i].progress * 100, 0, 'f', 1);
    lines << u"  slowest frames: "_s + worst.join(u", "_s);
    // What each of the slowest frames did: our update, polish and layout, the sync, the rest (other
    // events: highlighting results, incubation, timers), and the block rows made or changed.
    for (size_t i = 0; i < std::min<size_t>(8, slowest.size()); ++i) {
        const FrameSample &s = slowest[i];
        const double rest = s.busyMs - s.updateMs - s.polishMs - s.syncMs;
        lines << u"    %1 ms at %2 %: update %3, polish %4, sync %5, rest %6, CPU %7; rows: %8"_s
                     .arg(s.busyMs, 0, 'f', 1)
                     .arg(s.progress * 100, 0, 'f', 1)
                     .arg(s.updateMs, 0, 'f', 1)
                     .arg(s.polishMs, 0, 'f', 1)
                     .arg(s.syncMs, 0, 'f', 1)
                     .arg(rest, 0, 'f', 1)
                     .arg(s.cpuMs, 0, 'f', 1)
                     .arg(s.rows.isEmpty() ? u"none"_s : s.rows.left(120));
    }
    return lines.join(u'\n');
}

} // namespace osvara::demo
