#include "demo/chat_fixture_demo.h"

#include "feature/chat/controller/composer/chat_composer_controller.h"
#include "feature/chat/controller/composer/composer_ports.h"
#include "feature/chat/controller/dictation/audio_recorder.h"
#include "feature/chat/controller/page/chat_page_services.h"
#include "feature/chat/model/json_text.h"
#include "feature/chat/model/message_record_reader.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace osvara::demo {

namespace {

// The composer of a fixture shows the fixture's conversation and sends nothing.
class StillComposerChat final : public chat::ComposerChat {
public:
    QString open;
    bool processing = false;
    std::optional<QString> conversationId() const override
    {
        return open.isEmpty() ? std::nullopt : std::optional<QString>(open);
    }
    bool isAgentProcessing() const override { return processing; }
    bool isNewConversation() const override { return open.isEmpty(); }
    QString createConversationId() override { return u"chat-demo"_s; }
    void optimisticUpsertConversation(const QString &, const QString &) override {}
    core::Future<chat::SendMessageResult> sendMessage(const QString &, const QString &,
                                                      const chat::JsonObject &, const QStringList &,
                                                      const QList<chat::ChatAttachmentPayloadDto> &) override
    {
        return core::Future<chat::SendMessageResult>::ready(chat::SendMessageResult{});
    }
    void removeConversationById(const QString &) override {}
    void remapConversationListId(const QString &, const QString &) override {}
    void loadConversations() override {}
    core::Future<bool> stopAgent() override { return core::Future<bool>::ready(false); }
};

class NoUploads final : public chat::ComposerUploader {
public:
    core::Future<Result> upload(const QString &, std::shared_ptr<core::CancelToken>,
                                chat::ChatUploadService::Progress, chat::ChatUploadService::StateReport,
                                const std::optional<QString> &) override
    {
        return core::Future<Result>();
    }
    core::Future<chat::ChatUploadConstraintsDto> constraints() override
    {
        return core::Future<chat::ChatUploadConstraintsDto>::ready(chat::ChatUploadConstraintsDto{});
    }
};

// Dictation of a fixture records nothing.
class NoRecorder final : public chat::AudioRecorder {
public:
    bool isEncoderSupported() const override { return false; }
    core::Expected<core::Done, QString> start(const QString &) override
    {
        return core::unexpected(u"The demo records nothing."_s);
    }
    core::Future<StopResult> stop() override
    {
        return core::Future<StopResult>::ready(StopResult(std::nullopt));
    }
    void cancel() override {}
};

} // namespace

class ChatFixtureDemo::Controller final : public chat::ChatControllerBase {
public:
    explicit Controller(chat::ChatScheduler &scheduler)
    {
        chat::ChatComposerController::Services s;
        s.chat = &_composerChat;
        s.uploader = &_uploads;
        s.scheduler = &scheduler;
        s.recorder = &_recorder;
        s.permission = &_permission;
        s.privacyNoticeSeen = [] { return true; };
        _composer = std::make_unique<chat::ChatComposerController>(s);
        setComposer(_composer.get());
        chat::InteractiveInputServices i;
        i.chat = &_composerChat;
        i.uploader = &_uploads;
        i.scheduler = &scheduler;
        i.showError = [](const QString &) {};
        i.reducedMotion = true;
        _interactive = std::make_unique<chat::InteractiveInputController>(i);
        setInteractive(_interactive.get());
    }
    void show(chat::ChatUiState state)
    {
        _composerChat.open = state.conversationId;
        _composerChat.processing = state.busy;
        setUiState(std::move(state));
        _composer->chatChanged();
    }
    void viewOpened() override {}
    void newConversation() override {}
    void openConversation(const QString &) override {}
    void requestMoreConversations() override {}
    void saveAttachment(const QString &, const QString &) override {}

private:
    StillComposerChat _composerChat;
    NoUploads _uploads;
    NoRecorder _recorder;
    chat::GrantedMicrophonePermission _permission;
    std::unique_ptr<chat::ChatComposerController> _composer;
    std::unique_ptr<chat::InteractiveInputController> _interactive;
};

// The time stands still; timers still fire, on the event loop.
class ChatFixtureDemo::FixedClock final : public chat::ChatScheduler {
public:
    explicit FixedClock(qint64 nowMs) : _nowMs(nowMs) {}
    qint64 nowMilliseconds() const override { return _nowMs; }
    qint64 nowMicroseconds() const override { return _nowMs * 1000; }
    TimerId start(int delayMs, std::function<void()> fire) override
    {
        const TimerId id = _next++;
        auto *timer = new QTimer(&_owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &_owner, [this, id, timer, fire = std::move(fire)] {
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
    void refreshUser() override {}
    void loadCredits() override {}

private:
    QString _name;
    qint64 _balance;
};

std::optional<QString> ChatFixtureDemo::read(const QByteArray &json, chat::ChatUiState &state,
                                             QString &userName, qint64 &balanceCredits, qint64 &nowMs,
                                             bool *opensAsk)
{
    const auto parsed = chat::JsonText::parse(json);
    if (!parsed.hasValue() || !parsed.value().isMap())
        return u"the fixture is not a JSON object"_s;
    const chat::JsonObject root = parsed.value().toMap();
    state = chat::ChatUiState{};
    state.active = true;
    state.connected = true;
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
    if (opensAsk)
        *opensAsk = dialog == u"ask"_s;
    const QCborArray rows = root.value(u"rows"_s).toArray();
    for (const QCborValue &row : rows) {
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
      _controller(std::make_unique<Controller>(*_clock))
{
    chat::ChatPageServices services;
    services.scheduler = _clock.get();
    services.profile = _profile;
    services.reducedMotion = true;
    _controller->page()->setServices(services);
    _controller->show(std::move(state));
}

ChatFixtureDemo::~ChatFixtureDemo() = default;

bool ChatFixtureDemo::openAskDialog(QObject *page)
{
    QObject *dialog = page ? page->findChild<QObject *>(u"interactiveAskDialog"_s) : nullptr;
    return dialog && QMetaObject::invokeMethod(dialog, "open");
}

chat::ChatControllerBase *ChatFixtureDemo::controller()
{
    return _controller.get();
}

} // namespace osvara::demo
