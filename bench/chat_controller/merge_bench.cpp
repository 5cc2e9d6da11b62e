// Merging history pages into a long conversation, and streamed revisions into its activity.
#include "feature/chat/runtime/chat_session_state_store.h"
#include "feature/chat/runtime/older_page_merge.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace osvara::chat;

namespace {

class BenchClock final : public osvara::core::Scheduler {
public:
    qint64 nowMilliseconds() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 nowMicroseconds() const override { return nowMilliseconds() * 1000; }
    TimerId start(int, std::function<void()>) override { return ++_next; }
    void cancel(TimerId) override {}

private:
    TimerId _next = 0;
};

ChatMessage row(int i)
{
    ChatMessage m;
    m.id = u"m"_s + QString::number(i);
    m.conversationId = u"c"_s;
    m.sender = i % 2 ? MessageSender::user : MessageSender::agent;
    m.type = MessageType::text;
    m.content.text = u"A message of ordinary length, number "_s + QString::number(i);
    m.createdAt = ChatDateTime{(1'760'000'000'000LL + i * 1000LL) * 1000, true};
    return m;
}

QList<ChatMessage> conversation(int size, int offset)
{
    QList<ChatMessage> rows;
    rows.reserve(size);
    for (int i = 0; i < size; ++i)
        rows.append(row(offset + i));
    return rows;
}

const ChatMessageProcessor processor;

// An older 30-row page in front of a 10,000-row conversation.
void BM_MergeOlderPage(benchmark::State &state)
{
    const QList<ChatMessage> held = processor.sortUniqueMessages(conversation(int(state.range(0)), 100'000));
    const QList<ChatMessage> page = conversation(30, 100'000 - 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.mergeOlderHistoryMessages(held, page));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeOlderPage)->Arg(1'000)->Arg(10'000)->Complexity()->Unit(benchmark::kMillisecond);

bool noHiddenRows(const ChatMessage &)
{
    return false;
}

// An older 30-row page as the history loader once took it in: the held rows copied out of the
// shared list, merged with the page and sorted, then made shared rows again.
void BM_OlderPageWholeMerge(benchmark::State &state)
{
    const SharedRows held = processor.sortUniqueMessages(conversation(int(state.range(0)), 100'000));
    const QList<ChatMessage> page = conversation(30, 100'000 - 30);
    for (auto _ : state) {
        const SharedRows rows = processor.mergeOlderHistoryMessages(held.toList(), page);
        benchmark::DoNotOptimize(rows);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OlderPageWholeMerge)->Arg(1'000)->Arg(10'000)->Complexity()->Unit(benchmark::kMillisecond);

// An older 30-row page put in front of the shared rows, while scrolling: the rows the merge read
// are the ones the previous page made (untimed: a first page reads the held rows once).
void BM_OlderPageInFront(benchmark::State &state)
{
    const SharedRows conversationRows =
        processor.sortUniqueMessages(conversation(int(state.range(0)), 100'000));
    const QList<ChatMessage> previous = conversation(30, 100'000 - 30);
    const QList<ChatMessage> page = conversation(30, 100'000 - 60);
    // Made and dropped untimed: dropping the held rows' index is the conversation's cost.
    std::unique_ptr<OlderPageMerge> merge;
    std::optional<SharedRows> held;
    for (auto _ : state) {
        state.PauseTiming();
        merge.reset();
        merge = std::make_unique<OlderPageMerge>(processor, &noHiddenRows);
        held = merge->prepend(conversationRows, previous);
        state.ResumeTiming();
        const std::optional<SharedRows> rows = merge->prepend(*held, page);
        if (!rows)
            state.SkipWithError("the page did not go in front");
        benchmark::DoNotOptimize(rows);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OlderPageInFront)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Complexity()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// The latest 30-row page (half of it already held) merged row by row.
void BM_MergeLatestPage(benchmark::State &state)
{
    const int size = int(state.range(0));
    const QList<ChatMessage> held = processor.sortUniqueMessages(conversation(size, 0));
    const QList<ChatMessage> page = conversation(30, size - 15);
    for (auto _ : state)
        benchmark::DoNotOptimize(processor.mergeLatestMessages(held, page));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeLatestPage)->Arg(1'000)->Arg(10'000)->Complexity()->Unit(benchmark::kMillisecond);

// The controller's state, held in a plain value.
struct PublishedState : ChatStatePort {
    ChatState state = ChatState::initial(true, false);
    ChatState readState() const override { return state; }
    void publish(const ChatState &next) override { state = next; }
    void publishFlags(const ChatState &next) override { state = next; }
    void clearOpenConversation() override {}
};

// 10,000 revisions of one streamed part, upserted into the open 10,000-row conversation.
void BM_StreamRevisions(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        BenchClock clock;
        ChatSessionCollections collections;
        PublishedState port;
        ChatState &published = port.state;
        ChatSessionStateStore store(collections, port, clock);
        collections.messagesByConversation.insert(u"c"_s,
                                                  processor.sortUniqueMessages(conversation(10'000, 0)));
        store.addConversation(u"c"_s);
        state.ResumeTiming();
        for (int r = 1; r <= 10'000; ++r) {
            ChatMessage part;
            part.id = u"a1"_s;
            part.conversationId = u"c"_s;
            part.agentStreamPartId = u"p1"_s;
            part.clientMessageId = u"p1"_s;
            part.streamRevision = r;
            part.streamInsertionOrder = 1;
            part.rowKind = u"activity.assistant.streaming"_s;
            part.durability = u"activity"_s;
            part.isStreaming = true;
            part.type = MessageType::text;
            part.content.text = u"token "_s.repeated(r % 200);
            part.createdAt = ChatDateTime{1'760'000'000'000LL * 1000 + 20'000'000'000LL, true};
            part.streamStartedAt = part.createdAt;
            store.upsertMessage(part);
        }
        benchmark::DoNotOptimize(published);
    }
}
BENCHMARK(BM_StreamRevisions)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
