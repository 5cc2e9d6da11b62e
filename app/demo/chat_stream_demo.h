#pragma once
// The "chat-stream" demo: the real chat page opens a conversation of many rows (10,000 by default)
// from a local runtime without network, its newest page first as the app loads it; the list is
// flung towards older rows, held at its top while the older pages come in until the oldest row
// shows, and flung back, and then an
// answer streams into a new assistant row at a fixed chunk rate, through the runtime's stream
// snapshots as the gateway would deliver them. It reports the UI thread's time per frame and the
// time between shown frames for each phase, our update per chunk, and the memory (resident, peak
// resident, heap) where each phase ends.
#include "core/async/qt_scheduler.h"
#include "demo/demo_chat_controller.h"
#include "demo/memory_probe.h"
#include "demo/ui_thread_frame_clock.h"
#include "feature/chat/runtime/chat_connection_coordinator.h"
#include "feature/chat/runtime/chat_runtime_state_coordinator.h"
#include "feature/chat/runtime/chat_session_collections.h"
#include "feature/chat/runtime/chat_session_state_store.h"
#include "feature/chat/runtime/chat_state_port.h"
#include "feature/chat/runtime/older_page_merge.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace osvara::demo {

struct ChatStreamOptions {
    int rows = 10'000;
    int chunkSize = 80; // characters per chunk
    int chunksPerSecond = 50;
    int flings = 6; // flicks towards older rows, then as many back once the oldest row shows
    // The tool call is stored before the answer starts, so the answer is the running turn's last row
    // and streams in its own bubble; otherwise both start at once and the answer, sorted first,
    // streams inside the turn's work summary and leaves it when the turn ends.
    bool toolFirst = false;
};

class ChatStreamDemo : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, opening, flinging, streaming, done };

    // answer is the whole text to stream; busy, when given, is the host's clock of the UI thread's
    // busy time.
    ChatStreamDemo(QString answer, ChatStreamOptions options, UiThreadFrameClock::BusyClock busy = {},
                   QObject *parent = nullptr);
    ~ChatStreamDemo() override;

    // The controller the chat page binds to; it shows a new chat until start().
    chat::ChatControllerBase *controller() { return &_controller; }

    // Runs on the page shown in the window (its list is the "rowList" item): opens the conversation,
    // flings, streams, then emits done().
    void start(QQuickWindow *window, QQuickItem *page);
    bool finished() const { return _phase == Phase::done; }
    Phase phase() const { return _phase; }
    // The printed report: the run's settings, then the numbers of each phase.
    QString report() const;
    // The answer's text as the open conversation holds it now.
    QString streamedText() const;

    static constexpr auto conversationId = "demo-long";
    static constexpr auto answerId = "demo-answer";

signals:
    void done();

private:
    struct Port final : chat::ChatStatePort {
        explicit Port(DemoChatController &shown) : controller(shown) {}
        chat::ChatState readState() const override { return state; }
        void publish(const chat::ChatState &next) override;
        void publishFlags(const chat::ChatState &next) override { publish(next); }
        void clearOpenConversation() override {}
        DemoChatController &controller;
        chat::ChatState state = chat::ChatState::initial(true, false);
    };
    struct Swap {
        qint64 ns;
        Phase phase;
    };
    struct PhaseFrames {
        std::vector<FrameSample> samples;
        std::vector<double> swapIntervalsMs;
    };

    void openConversation();
    core::Future<chat::OlderHistoryLoadResult> loadOlder(int limit);
    void fling();
    void startStream();
    void addToolCall();
    void feed();
    void finish();
    void enter(Phase next);
    PhaseFrames framesOf(Phase phase) const;
    double progress() const;
    double listFromEnd() const;

    QString _answer;
    ChatStreamOptions _options;
    UiThreadFrameClock::BusyClock _busy;
    core::QtScheduler _scheduler;
    DemoChatController _controller{_scheduler, false};
    Port _port{_controller};
    chat::ChatSessionCollections _collections;
    chat::ChatSessionStateStore _store{_collections, _port, _scheduler};
    chat::ChatRuntimeStateCoordinator _runtime{_store, _scheduler};

    QPointer<QQuickWindow> _window;
    QPointer<QQuickItem> _list;
    std::unique_ptr<UiThreadFrameClock> _clock;
    std::atomic<Phase> _phase = Phase::idle;
    std::vector<std::pair<Phase, size_t>> _phaseStarts; // the phase and its first sample
    QElapsedTimer _epoch;
    mutable QMutex _swapLock;
    std::vector<Swap> _swaps;
    QMetaObject::Connection _swapConnection;

    int _items = 0;
    double _openUpdateMs = 0;     // the conversation's rows into the page's models
    double _openFirstFrameMs = 0; // from that update to the first frame that shows them
    qint64 _openStartNs = -1;
    // The memory where a phase ends: opened, flung, half the answer, the whole answer, completed.
    std::vector<std::pair<QString, MemorySample>> _memory;
    QList<chat::ChatMessage> _fixture; // the rows not loaded yet, oldest first
    qsizetype _olderEnd = 0;           // the fixture's rows before this index are not loaded yet
    chat::OlderPageMerge _olderPages{_store.processor(),
                                     &chat::ChatConnectionCoordinator::isHiddenTimelineMessage};
    int _pages = 0; // older pages loaded
    int _pagingSteps = 0;
    bool _atOldest = false;
    int _flicks = 0;
    qreal _flingStartY = 0;
    qreal _flingTravel = 0; // how far the list travelled towards older rows
    qsizetype _fed = 0;
    qint64 _revision = 0;
    QString _streamStartedAt;
    QString _toolAt;
    std::vector<double> _updateMs;    // our update per chunk: snapshot, store, state, models
    std::vector<double> _updateCpuMs; // the same, the UI thread's CPU time
    std::vector<double> _fromEndPx;   // per streamed frame: how far the list's end lies below the view
    double _fromEndAtCompletion = -1;
    size_t _completionSample = 0; // the first frame sample after the turn ended
    double _frameUpdateMs = 0;
    QTimer _flinger;
    QTimer _feeder;
};

} // namespace osvara::demo
