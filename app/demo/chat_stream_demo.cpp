/*
 * Takes a chat page through a scripted run and measures what it costs the UI thread. start() opens
 * a long conversation, fling() moves the list to its oldest row and back, feed() streams the
 * answer chunk by chunk, and finish() ends the run; timers lead from one to the next. Updates go
 * through the runtime or the port as they happen, and their time is charged to a later frame
 * sample. enter() marks where each phase begins among the samples, and report() cuts them apart by
 * these marks. Swap times may be written by the render thread, so they have their own lock.
 */
#include "demo/chat_stream_demo.h"

#include "core/async/thread_cpu_time.h"
#include "demo/frame_stats.h"
#include "demo/long_conversation.h"
#include "feature/chat/controller/chat_render_item_model.h"
#include "feature/chat/controller/chat_ui_state.h"
#include "feature/chat/controller/page/chat_message_list.h"
#include "feature/chat/controller/page/chat_page_controller.h"
#include "feature/chat/controller/page/chat_page_services.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/message_record_reader.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace osvara::demo {

namespace {

const QString kConversation = QLatin1String(ChatStreamDemo::conversationId);
const QString kAnswer = QLatin1String(ChatStreamDemo::answerId);
constexpr int kPauseMs = 800; // between the phases, for the list to settle
constexpr int kFlickEveryMs = 400;
constexpr int kSettleTicks = 8;     // flick intervals the list may take to come to rest
constexpr int kReplyDelayMs = 1000; // from the user's message to the assistant's first events
constexpr int kFirstPageRows = 30;  // as the app asks for a conversation's newest rows
constexpr int kPagingStepMs = 50;
constexpr int kMostPagingSteps = 5000; // should the oldest row never come

// Where a page of the history ends before end, as the server hands it: limit rows, then back to
// the user's message that opens their first turn.
// Moves the rows from the index on out of the list: what the server has handed out, the demo no
// longer holds (the app never holds the rows it has not loaded).
QList<chat::ChatMessage> takeRows(QList<chat::ChatMessage> &rows, qsizetype from)
{
    // The index must lie between 0 and the size. The rows are moved rather than copied, and the
    // resize then drops the emptied shells left behind.
    QList<chat::ChatMessage> taken(std::make_move_iterator(rows.begin() + from),
                                   std::make_move_iterator(rows.end()));
    rows.resize(from);
    // A list resized to 0 may keep its buffer; assigning a new one gives the memory back, which
    // the later memory samples would otherwise still count.
    if (from == 0)
        rows = {};
    return taken;
}

// The end is exclusive. With end 100 and limit 30 the search starts at row 70; if the nearest
// user's message at or before it is row 67, the page is rows 67 to 99, 33 in all. With no such
// message it runs back to 0. The limit must be at least 1, or the first row looked at would be the
// one at the end itself.
qsizetype pageStart(const QList<chat::ChatMessage> &rows, qsizetype end, int limit)
{
    qsizetype from = std::max<qsizetype>(0, end - limit);
    while (from > 0 && rows.at(from).sender != chat::MessageSender::user)
        --from;
    return from;
}

QString isoAt(qint64 ms)
{
    // Milliseconds are kept in the text because startStream() may set two stamps just one
    // millisecond apart.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString isoNow(const core::Scheduler &clock)
{
    return isoAt(clock.nowMilliseconds());
}

QString spread(const Distribution &d)
{
    return u"median "_s + formatMs(d.median) + u", p95 "_s + formatMs(d.p95) + u", worst "_s +
           formatMs(d.worst);
}

} // namespace

void ChatStreamDemo::Port::publish(const chat::ChatState &next)
{
    // Kept before it is shown, since the next change is made with copyWith() on this state. The
    // show() call lies within the caller's timing, so its cost counts as part of the update.
    state = next;
    controller.show(chat::ChatUiState::of(next, false, {}));
}

ChatStreamDemo::ChatStreamDemo(QString answer, ChatStreamOptions options, UiThreadFrameClock::BusyClock busy,
                               QObject *parent)
    : QObject(parent), _answer(std::move(answer)), _options(options), _busy(std::move(busy))
{
    // The lower bounds keep the run going: a chunk of 0 characters would never finish the answer,
    // and 0 chunks per second would divide by zero below. Zero flings are allowed; fling() then
    // goes straight to paging.
    _options.rows = std::max(1, _options.rows);
    _options.chunkSize = std::max(1, _options.chunkSize);
    _options.chunksPerSecond = std::max(1, _options.chunksPerSecond);
    _options.flings = std::max(0, _options.flings);
    chat::ChatPageServices services;
    services.scheduler = &_scheduler;
    _controller.page()->setServices(services);
    // The page opens on a new chat; the conversation comes in when the run starts.
    _port.publish(_port.state);

    _flinger.setInterval(kFlickEveryMs);
    connect(&_flinger, &QTimer::timeout, this, &ChatStreamDemo::fling);
    // Whole milliseconds: 30 chunks per second give 33 ms. Above 1000 per second the interval
    // becomes 0, and the timer fires whenever the event loop is free.
    _feeder.setInterval(1000 / _options.chunksPerSecond);
    _feeder.setTimerType(Qt::PreciseTimer);
    connect(&_feeder, &QTimer::timeout, this, &ChatStreamDemo::feed);
}

ChatStreamDemo::~ChatStreamDemo()
{
    // The connection is direct and its lambda uses members. QObject's own destructor would cut it
    // too, but only after those members are gone.
    disconnect(_swapConnection);
}

double ChatStreamDemo::progress() const
{
    // The share of the answer handed over so far, 0.25 after 250 of 1,000 characters. Before
    // streaming it is 0, and an empty answer counts as complete instead of dividing by zero.
    if (_phase != Phase::streaming && _phase != Phase::done)
        return 0;
    return _answer.isEmpty() ? 1.0 : double(_fed) / double(_answer.size());
}

double ChatStreamDemo::listFromEnd() const
{
    if (!_list)
        return 0;
    // A list view can move its origin as rows come in above, so the end is counted from originY.
    // With origin -200, content height 5000 and no margin the end lies at 4800; a view of height
    // 600 at 4000 reaches 4600, leaving 200 px. Overshoot past the end would be negative and
    // counts as 0.
    const auto real = [this](const char *name) { return _list->property(name).toReal(); };
    return std::max(0.0, real("originY") + real("contentHeight") + real("bottomMargin") -
                             (real("contentY") + real("height")));
}

void ChatStreamDemo::start(QQuickWindow *window, QQuickItem *page)
{
    // Leaving the idle phase makes this a one-time call; a second one is ignored.
    if (_phase != Phase::idle || !window || !page)
        return;
    _window = window;
    // May be null; fling() then goes directly to the stream, and the distances from the end read
    // 0.
    _list = page->findChild<QQuickItem *>(u"rowList"_s);
    // Has to run before the swap handlers are connected, as they read it.
    _epoch.start();
    _clock = std::make_unique<UiThreadFrameClock>(
        window, [this] { return progress(); }, _busy);
    _clock->setAnnotator([this](FrameSample &sample) {
        // The update time gathered since the last sample goes to this one and starts again at 0.
        // Two chunks of 2 ms and 3 ms before one frame therefore show as 5 ms in that frame.
        sample.updateMs = _frameUpdateMs;
        _frameUpdateMs = 0;
        if (_phase == Phase::streaming && _fed > 0)
            _fromEndPx.push_back(listFromEnd());
    });
    // Emitted where the frame is swapped (the render thread in the threaded loop).
    _swapConnection = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            // The time is taken where the signal is emitted; a queued call would measure its
            // arrival on the UI thread. The phase is stored with it so that framesOf() can drop
            // intervals that cross a phase change.
            QMutexLocker lock(&_swapLock);
            _swaps.push_back({_epoch.nsecsElapsed(), _phase.load()});
        },
        Qt::DirectConnection);
    _clock->start();
    openConversation();
}

void ChatStreamDemo::enter(Phase next)
{
    _phase = next;
    // The index of the first sample that belongs to the phase. If flinging begins at 40 and
    // streaming at 300, samples 40 to 299 are the fling's.
    _phaseStarts.emplace_back(next, _clock ? _clock->samples().size() : 0);
}

void ChatStreamDemo::openConversation()
{
    enter(Phase::opening);
    _fixture = longConversationRows(kConversation, _options.rows, _scheduler.nowMilliseconds() - 60'000);
    _store.addConversation(kConversation);

    // As the first history page arrives: the newest rows back to a user's message, sorted, stored
    // and published with the conversation; the rest comes as the list pages in older history.
    QElapsedTimer update;
    update.start();
    _openStartNs = _epoch.nsecsElapsed();
    // From here on _olderEnd equals the number of rows left in _fixture: both shrink together with
    // each page, and 0 means that the history is exhausted.
    _olderEnd = pageStart(_fixture, _fixture.size(), kFirstPageRows);
    QList<chat::ChatMessage> page = takeRows(_fixture, _olderEnd);
    // Hidden messages go after the cut, so a page can hold fewer visible rows than the limit,
    // while the boundary still counts every fixture row.
    page.removeIf(&chat::ChatConnectionCoordinator::isHiddenTimelineMessage);
    // One shared list for the store and the state, as a loaded page is held.
    const chat::SharedRows sorted = _store.processor().sortUniqueMessages(page);
    _collections.messagesByConversation.insert(kConversation, sorted);
    chat::Conversation conversation;
    conversation.id = kConversation;
    conversation.conversationName = u"Long history"_s;
    chat::ChatState::Changes changes;
    changes.conversationId = std::optional<QString>(kConversation);
    changes.messages = sorted;
    changes.conversations = QList<chat::Conversation>{conversation};
    _port.publish(_port.state.copyWith(changes));
    _store.applyConversationStatus(kConversation);
    _openUpdateMs = double(update.nsecsElapsed()) / 1e6;
    _frameUpdateMs += _openUpdateMs;
    // Counted after the first page is published, so it is the number of timeline items at opening,
    // not after paging.
    _items = _controller.items()->count();
    _controller.setOlderHistory(
        {[this](int limit) { return loadOlder(limit); }, [this] { return _olderEnd > 0; }});

    // The first frame swapped after the update shows the conversation.
    connect(
        _window, &QQuickWindow::frameSwapped, this,
        [this] {
            // The update is subtracted because the report gives it apart: begun at 100 ms, swapped
            // at 180 ms, with an update of 50 ms, the frame took 30 ms. Unlike the direct
            // connection in start(), this one is delivered on the thread of this object, which
            // makes it possible to start timers and touch _memory here.
            _openFirstFrameMs = double(_epoch.nsecsElapsed() - _openStartNs) / 1e6 - _openUpdateMs;
            _memory.emplace_back(u"opened"_s, MemorySample::now());
            QTimer::singleShot(kPauseMs, this, [this] {
                enter(Phase::flinging);
                _flingStartY = _list ? _list->property("contentY").toReal() : 0;
                _flinger.start();
            });
        },
        Qt::SingleShotConnection);
}

core::Future<chat::OlderHistoryLoadResult> ChatStreamDemo::loadOlder(int limit)
{
    core::Promise<chat::OlderHistoryLoadResult> done;
    // The page comes back a moment later, as a server's answer does, and goes in as the app's does.
    QTimer::singleShot(0, this, [this, limit, done] {
        // Read when the page arrives, not when it was asked for, so the end matches the rows the
        // fixture holds at that moment.
        const qsizetype end = _olderEnd;
        // Moved before anything is published: code that reacts to the new rows and asks whether
        // older history remains gets the answer for after this page.
        _olderEnd = pageStart(_fixture, end, limit);
        QList<chat::ChatMessage> page = takeRows(_fixture, _olderEnd);
        page.removeIf(&chat::ChatConnectionCoordinator::isHiddenTimelineMessage);
        const QList<chat::ChatMessage> sorted = _store.processor().sortUniqueMessages(page);
        const chat::SharedRows held = _collections.messagesByConversation.value(kConversation);
        // Prepending is tried first; when it gives no result, the page goes through the full merge
        // with the rows already held.
        const std::optional<chat::SharedRows> prepended = _olderPages.prepend(held, sorted);
        const chat::SharedRows rows =
            prepended ? *prepended
                      : chat::SharedRows(_store.processor().mergeOlderHistoryMessages(held.toList(), sorted));
        _collections.messagesByConversation.insert(kConversation, rows);
        chat::ChatState::Changes changes;
        changes.messages = rows;
        _port.publish(_port.state.copyWith(changes));
        ++_pages;
        done.resolve(_olderEnd > 0 ? chat::OlderHistoryLoadResult::loaded()
                                   : chat::OlderHistoryLoadResult::exhausted());
    });
    return done.future();
}

// One step for each tick of _flinger, chosen by _flicks and _atOldest. With 3 flings the first
// three ticks flick towards older rows, the following ones page up to the oldest row, then three
// flick back (_flicks goes from 3 to 6), and the rest wait for the list to stop.
void ChatStreamDemo::fling()
{
    if (!_list) {
        _flinger.stop();
        startStream();
        return;
    }
    const qreal velocity = _list->property("maximumFlickVelocity").toReal();
    chat::ChatMessageList *rules = _controller.page()->list();
    if (_flicks < _options.flings) {
        // A positive velocity moves the content down: towards the older rows.
        QMetaObject::invokeMethod(_list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, velocity));
        ++_flicks;
        return;
    }
    if (_flicks == _options.flings && !_atOldest) {
        // Then on to the oldest row: the list held at its top, as a user drags against it, pages in
        // the older history one page after the other.
        _flinger.setInterval(kPagingStepMs);
        // Also waits out the last upward flick. A page still loading or a list still moving costs
        // a tick but no paging step.
        if (rules->olderLoading() || _list->property("moving").toBool())
            return;
        if (_olderEnd > 0 && ++_pagingSteps < kMostPagingSteps) {
            QMetaObject::invokeMethod(_list, "positionViewAtBeginning");
            rules->scrolled(0, listFromEnd(), true, true);
            return;
        }
        // There is no return after this block: the tick that finds the oldest row also gives the
        // first flick back, unless flings is 0.
        _atOldest = true;
        // contentY falls towards older rows, so the start minus the present position is positive:
        // from 9000 to -3000 is 12000 px.
        _flingTravel = _flingStartY - _list->property("contentY").toReal();
        _flinger.setInterval(kFlickEveryMs);
    }
    if (_flicks < 2 * _options.flings) {
        QMetaObject::invokeMethod(_list, "flick", Q_ARG(qreal, 0), Q_ARG(qreal, -velocity));
        ++_flicks;
        return;
    }
    // The last flicks run out; one that has not stopped after a few seconds is stopped.
    if (_list->property("moving").toBool() && ++_flicks < 2 * _options.flings + kSettleTicks)
        return;
    _flinger.stop();
    QMetaObject::invokeMethod(_list, "cancelFlick");
    // Back to the newest row, as the jump button does, before the answer streams in.
    rules->jumpToLatest();
    QTimer::singleShot(kPauseMs, this, &ChatStreamDemo::startStream);
}

void ChatStreamDemo::startStream()
{
    _memory.emplace_back(u"flung"_s, MemorySample::now());
    // Frames count as streaming from here, though text starts more than a second later. Until then
    // progress() is 0 and the annotator records no distance from the end.
    enter(Phase::streaming);
    // The user's message and the turn, as a send makes them.
    chat::ChatMessage user;
    user.id = u"demo-user"_s;
    user.conversationId = kConversation;
    user.sender = chat::MessageSender::user;
    user.type = chat::MessageType::text;
    user.status = chat::MessageStatus::sent;
    user.content.text = u"Write up everything we changed in the build, with the commands to check it."_s;
    user.createdAt = chat::ChatDateTime::fromMillisecondsSinceEpoch(_scheduler.nowMilliseconds(), true);
    // The message is added before the turn begins, so the turn has its question in the
    // conversation.
    _runtime.addMessage(user);
    _runtime.beginTurn(kConversation);
    _runtime.setProcessing({.conversationId = kConversation,
                            .isProcessing = true,
                            .label = u"Working"_s,
                            .source = chat::ProcessingActivitySource::runtime});
    // The assistant's first tool call and its answer follow a moment later, from the gateway.
    QTimer::singleShot(kReplyDelayMs, this, [this] {
        _toolAt = isoNow(_scheduler);
        // The tool rows carry _toolAt either way. With toolFirst the answer is stamped one
        // millisecond later, for instance .001 against .000, and gets its own bubble after the
        // tool call; with equal stamps it streams inside the work summary.
        _streamStartedAt = _options.toolFirst ? isoAt(_scheduler.nowMilliseconds() + 1) : _toolAt;
        addToolCall();
        _feeder.start();
    });
}

void ChatStreamDemo::addToolCall()
{
    // Two rows with ids of their own but the same toolCallId, so that they describe the start and
    // the end of one call.
    for (const char *event : {"started", "completed"}) {
        core::JsonObject metadata;
        metadata.insert(u"eventType"_s, QString(u"tool.read_file."_s + QLatin1String(event)));
        core::JsonObject content;
        content.insert(u"text"_s, qstrcmp(event, "started") == 0 ? u"Reading build.log"_s
                                                                 : u"Finished reading build.log."_s);
        content.insert(u"metadata"_s, metadata);
        core::JsonObject row;
        row.insert(u"id"_s, QString(u"demo-read-"_s + QLatin1String(event)));
        row.insert(u"conversationId"_s, kConversation);
        row.insert(u"sender"_s, u"agent"_s);
        row.insert(u"type"_s, u"notify"_s);
        row.insert(u"rowKind"_s, chat::keys::rowKindActivityTool);
        row.insert(u"durability"_s, chat::keys::durabilityActivity);
        row.insert(u"toolCallId"_s, u"demo-read"_s);
        row.insert(u"toolName"_s, u"read_file"_s);
        row.insert(u"createdAt"_s, _options.toolFirst ? _toolAt : _streamStartedAt);
        row.insert(u"content"_s, content);
        const auto message = chat::MessageRecordReader::read(row, chat::RecordStrictness::lenient);
        // A row that does not read is left out with a warning; the run goes on.
        if (!message.hasValue()) {
            qWarning("the demo's tool row does not read");
            continue;
        }
        _runtime.upsertMessage(message.value());
    }
}

// Sends the whole text so far, not just the new piece, under a revision that grows by one. An
// answer of 100 characters in chunks of 40 goes out as 40, 80 and 100 characters, and a fourth
// tick promotes it. The number of updates is thus one more than the number of text chunks.
void ChatStreamDemo::feed()
{
    QElapsedTimer work;
    work.start();
    // Wall time and thread time are taken side by side: the first includes waits for a core, the
    // second does not.
    const double cpuBefore = core::threadCpuMs();
    core::JsonObject payload;
    payload.insert(u"conversationId"_s, kConversation);
    payload.insert(u"streamPartId"_s, u"demo-part"_s);
    payload.insert(u"messageId"_s, kAnswer);
    payload.insert(u"responseId"_s, u"demo-response"_s);
    payload.insert(u"phase"_s, u"final_answer"_s);
    payload.insert(u"streamStartedAt"_s, _streamStartedAt);
    payload.insert(u"revision"_s, ++_revision);
    const char *probeMemory = nullptr;
    if (_fed < _answer.size()) {
        const qsizetype before = _fed;
        _fed = std::min(_answer.size(), _fed + _options.chunkSize);
        payload.insert(u"state"_s, u"open"_s);
        payload.insert(u"text"_s, _answer.left(_fed));
        _runtime.applyAssistantStreamSnapshot(payload);
        // The half is noted once, by the chunk that crosses it: of 100 characters, the step from
        // 40 to 80 does. If one chunk both crosses the half and completes the answer, it is
        // labelled as the half.
        probeMemory = before < _answer.size() / 2 && _fed >= _answer.size() / 2 ? "half the answer"
                      : _fed == _answer.size() ? "the whole answer, streaming"
                                               : nullptr;
    } else {
        // The answer is promoted into the transcript and the turn ends.
        _feeder.stop();
        payload.insert(u"state"_s, u"promoted"_s);
        payload.insert(u"text"_s, _answer);
        _runtime.applyAssistantStreamSnapshot(payload);
        _runtime.completeConversationRuntimeState(kConversation);
        // Marks the first frame sample after the closing update, where the report's completion
        // figures begin; finish() ends them a second later.
        _completionSample = _clock ? _clock->samples().size() : 0;
        QTimer::singleShot(1000, this, &ChatStreamDemo::finish);
    }
    _updateMs.push_back(double(work.nsecsElapsed()) / 1e6);
    _updateCpuMs.push_back(core::threadCpuMs() - cpuBefore);
    // Added, not assigned, because several ticks can fall between two frames.
    _frameUpdateMs += _updateMs.back();
    // Read after the update is timed: the probe walks the process's pages (several ms at 10,000
    // rows), which is the demo's cost, not the chat's.
    if (probeMemory)
        _memory.emplace_back(QString::fromLatin1(probeMemory), MemorySample::now());
}

void ChatStreamDemo::finish()
{
    _fromEndAtCompletion = listFromEnd();
    // The clock stops before the phase changes, so the mark for done lies at the end of the
    // samples and the streaming phase keeps its last frames.
    _clock->stop();
    disconnect(_swapConnection);
    _memory.emplace_back(u"completed"_s, MemorySample::now());
    enter(Phase::done);
    emit done();
}

QString ChatStreamDemo::streamedText() const
{
    // Read from the store rather than from _answer, so it shows what became of the snapshots;
    // empty while the row does not exist.
    const auto row = _store.findMessageById(kConversation, kAnswer);
    return row ? row->content.text : QString();
}

ChatStreamDemo::PhaseFrames ChatStreamDemo::framesOf(Phase phase) const
{
    PhaseFrames out;
    if (_clock) {
        const std::vector<FrameSample> &all = _clock->samples();
        for (size_t i = 0; i < _phaseStarts.size(); ++i) {
            if (_phaseStarts[i].first != phase)
                continue;
            // A phase ends where the next one starts, and the last one with the samples. A phase
            // entered twice would contribute both stretches.
            const size_t end = i + 1 < _phaseStarts.size() ? _phaseStarts[i + 1].second : all.size();
            for (size_t s = _phaseStarts[i].second; s < std::min(end, all.size()); ++s)
                out.samples.push_back(all[s]);
        }
    }
    QMutexLocker lock(&_swapLock);
    // Two neighbouring swaps count when both fall in the phase. Swaps at 10 and 26 ms in the fling
    // and at 60 ms in the stream give the fling one interval of 16 ms; the 34 ms across the change
    // belong to neither.
    for (size_t i = 1; i < _swaps.size(); ++i)
        if (_swaps[i].phase == phase && _swaps[i - 1].phase == phase)
            out.swapIntervalsMs.push_back(double(_swaps[i].ns - _swaps[i - 1].ns) / 1e6);
    return out;
}

QString ChatStreamDemo::report() const
{
    QStringList lines;
    const QLocale c = QLocale::c();
    lines << u"chat-stream: %1 rows in %2 timeline items; a %3-character answer, %4 per chunk, %5 chunks per "
             u"second, %6 chunks; rendering on %7; the answer streams %8"_s
                 .arg(c.toString(_options.rows), c.toString(_items), c.toString(_answer.size()))
                 .arg(_options.chunkSize)
                 .arg(_options.chunksPerSecond)
                 .arg(_updateMs.size())
                 .arg(_clock && !_clock->rendersOnUiThread() ? u"its own thread"_s : u"the UI thread"_s)
                 .arg(_options.toolFirst ? u"in its own bubble after the tool call"_s
                                         : u"inside the work summary, beside the tool call"_s);
    lines << u"  open: the rows into the state and the page's models %1, then %2 to the first frame that "
             u"shows them"_s.arg(formatMs(_openUpdateMs), formatMs(_openFirstFrameMs));
    // Used for the fling and the stream alike, so that their figures can be compared line by line.
    const auto frameLines = [&lines](const PhaseFrames &frames) {
        std::vector<double> busy, cpu;
        int over = 0;
        int cpuOver = 0;
        for (const FrameSample &s : frames.samples) {
            busy.push_back(s.busyMs);
            cpu.push_back(s.cpuMs);
            over += s.busyMs > 16.0 ? 1 : 0;
            cpuOver += s.cpuMs > 16.0 ? 1 : 0;
        }
        lines << u"  UI thread busy per frame: "_s + spread(distribution(busy)) + u", over 16 ms: "_s +
                     QString::number(over);
        // The thread's own time: on a shared machine the busy time also holds the waits for a core.
        lines << u"  UI thread CPU per frame: "_s + spread(distribution(cpu)) + u", over 16 ms: "_s +
                     QString::number(cpuOver);
        lines << u"  between frames shown (frameSwapped): "_s + spread(distribution(frames.swapIntervalsMs));
    };
    const PhaseFrames fling = framesOf(Phase::flinging);
    lines
        << u"Fling (%1 frames, %2 flicks, %3 px towards older rows and back, %4 older pages to the oldest row)"_s
               .arg(fling.samples.size())
               .arg(2 * _options.flings)
               .arg(qRound(_flingTravel))
               .arg(_pages);
    frameLines(fling);
    const PhaseFrames stream = framesOf(Phase::streaming);
    const FrameSummary summary = summarizeFrames(stream.samples);
    lines << u"Stream (%1 frames)"_s.arg(summary.frames);
    frameLines(stream);
    lines << u"  first 10 % of the answer: "_s + spread(summary.firstTenth);
    lines << u"  last 10 % of the answer: "_s + spread(summary.lastTenth);
    {
        // Where a frame's busy time goes late in the answer: our update, polish, sync, the rest.
        std::vector<double> update, polish, sync, rest;
        for (const FrameSample &f : stream.samples) {
            // Frames drawn once the full text is out have progress 1.0 and are left to the
            // completion lines. For 10,000 characters this keeps the frames with 9,000 to 9,999 of
            // them handed over.
            if (f.progress < 0.9 || f.progress >= 1.0)
                continue;
            update.push_back(f.updateMs);
            polish.push_back(f.polishMs);
            sync.push_back(f.syncMs);
            // A frame busy for 12 ms with 3 of update, 2 of polish and 1 of sync leaves 6. The
            // parts are timed separately and might add up to more than the busy time, hence the
            // floor at 0. The medians are taken one by one, so they need not add up to a frame.
            rest.push_back(std::max(0.0, f.busyMs - f.updateMs - f.polishMs - f.syncMs));
        }
        lines << u"  last 10 %, medians: update %1, polish %2, sync %3, the rest (rendering, events) %4"_s
                     .arg(formatMs(distribution(update).median), formatMs(distribution(polish).median),
                          formatMs(distribution(sync).median), formatMs(distribution(rest).median));
    }
    const auto tenth = [this](bool last) {
        // With 101 updates n is 10: the first tenth is entries 0 to 9, the last is 90 to 99, and
        // entry 100 is the completion. Below two entries the range for the last tenth would begin
        // before the vector does, so an empty distribution is returned.
        const size_t n = std::max<size_t>(1, _updateMs.size() / 10);
        if (_updateMs.size() < 2)
            return Distribution{};
        // The last update completes the answer; it is reported apart.
        return last ? distribution(
                          std::vector<double>(_updateMs.end() - qsizetype(n) - 1, _updateMs.end() - 1))
                    : distribution(std::vector<double>(_updateMs.begin(), _updateMs.begin() + qsizetype(n)));
    };
    lines << u"  our update per chunk (snapshot, store, state, render items, list model): "_s +
                 spread(distribution(_updateMs)) + u"; first tenth median "_s +
                 formatMs(tenth(false).median) + u", last tenth median "_s + formatMs(tenth(true).median);
    // Sorted in a copy, which leaves the phase's samples in the order of time.
    std::vector<FrameSample> slowest = stream.samples;
    std::sort(slowest.begin(), slowest.end(),
              [](const FrameSample &a, const FrameSample &b) { return a.busyMs > b.busyMs; });
    QStringList worst;
    for (size_t i = 0; i < std::min<size_t>(5, slowest.size()); ++i)
        worst << u"%1 ms at %2 % (update %3, polish %4, sync %5)"_s.arg(slowest[i].busyMs, 0, 'f', 1)
                     .arg(slowest[i].progress * 100, 0, 'f', 1)
                     .arg(slowest[i].updateMs, 0, 'f', 1)
                     .arg(slowest[i].polishMs, 0, 'f', 1)
                     .arg(slowest[i].syncMs, 0, 'f', 1);
    // Before the run is done the last update may be an ordinary chunk and _completionSample is not
    // final, so these lines are left out.
    if (_phase == Phase::done && _clock && !_updateMs.empty()) {
        // The turn's end: the answer settles in its own bubble.
        const std::vector<FrameSample> &all = _clock->samples();
        double worstBusy = 0, frameSum = 0, polish = 0, sync = 0, busiestCpu = 0, worstCpu = 0;
        int over = 0, cpuOver = 0;
        for (size_t i = _completionSample; i < all.size(); ++i) {
            over += all[i].busyMs > 16.0 ? 1 : 0;
            cpuOver += all[i].cpuMs > 16.0 ? 1 : 0;
            frameSum += all[i].busyMs;
            worstCpu = std::max(worstCpu, all[i].cpuMs);
            // CPU, polish and sync are taken from the busiest frame, while the highest CPU time
            // may come from another. Frames of 20 ms busy with 8 ms CPU and 15 ms busy with 12 ms
            // CPU give 8 for the busiest and 12 for the most.
            if (all[i].busyMs > worstBusy) {
                worstBusy = all[i].busyMs;
                busiestCpu = all[i].cpuMs;
                polish = all[i].polishMs;
                sync = all[i].syncMs;
            }
        }
        lines
            << u"  completion: our update %1; the second after it: %2 frames, %3 over 16 ms, busy %4 in all; "
               u"the busiest %5 (polish %6, sync %7)"_s.arg(formatMs(_updateMs.back()))
                   .arg(all.size() - std::min(all.size(), _completionSample))
                   .arg(over)
                   .arg(formatMs(frameSum), formatMs(worstBusy), formatMs(polish), formatMs(sync));
        lines
            << u"  completion, UI thread CPU: our update %1; the busiest frame %2; the most in one frame %3, "
               u"frames over 16 ms %4"_s
                   .arg(formatMs(_updateCpuMs.back()), formatMs(busiestCpu), formatMs(worstCpu))
                   .arg(cpuOver);
    }
    lines << u"  slowest frames: "_s + (worst.isEmpty() ? u"none"_s : worst.join(u", "_s));
    // The shared formatter writes milliseconds; these distances are pixels, so the unit is
    // exchanged in the finished text.
    lines << u"  the list's end below the view while streaming: "_s +
                 spread(distribution(_fromEndPx)).replace(u" ms"_s, u" px"_s) +
                 u"; a second after the turn ended: %1 px"_s.arg(_fromEndAtCompletion, 0, 'f', 0);
    lines << u"Memory where each phase ends"_s;
    for (const auto &[where, sample] : _memory)
        lines << u"  "_s + where + u": "_s + sample.describe();
    // Sampled when the report is made, so it also covers what was allocated after the last phase
    // ended.
    lines << u"peak resident memory: %1 MB"_s.arg(MemorySample::now().peakResidentMb, 0, 'f', 1);
    return lines.join(u'\n');
}

} // namespace osvara::demo
