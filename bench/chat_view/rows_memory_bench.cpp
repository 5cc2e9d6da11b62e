// The heap a long conversation's rows hold, per row: the rows as read from the backend's records,
// the shared transcript of them, the timeline's render items and the list model over both. Each
// figure is the heap in use (malloc's count) that the step adds while the earlier steps' values
// stay alive, divided by the rows. Also the time the reader's pool of short texts adds per row.
#include "demo/long_conversation.h"
#include "feature/chat/controller/chat_render_item_model.h"
#include "feature/chat/controller/timeline/timeline_items_tracker.h"
#include "feature/chat/model/text_pool.h"
#include "feature/chat/runtime/shared_rows.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

using namespace osvara;
using namespace osvara::chat;

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

void rowsHeap(benchmark::State &state)
{
    const int n = int(state.range(0));
    const qint64 endMs = 1'760'000'000'000;
    double read = 0;
    double shared = 0;
    double items = 0;
    double model = 0;
    for (auto _ : state) {
        const double start = heapInUse();
        QList<ChatMessage> rows = demo::longConversationRows(u"conversation-7f3a9c2e"_s, n, endMs);
        const double afterRead = heapInUse();
        SharedRows transcript(rows);
        rows = {};
        const double afterShared = heapInUse();
        TimelineItemsTracker tracker;
        tracker.update(transcript, {}, false);
        const double afterItems = heapInUse();
        ChatRenderItemModel listModel;
        listModel.update(transcript, {}, false, u"conversation-7f3a9c2e"_s);
        const double afterModel = heapInUse();
        benchmark::DoNotOptimize(tracker.itemCount());
        benchmark::DoNotOptimize(listModel.rowCount());
        read = (afterRead - start) / n;
        shared = (afterShared - start) / n;
        items = (afterItems - afterShared) / n;
        model = (afterModel - afterItems) / n;
    }
    state.counters["read_B_per_row"] = read;
    state.counters["shared_B_per_row"] = shared;
    state.counters["items_B_per_row"] = items;
    state.counters["model_B_per_row"] = model;
}

// What the reader's pool of short texts adds per row: eight lookups of texts the pool holds.
void pooledTextsPerRow(benchmark::State &state)
{
    const QList<ChatMessage> rows = demo::longConversationRows(u"conversation-7f3a9c2e"_s, 10'000, 0);
    TextPool &pool = TextPool::rows();
    for (auto _ : state) {
        for (const ChatMessage &row : rows) {
            for (const OptionalText *text :
                 {&row.conversationId, &row.userId, &row.phase, &row.agentRuntimeEpoch, &row.agentType,
                  &row.toolName, &row.rowKind, &row.durability})
                benchmark::DoNotOptimize(pool.shared(*text));
        }
    }
    state.SetItemsProcessed(state.iterations() * rows.size());
}

} // namespace

BENCHMARK(pooledTextsPerRow)->Unit(benchmark::kMillisecond);
BENCHMARK(rowsHeap)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
