// A streamed revision reaching the work history: the chat's state changes (the answer grew, the
// activity label moved) while its conversations and folders stay the same. Measured in workspaces of
// 1, 200 and 2,000 conversations in folders (a tenth of them open), with the local time zone read
// from the system, as on a desktop.
#include "fake_history_port.h"
#include "feature/chat/controller/chat_controller_base.h"
#include "feature/chat/controller/history/conversation_history_controller.h"
#include "idle_composer_ports.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace Qt::StringLiterals;
using namespace osvara::chat;

namespace {

class BenchChat final : public ChatControllerBase {
public:
    BenchChat()
    {
        Ports p;
        p.composer = idleComposer.services();
        p.history.port = &port;
        p.history.storage = storage.storage();
        p.history.showSuccess = [](const QString &) {};
        p.history.showError = [](const QString &) {};
        buildParts(std::move(p));
    }
    ~BenchChat() override { releaseParts(); }
    void publish(ChatUiState state) { setUiState(std::move(state)); }
    ConversationHistoryController &historyPart() { return *ChatControllerBase::history(); }

    void viewOpened() override {}
    void newConversation() override {}
    void openConversation(const QString &) override {}
    void requestMoreConversations() override {}
    void saveAttachment(const QString &, const QString &) override {}

    osvara::test::FakeHistoryPort port;
    osvara::test::MemoryExpansionStorage storage;

private:
    osvara::test::IdleComposerPorts idleComposer;
};

ChatUiState workspace(int conversations)
{
    ChatUiState ui;
    ui.active = true;
    const int folders = std::max(1, conversations / 40);
    for (int f = 0; f < folders; ++f) {
        ConversationFolder folder;
        folder.id = u"f"_s + QString::number(f);
        folder.name = u"Folder "_s + QString::number(f);
        ui.folders << folder;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < conversations; ++i) {
        Conversation c;
        c.id = u"c"_s + QString::number(i);
        c.conversationName = u"Conversation about topic "_s + QString::number(i);
        c.lastMessage = u"The last answer of conversation "_s + QString::number(i);
        if (i % 3 != 0)
            c.folderId = u"f"_s + QString::number(i % folders);
        c.updatedAt = ChatDateTime::fromMillisecondsSinceEpoch(now - qint64(i) * 3'600'000, false);
        ui.conversations << c;
    }
    ui.conversationId = u"c0"_s;
    return ui;
}

// UI-thread CPU time per revision; `revision` is the benchmark's counter of streamed revisions.
void streamedRevision(benchmark::State &state)
{
    BenchChat chat;
    ChatUiState ui = workspace(int(state.range(0)));
    chat.publish(ui);
    for (int f = 0; f < ui.folders.size(); f += 10)
        chat.historyPart().toggleFolder(ui.folders[f].id.value_or(QString()));
    ui.busy = true;
    qint64 revision = 0;
    for (auto _ : state) {
        ui.activityLabel = u"Writing "_s + QString::number(++revision);
        chat.publish(ui);
        benchmark::DoNotOptimize(chat.historyPart().sidebar()->count());
    }
    state.counters["rows"] = double(chat.historyPart().sidebar()->count());
}

// The same revision when it also changes the list (the first conversation's last message): the
// lists are built again, as every streamed revision once did.
void changedListRevision(benchmark::State &state)
{
    BenchChat chat;
    ChatUiState ui = workspace(int(state.range(0)));
    chat.publish(ui);
    for (int f = 0; f < ui.folders.size(); f += 10)
        chat.historyPart().toggleFolder(ui.folders[f].id.value_or(QString()));
    ui.busy = true;
    qint64 revision = 0;
    for (auto _ : state) {
        ui.activityLabel = u"Writing "_s + QString::number(++revision);
        ui.conversations[0].lastMessage = ui.activityLabel;
        chat.publish(ui);
        benchmark::DoNotOptimize(chat.historyPart().sidebar()->count());
    }
    state.counters["rows"] = double(chat.historyPart().sidebar()->count());
}

} // namespace

BENCHMARK(streamedRevision)
    ->ArgName("conversations")
    ->Arg(1)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK(changedListRevision)
    ->ArgName("conversations")
    ->Arg(1)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // The zone is read from the system as on a desktop, where TZ is unset.
    unsetenv("TZ");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
