// Decoding one history page of 1,000 rows: JSON text to records, and the reader alone.
#include "core/json/json_text.h"
#include "feature/chat/model/messages_response.h"

#include <QByteArray>
#include <benchmark/benchmark.h>

using namespace osvara::chat;

namespace {

// A page that mixes the row shapes of a real conversation: user messages with attachments,
// streamed answers with token usage, thinking blocks and tool events.
QByteArray historyPage(int rows)
{
    // The envelope opened here is closed after the loop, so 0 rows still give valid JSON with an
    // empty data array.
    QByteArray page = R"({"statusCode":200,"message":"History","data":[)";
    for (int i = 0; i < rows; ++i) {
        // The comma goes in front of each row but the first, since JSON allows none after the
        // last.
        if (i)
            page += ',';
        const QByteArray n = QByteArray::number(i);
        // The shapes take turns by index: 1,000 rows hold 250 of each, and row 5 (5 % 4 = 1) is an
        // agent answer with the ids m5 and p5.
        switch (i % 4) {
        case 0:
            page +=
                R"({"_id":"m)" + n +
                R"(","conversationId":"conv-1","userId":"u1","sender":"user","channel":"websocket",)"
                R"("content":{"text":"Please look at the attached report number )" +
                n +
                R"(",)"
                R"("attachments":[{"attachmentId":"a)" +
                n + R"(","fileName":"Report )" + n +
                R"(.pdf","size":20480,)"
                R"("mimeType":"application/pdf","kind":"document"}]},"status":"delivered","trigger":"userMessage",)"
                R"("createdAt":"2024-05-06T07:08:09.123456Z","updatedAt":"2024-05-06T07:08:09.123Z","__v":0,)"
                R"("clientMessageId":"temp-1714979289000"})";
            break;
        case 1:
            // The row number is spliced inside quotes for the ids but bare for agentEventSeq,
            // which makes that one a JSON number.
            page +=
                R"({"_id":"m)" + n +
                R"(","conversationId":"conv-1","sender":"agent","type":"text","phase":"final_answer",)"
                R"("content":{"text":"Here is a summary of the report with several findings and a table.",)"
                R"("metadata":{"tokenUsage":{"promptTokens":1200,"completionTokens":340,"totalTokens":1540},)"
                R"("finish_reason":"stop","model_name":"large"}},"status":"sent","trigger":"agentResponse",)"
                R"("agentStreamId":"s1","agentStreamPartId":"p)" +
                n + R"(","streamRevision":4,"agentEventSeq":)" + n +
                R"(,"streamStartedAt":1714979290000,"createdAt":"2024-05-06T07:08:10Z","metadata":{"timestamp":"t"}})";
            break;
        case 2:
            // Here content is an array of typed blocks, not an object as in the two cases above,
            // so the reader meets both forms.
            page +=
                R"({"_id":"m)" + n +
                R"(","conversationId":"conv-1","sender":"agent","agentType":"assistant_thinking",)"
                R"("content":[{"type":"thinking","thinking":"Reading the document"},{"type":"text","text":"then summarising."}],)"
                R"("createdAt":"2024-05-06T07:08:10.5Z"})";
            break;
        default:
            // Remainder 3 lands here: an event row with a payload in place of content.
            page += R"({"_id":"e)" + n +
                    R"(","kind":"event","type":"tool.completed","conversationId":"conv-1",)"
                    R"("payload":{"toolCallId":"call-)" +
                    n +
                    R"(","toolName":"read_document","summary":"Read 12 pages"},)"
                    R"("createdAt":"2024-05-06T07:08:11Z"})";
        }
    }
    page += R"(],"nextCursor":"c2"})";
    return page;
}

// Times parsing and record reading together; the two benchmarks after it time each step alone.
void BM_DecodeHistoryPageFromText(benchmark::State &state)
{
    // Built before the loop, so making the text is not part of the measured time.
    const QByteArray text = historyPage(int(state.range(0)));
    for (auto _ : state) {
        auto parsed = osvara::core::JsonText::parse(text);
        auto page = MessagesResponse::fromJson(parsed.value().toMap());
        benchmark::DoNotOptimize(page);
        // The null test comes first, so a failed decode is not dereferenced. A page of 999 rows
        // for 1,000 asked also ends in an error instead of passing as a fast result.
        if (!page || page->data.size() != state.range(0))
            state.SkipWithError("page did not decode");
    }
    // Total bytes over all iterations, from which the library reports throughput.
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}

// Parsing happens once before the loop, and each pass reads the same parsed object, so only the
// reader is timed.
void BM_ReadHistoryPageRecords(benchmark::State &state)
{
    const osvara::core::JsonObject object =
        osvara::core::JsonText::parse(historyPage(int(state.range(0)))).value().toMap();
    for (auto _ : state) {
        auto page = MessagesResponse::fromJson(object);
        benchmark::DoNotOptimize(page);
    }
}

void BM_ParseHistoryPageText(benchmark::State &state)
{
    const QByteArray text = historyPage(int(state.range(0)));
    for (auto _ : state) {
        auto parsed = osvara::core::JsonText::parse(text);
        // Marks the result as used, so the compiler can't drop the parse.
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * text.size());
}

} // namespace

// The argument reaches the benchmark as state.range(0), which sets the rows built and also the row
// count the decoded page is checked against.
BENCHMARK(BM_DecodeHistoryPageFromText)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHistoryPageRecords)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseHistoryPageText)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
