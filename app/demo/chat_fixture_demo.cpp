/*
 * Builds a chat controller that shows one state read from JSON, with a clock that does not advance
 * and a profile that does not change. The caller first runs read(), which fills the state and the
 * values beside it, then hands these to the constructor; openAskDialog() works on the page once it
 * exists. The clock is shared by the controller and the page services, so it has to outlive both.
 */
#include "demo/chat_fixture_demo.h"

#include "core/json/json_text.h"
#include "demo/demo_chat_controller.h"
#include "feature/chat/controller/page/chat_page_services.h"
#include "feature/chat/model/message_record_reader.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace osvara::demo {

// The time stands still; timers still fire, on the event loop.
class ChatFixtureDemo::FixedClock final : public core::Scheduler {
public:
    explicit FixedClock(qint64 nowMs) : _nowMs(nowMs) {}
    qint64 nowMilliseconds() const override { return _nowMs; }
    qint64 nowMicroseconds() const override { return _nowMs * 1000; }
    TimerId start(int delayMs, std::function<void()> fire) override
    {
        const TimerId id = _next++;
        // The delay runs in real time although nowMilliseconds() does not move, so code that waits
        // by timer goes on, while code that compares times sees none pass.
        auto *timer = new QTimer(&_owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &_owner, [this, id, timer, fire = std::move(fire)] {
            // The id is forgotten before fire() runs, so a cancel() of it from inside the callback
            // finds nothing. The timer is still emitting, and its connection holds the callback;
            // deleteLater() keeps both alive until the call is over.
            _timers.remove(id);
            timer->deleteLater();
            fire();
        });
        _timers.insert(id, timer);
        timer->start(delayMs);
        return id;
    }
    void cancel(TimerId id) override
    {
        // An id that has fired or was not given out yields null and is ignored.
        if (QTimer *timer = _timers.take(id))
            timer->deleteLater();
    }

private:
    qint64 _nowMs;
    TimerId _next = 1;
    QObject _owner;
    QHash<TimerId, QTimer *> _timers;
};

class ChatFixtureDemo::Profile final : public chat::ChatProfileCredits {
public:
    Profile(QString name, qint64 balance) : _name(std::move(name)), _balance(balance) {}
    QString fullName() const override { return _name; }
    qint64 balanceCredits() const override { return _balance; }
    int successfulLoadRevision() const override { return 1; }
    // Nothing is fetched: name and balance stay as they were constructed.
    void refreshUser() override {}
    void loadCredits() override {}

private:
    QString _name;
    qint64 _balance;
};

// Returns nullopt on success. The outputs are written along the way, so after an error they may be
// half filled: if the third row does not read, the state already holds the first two. Callers must
// not use them then.
std::optional<QString> ChatFixtureDemo::read(const QByteArray &json, chat::ChatUiState &state,
                                             QString &userName, qint64 &balanceCredits, qint64 &nowMs,
                                             bool *opensAsk)
{
    const auto parsed = core::JsonText::parse(json);
    if (!parsed.hasValue() || !parsed.value().isMap())
        return u"the fixture is not a JSON object"_s;
    const core::JsonObject root = parsed.value().toMap();
    state = chat::ChatUiState{};
    state.active = true;
    state.connected = true;
    // A missing key reads as the empty value of its type, here and below: an empty string, false
    // or 0.
    state.conversationId = root.value(u"conversationId"_s).toString().trimmed();
    state.turnActive = root.value(u"turnActive"_s).toBool();
    state.busy = state.turnActive;
    state.loadingMessages = root.value(u"loadingMessages"_s).toBool();
    userName = root.value(u"userName"_s).toString();
    balanceCredits = root.value(u"balanceCredits"_s).toInteger();
    nowMs = root.value(u"nowMs"_s).toInteger();
    const QString dialog = root.value(u"openDialog"_s).toString();
    if (!dialog.isEmpty() && dialog != u"ask"_s)
        return u"the dialog \""_s + dialog + u"\" is not known"_s;
    // Set to false as well when no dialog is named, so the caller's earlier value does not
    // survive.
    if (opensAsk)
        *opensAsk = dialog == u"ask"_s;
    const QCborArray rows = root.value(u"rows"_s).toArray();
    for (const QCborValue row : rows) {
        if (!row.isMap())
            return u"a row is not an object"_s;
        const auto message = chat::MessageRecordReader::read(row.toMap(), chat::RecordStrictness::lenient);
        if (!message.hasValue())
            return u"a row does not read"_s;
        state.messages.append(message.value());
    }
    state.hasMessages = !state.messages.isEmpty();
    return std::nullopt;
}

ChatFixtureDemo::ChatFixtureDemo(chat::ChatUiState state, const QString &userName, qint64 balanceCredits,
                                 qint64 nowMs)
    : _clock(std::make_unique<FixedClock>(nowMs)),
      _profile(std::make_shared<Profile>(userName, balanceCredits)),
      _controller(std::make_unique<DemoChatController>(*_clock, true))
{
    // The page gets its clock and profile before the state is shown, so the first rendering
    // already uses the fixed time.
    chat::ChatPageServices services;
    services.scheduler = _clock.get();
    services.profile = _profile;
    services.reducedMotion = true;
    _controller->page()->setServices(services);
    _controller->show(std::move(state));
}

// Defined here because the owning pointers need the complete nested types to destroy them.
ChatFixtureDemo::~ChatFixtureDemo() = default;

bool ChatFixtureDemo::openAskDialog(QObject *page)
{
    // Found by its object name; a null page, a missing dialog or one without an open method gives
    // false.
    QObject *dialog = page ? page->findChild<QObject *>(u"interactiveAskDialog"_s) : nullptr;
    return dialog && QMetaObject::invokeMethod(dialog, "open");
}

chat::ChatControllerBase *ChatFixtureDemo::controller()
{
    return _controller.get();
}

} // namespace osvara::demo
