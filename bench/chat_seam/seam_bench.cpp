// One streamed revision through the seam between the chat state and the page's models: the
// published state becomes the UI state and the timeline follows it. The open conversation holds
// 1,000 or 10,000 rows; the cost must not grow with them.
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/runtime/chat_runtime_state_coordinator.h"
#include "feature/chat/runtime/chat_session_state_store.h"
#include "feature/chat/runtime/chat_state_port.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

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

class SeamController final : public ChatControllerBase {
public:
    void publish(const ChatState &state) { setUiState(ChatUiState::of(state, false, {})); }
    void viewOpened() override {}
    void requestMoreConversations() override {}
    void newConversation() override {}
    void openConversation(const QString &) override {}
    void saveAttachment(const QString &, const QString &) override {}
};

ChatMessage row(int i, bool sequenced = false)
{
    ChatMessage m;
    m.id = u"m"_s + QString::number(i);
    m.conversationId = u"c"_s;
    m.sender = i % 2 ? MessageSender::user : MessageSender::agent;
    m.type = MessageType::text;
    m.content.text = u"A message of ordinary length, number "_s + QString::number(i);
    m.createdAt = ChatDateTime{(1'760'000'000'000LL + i * 1000LL) * 1000, true};
    if (sequenced && m.sender == MessageSender::agent) {
        // The backend's protocol order: one runtime epoch per 500 rows.
        m.agentRuntimeEpoch = QString(u"epoch-"_s + QString::number(i / 500));
        m.agentEventSeq = i;
    }
    return m;
}

ChatMessage part(qint64 revision)
{
    ChatMessage p;
    p.id = u"a1"_s;
    p.conversationId = u"c"_s;
    p.agentStreamPartId = u"p1"_s;
    p.clientMessageId = u"p1"_s;
    p.streamRevision = revision;
    p.streamInsertionOrder = 1;
    p.rowKind = u"activity.assistant.streaming"_s;
    p.durability = u"activity"_s;
    p.isStreaming = true;
    p.type = MessageType::text;
    p.content.text = u"token "_s.repeated(int(revision % 200) + 1);
    p.createdAt = ChatDateTime{1'760'000'000'000LL * 1000 + 20'000'000'000LL, true};
    p.streamStartedAt = p.createdAt;
    return p;
}

// The open conversation of `size` rows with its answer streaming, as the store publishes it.
struct OpenConversation {
    explicit OpenConversation(int size, bool sequenced = false)
    {
        QList<ChatMessage> rows;
        for (int i = 0; i < size; ++i)
            rows.append(row(i, sequenced));
        collections.messagesByConversation.insert(u"c"_s, ChatMessageProcessor().sortUniqueMessages(rows));
        store.addConversation(u"c"_s);
        store.upsertMessage(part(1));
        controller.publish(published);
    }
    BenchClock clock;
    ChatSessionCollections collections;
    // The published state in a plain value, as the controller holds it.
    struct Published : ChatStatePort {
        ChatState state = ChatState::initial(true, false);
        ChatState readState() const override { return state; }
        void publish(const ChatState &next) override { state = next; }
        void publishFlags(const ChatState &next) override { state = next; }
        void clearOpenConversation() override {}
    } port;
    ChatState &published = port.state;
    ChatSessionStateStore store{collections, port, clock};
    SeamController controller;
};

// The seam alone: two published revisions in turn, each a change of the answer's one row.
void BM_RevisionThroughTheSeam(benchmark::State &state)
{
    OpenConversation c(int(state.range(0)));
    c.store.upsertMessage(part(2));
    const ChatState even = c.published;
    c.store.upsertMessage(part(3));
    const ChatState odd = c.published;
    bool flip = false;
    for (auto _ : state) {
        c.controller.publish(flip ? odd : even);
        flip = !flip;
    }
    if (c.controller.items()->count() != state.range(0) + 1)
        state.SkipWithError("the timeline does not hold the conversation");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RevisionThroughTheSeam)->Arg(1'000)->Arg(10'000)->Complexity()->Unit(benchmark::kMicrosecond);

// The runtime's whole step: the store takes the revision and publishes, the seam follows.
void BM_RevisionFromTheStore(benchmark::State &state)
{
    OpenConversation c(int(state.range(0)));
    qint64 revision = 2;
    for (auto _ : state) {
        c.store.upsertMessage(part(revision++));
        c.controller.publish(c.published);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RevisionFromTheStore)->Arg(1'000)->Arg(10'000)->Complexity()->Unit(benchmark::kMicrosecond);

// The gateway's stream snapshot through the runtime, which looks the row up by id first, then the
// store and the seam.
void BM_StreamSnapshotThroughTheRuntime(benchmark::State &state)
{
    OpenConversation c(int(state.range(0)));
    ChatRuntimeStateCoordinator runtime(c.store, c.clock);
    qint64 revision = 2;
    for (auto _ : state) {
        osvara::core::JsonObject payload;
        payload.insert(u"conversationId"_s, u"c"_s);
        payload.insert(u"streamPartId"_s, u"p1"_s);
        payload.insert(u"messageId"_s, u"a1"_s);
        payload.insert(u"state"_s, u"open"_s);
        payload.insert(u"revision"_s, revision);
        payload.insert(u"text"_s, u"token "_s.repeated(int(revision++ % 200) + 1));
        runtime.applyAssistantStreamSnapshot(payload);
        c.controller.publish(c.published);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StreamSnapshotThroughTheRuntime)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// The turn's end: the streamed answer is promoted into the transcript under its part id. Each
// round streams a new answer first (not timed), so the transcript grows by one row a round.
ChatMessage answer(int turn, bool promoted)
{
    ChatMessage p;
    p.id = u"answer"_s + QString::number(turn);
    p.conversationId = u"c"_s;
    p.agentStreamPartId = QString(u"answer-part"_s + QString::number(turn));
    p.clientMessageId = p.agentStreamPartId;
    p.streamRevision = promoted ? 2 : 1;
    p.streamInsertionOrder = 1;
    p.phase = u"final_answer"_s;
    p.rowKind = promoted ? u"transcript.assistant"_s : u"activity.assistant.streaming"_s;
    p.durability = promoted ? u"transcript"_s : u"activity"_s;
    p.isStreaming = !promoted;
    p.type = MessageType::text;
    p.content.text = u"The answer of turn "_s + QString::number(turn);
    p.createdAt = ChatDateTime{1'760'000'000'000LL * 1000 + 30'000'000'000LL + turn * 1'000'000LL, true};
    p.streamStartedAt = p.createdAt;
    return p;
}

void promoteAnswers(benchmark::State &state, bool throughTheSeam)
{
    // The rows carry their runtime epochs and sequences, as a loaded history does.
    OpenConversation c(int(state.range(0)), true);
    const qsizetype before = c.published.getMessages().size();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.store.upsertMessage(answer(++turn, false));
        if (throughTheSeam)
            c.controller.publish(c.published);
        state.ResumeTiming();
        c.store.upsertMessage(answer(turn, true));
        if (throughTheSeam)
            c.controller.publish(c.published);
    }
    const auto rows = c.published.getMessages();
    if (rows.size() != before + turn || rows.at(rows.size() - 1).id != u"answer"_s + QString::number(turn))
        state.SkipWithError("the promoted answers are not the transcript's last rows");
    state.SetComplexityN(state.range(0));
}

void BM_PromotedAnswerIntoTheStore(benchmark::State &state)
{
    promoteAnswers(state, false);
}
BENCHMARK(BM_PromotedAnswerIntoTheStore)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The same, then the seam: the published state to the page's models (the turn's items rebuilt).
void BM_PromotedAnswerThroughTheSeam(benchmark::State &state)
{
    promoteAnswers(state, true);
}
BENCHMARK(BM_PromotedAnswerThroughTheSeam)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // the models are QObjects
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
