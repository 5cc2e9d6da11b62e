// Rows to render items for a 10,000-row conversation: the full walk, the incremental builder after
// a streamed revision of the newest row and after an older page in front, the list edits of a
// revision and of the turn's end, and the filter and sort that come first.
#include "feature/chat/controller/chat_render_item_model.h"
#include "feature/chat/controller/timeline/render_item_diff.h"
#include "feature/chat/controller/timeline/timeline_items_tracker.h"
#include "feature/chat/controller/timeline/timeline_render_item_builder.h"
#include "feature/chat/controller/timeline/timeline_render_items.h"
#include "feature/chat/controller/timeline/timeline_rows.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using namespace osvara::chat;

ChatDateTime at(qint64 second)
{
    return ChatDateTime{(1'760'000'000 + second) * 1'000'000, true};
}

// Turns of ten rows: the user's message, commentary, three tool calls in started and completed
// events (one call id repeated), a thinking row, a notice and the answer.
QList<ChatMessage> conversation(int rows, int firstSerial = 0)
{
    QList<ChatMessage> out;
    out.reserve(rows);
    for (int i = firstSerial; out.size() < rows; ++i) {
        ChatMessage m;
        m.id = u"row-"_s + QString::number(i);
        m.createdAt = at(i);
        m.type = MessageType::text;
        const int turn = i / 10;
        switch (i % 10) {
        case 0:
            m.sender = MessageSender::user;
            m.content.text = u"Please look at the build configuration and fix the failing step."_s;
            break;
        case 1:
            m.phase = u"commentary"_s;
            m.content.text = u"I will read the configuration first, then run the checks."_s;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            m.type = MessageType::notify;
            m.rowKind = u"activity.tool"_s;
            m.toolCallId = QString(u"call-"_s + QString::number(turn) + u'-' + QString::number((i % 10) / 2));
            m.content.text = u"Finished reading config.yaml."_s;
            m.content.metadata.insert(u"eventType"_s,
                                      i % 2 ? u"tool.read.completed"_s : u"tool.read.started"_s);
            m.content.metadata.insert(u"activitySequence"_s, i % 2);
            break;
        case 8:
            m.type = MessageType::compaction;
            m.content.text = u"Context summary of the work so far."_s;
            break;
        default:
            m.phase = u"final_answer"_s;
            m.content.text =
                u"The failing step used an old path; it now reads the generated file. "_s.repeated(4);
            break;
        }
        out.append(m);
    }
    return out;
}

void fullWalk(benchmark::State &state)
{
    const QList<ChatMessage> rows = conversation(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderItemsFromMessages(rows, true));
}

void incrementalRevision(benchmark::State &state)
{
    QList<ChatMessage> rows = conversation(int(state.range(0)));
    TimelineRenderItemBuilder builder;
    builder.update(rows, true);
    qint64 revision = 0;
    for (auto _ : state) {
        // The new state's list is a copy with its newest row revised, as the state store makes it.
        state.PauseTiming();
        rows.last().content.text += u" more"_s;
        rows.last().streamRevision = ++revision;
        state.ResumeTiming();
        benchmark::DoNotOptimize(builder.update(rows, true));
    }
}

void incrementalOlderPage(benchmark::State &state)
{
    const QList<ChatMessage> rows = conversation(int(state.range(0)));
    const QList<ChatMessage> withPage = conversation(30, -30) + rows;
    TimelineRenderItemBuilder builder;
    for (auto _ : state) {
        state.PauseTiming();
        builder.update(rows, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(builder.update(withPage, false));
    }
}

void diffOfARevision(benchmark::State &state)
{
    QList<ChatMessage> rows = conversation(int(state.range(0)));
    const QList<ChatRenderItem> before = renderItemsFromMessages(rows, true);
    rows.last().content.text += u" more"_s;
    const QList<ChatRenderItem> after = renderItemsFromMessages(rows, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(diffRenderItems(before, after));
}

void filterAndSort(benchmark::State &state)
{
    const QList<ChatMessage> rows = conversation(int(state.range(0)));
    for (auto _ : state) {
        QList<ChatMessage> shown;
        for (const ChatMessage &row : rows) {
            if (!isHiddenRuntimeMessage(row))
                shown.append(row);
        }
        benchmark::DoNotOptimize(sortTimelineRows(std::move(shown)));
    }
}

// The same by reference, as the tracker filters and sorts a new transcript.
void filterAndSortByReference(benchmark::State &state)
{
    const QList<ChatMessage> rows = conversation(int(state.range(0)));
    for (auto _ : state) {
        QList<const ChatMessage *> shown;
        shown.reserve(rows.size());
        for (const ChatMessage &row : rows) {
            if (!isHiddenRuntimeMessage(row))
                shown.append(&row);
        }
        benchmark::DoNotOptimize(sortTimelineRowRefs(std::move(shown)));
    }
}

// The streamed answer at the conversation's end, revised: the transcript list is shared between
// revisions, only the activity list is new, as the state store publishes them.
ChatMessage streamedAnswer(int rows, qint64 revision)
{
    ChatMessage m;
    m.id = u"streamed"_s;
    m.createdAt = at(rows + 1);
    m.type = MessageType::text;
    m.rowKind = u"activity.assistant.streaming"_s;
    m.isStreaming = true;
    m.streamRevision = revision;
    m.content.text = u"Part of the answer. "_s.repeated(int(revision % 50) + 1);
    return m;
}

void trackerRevision(benchmark::State &state)
{
    const int n = int(state.range(0));
    const SharedRows rows = conversation(n); // the transcript as the store shares it
    TimelineItemsTracker tracker;
    tracker.update(rows, {streamedAnswer(n, 0)}, true);
    qint64 revision = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.update(rows, {streamedAnswer(n, ++revision)}, true));
}

void modelRevision(benchmark::State &state)
{
    const int n = int(state.range(0));
    const SharedRows rows = conversation(n); // the transcript as the store shares it
    ChatRenderItemModel model;
    model.update(rows, {streamedAnswer(n, 0)}, true, u"conv"_s);
    qint64 revision = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.update(rows, {streamedAnswer(n, ++revision)}, true, u"conv"_s));
}

void modelFull(benchmark::State &state)
{
    const int n = int(state.range(0));
    const SharedRows rows = conversation(n); // the transcript as the store shares it
    for (auto _ : state) {
        ChatRenderItemModel model;
        benchmark::DoNotOptimize(model.update(rows, {streamedAnswer(n, 1)}, true, u"conv"_s));
    }
}

// The turn's end: the streamed answer is promoted into the transcript (a new list, one row longer)
// and the turn stops, as the state store publishes it.
void modelCompletion(benchmark::State &state)
{
    const int n = int(state.range(0));
    const SharedRows rows = conversation(n); // the transcript as the store shares it
    ChatMessage promoted = streamedAnswer(n, 1);
    promoted.isStreaming = false;
    promoted.rowKind = u"transcript.assistant"_s;
    promoted.phase = u"final_answer"_s;
    for (auto _ : state) {
        state.PauseTiming();
        ChatRenderItemModel model;
        model.update(rows, {streamedAnswer(n, 1)}, true, u"conv"_s);
        SharedRows next = rows; // one row longer, the others shared
        next.append(promoted);
        state.ResumeTiming();
        benchmark::DoNotOptimize(model.update(next, {}, false, u"conv"_s));
    }
}

// Three turns of ten rows from before the conversation, as an older history page brings them;
// `back` pages back.
QList<ChatMessage> olderPage(int back)
{
    QList<ChatMessage> page = conversation(30);
    const QString prefix = u"older-"_s + QString::number(back) + u'-';
    for (ChatMessage &row : page) {
        row.id = prefix + row.id;
        row.createdAt = ChatDateTime{row.createdAt->microsecondsSinceEpoch - back * 100'000'000'000LL, true};
        if (row.toolCallId)
            row.toolCallId = QString(prefix + *row.toolCallId);
    }
    return page;
}

SharedRows withPageInFront(SharedRows rows, const QList<ChatMessage> &page)
{
    for (qsizetype i = page.size() - 1; i >= 0; --i)
        rows.insert(0, page.at(i));
    return rows;
}

// An older page goes in front of the transcript the list shows (the store shares the rows) while
// the list is scrolled towards older rows, the turn running: the render items and the list model
// follow. The page before it went in untimed: the first page after opening counts the shown rows'
// ids once.
void modelOlderPage(benchmark::State &state)
{
    const int n = int(state.range(0));
    const SharedRows rows = conversation(n);
    const SharedRows previous = withPageInFront(rows, olderPage(1));
    const SharedRows next = withPageInFront(previous, olderPage(2));
    // Made and dropped untimed: a model's end is the conversation's cost.
    std::unique_ptr<ChatRenderItemModel> model;
    for (auto _ : state) {
        state.PauseTiming();
        model = std::make_unique<ChatRenderItemModel>();
        model->update(rows, {streamedAnswer(n, 1)}, true, u"conv"_s);
        model->update(previous, {streamedAnswer(n, 1)}, true, u"conv"_s);
        state.ResumeTiming();
        const TimelineChange change = model->update(next, {streamedAnswer(n, 1)}, true, u"conv"_s);
        if (!change.insertedBeforeAnchor)
            state.SkipWithError("the page did not go above the rows");
        benchmark::DoNotOptimize(change);
    }
    state.SetComplexityN(n);
}

BENCHMARK(modelOlderPage)
    ->Arg(1000)
    ->Arg(10'000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(40);
BENCHMARK(modelCompletion)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(trackerRevision)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(modelRevision)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(modelFull)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(fullWalk)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(incrementalRevision)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(incrementalOlderPage)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(diffOfARevision)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(filterAndSort)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(filterAndSortByReference)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
