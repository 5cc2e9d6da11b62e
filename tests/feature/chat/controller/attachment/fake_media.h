/*
 * Lets a test drive attachment views without a network or a media pipeline. FakeAttachmentServices
 * fills a set of service callbacks that answer from fields the test sets and record requests in
 * lists, then shares the set as `value`. Views take their addresses and their FakePlayers from it;
 * they own the players, while the test reaches them through raw pointers. Answers are ready at
 * once unless holdResolves or holdSeeks is set, in which case a promise waits in a list for the
 * test to settle. The callbacks capture the struct, so it must stay where it was built and outlive
 * the views.
 */
#pragma once
// Stand-ins for the attachment views' services: a resolver whose answers the test releases, a
// player whose outcomes the test settles, an audio session that always agrees.
#include "feature/chat/controller/attachment/attachment_view_services.h"
#include "feature/chat/controller/attachment/media_player_port.h"
#include "feature/chat/controller/media_audio_session.h"
#include "feature/chat/controller/media_playback_coordinator.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace osvara::chat::test {

class AgreeingSession final : public MediaAudioSession {
public:
    core::Future<bool> configure(MediaPlaybackKind) override { return core::Future<bool>::ready(true); }
    core::Future<bool> setActive(bool) override { return core::Future<bool>::ready(true); }
};

class FakePlayer final : public MediaPlayerPort {
public:
    // Emits no signal and leaves the position and flags as they were; the outcome is told by the
    // future alone. With loadOk false the address is still recorded.
    core::Future<bool> setSource(const QUrl &source) override
    {
        sources.append(source);
        return core::Future<bool>::ready(loadOk);
    }
    // The flags change before the signal, so a slot that reads the player sees the new state. A
    // refused play is counted and signalled too, with `playing` false.
    core::Future<bool> play() override
    {
        ++plays;
        playing = playOk;
        completed = false;
        emit stateChanged();
        return core::Future<bool>::ready(playOk);
    }
    // Counts the call even when nothing was playing, so a test can detect a needless pause.
    void pause() override
    {
        ++pauses;
        playing = false;
        emit stateChanged();
    }
    // Moves the position only when seeks are not held. A held seek leaves `pos` alone even after
    // it is settled, so a test that expects a new position must set it itself.
    core::Future<bool> seek(qint64 positionMs) override
    {
        seeks.append(positionMs);
        if (holdSeeks) {
            heldSeeks.append(core::Promise<bool>());
            return heldSeeks.last().future();
        }
        pos = positionMs;
        return core::Future<bool>::ready(true);
    }
    bool setRate(double r) override
    {
        rates.append(r);
        return rateOk;
    }
    void setVolume(double v) override
    {
        vol = v;
        emit stateChanged();
    }
    void setVideoOutput(QObject *) override {}
    qint64 position() const override { return pos; }
    qint64 duration() const override { return dur; }
    bool isPlaying() const override { return playing; }
    bool isBuffering() const override { return buffering; }
    bool isCompleted() const override { return completed; }
    double volume() const override { return vol; }
    QString errorText() const override { return error; }

    // Settles a held seek and counts it in deliveredSeeks once its answer has reached the card: a
    // continuation queued after the card's runs after it.
    void settleSeek(qsizetype index, bool ok)
    {
        heldSeeks[index].resolve(ok);
        heldSeeks[index].future().onFinished(this, [this](const bool &) { ++deliveredSeeks; });
    }

    // The text stays set afterwards, also through a later play(), until the test clears it.
    void raiseError(const QString &text)
    {
        error = text;
        playing = false;
        emit stateChanged();
    }

    QList<QUrl> sources;
    QList<qint64> seeks;
    QList<double> rates;
    QList<core::Promise<bool>> heldSeeks;
    int plays = 0;
    int deliveredSeeks = 0;
    int pauses = 0;
    bool loadOk = true;
    bool playOk = true;
    bool rateOk = true;
    bool holdSeeks = false;
    bool playing = false;
    bool buffering = false;
    bool completed = false;
    qint64 pos = 0;
    qint64 dur = 20'000;
    double vol = 1;
    QString error;
};

// Services over fakes, for the views a test builds over them.
struct FakeAttachmentServices {
    explicit FakeAttachmentServices(core::Scheduler *scheduler = nullptr)
    {
        AttachmentViewServices s;
        s.resolve = [this](const QString &locator, bool force) {
            // Logged before the answer is chosen, so held requests appear here as well, along with
            // whether a fresh address was demanded.
            resolves.append({locator, force});
            if (holdResolves) {
                held.append(core::Promise<std::optional<QString>>());
                return held.last().future();
            }
            // Queued answers are used up first, then the default repeats: with answers {"a"} the
            // first request gets "a" and the next gets the default. An empty answer stands for
            // failure and becomes nullopt.
            const QString answer = answers.isEmpty() ? defaultAnswer : answers.takeFirst();
            return core::Future<std::optional<QString>>::ready(
                answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
        };
        // Reads only what the test put into `cache`; resolving an address does not add it.
        s.cachedUrl = [this](const QString &locator) -> std::optional<QString> {
            if (cache.contains(locator))
                return cache.value(locator);
            return std::nullopt;
        };
        s.invalidate = [this](const QString &locator) {
            invalidated.append(locator);
            cache.remove(locator);
        };
        s.isAllowedLocalFile = [this](const QString &path) { return allowedFiles.contains(path); };
        s.playback = &playback;
        s.makePlayer = [this] {
            auto p = std::make_unique<FakePlayer>();
            p->dur = playerDuration;
            // Taken before ownership moves to the view. The pointer is valid only while the view
            // keeps that player.
            players.append(p.get());
            return std::unique_ptr<MediaPlayerPort>(std::move(p));
        };
        s.scheduler = scheduler;
        s.logFailure = [this](const QString &line) { failures.append(line); };
        s.preview = [this](QObject *, const QString &locator, const std::optional<QString> &,
                           const std::optional<QString> &) {
            previewed.append(locator);
            return core::Future<core::Done>::ready({});
        };
        s.save = [this](const QString &locator, const std::optional<QString> &name) {
            // Locator and name are joined by a bar; without a name nothing follows the bar.
            saved.append(locator + u'|' + name.value_or(QString()));
            return core::Future<core::Done>::ready({});
        };
        s.saveMany = [this](QObject *, const QStringList &locators) {
            savedMany.append(locators);
            return core::Future<core::Done>::ready({});
        };
        s.shareMany = [this](QObject *, const QStringList &locators) {
            shared.append(locators);
            return core::Future<core::Done>::ready({});
        };
        value = std::make_shared<const AttachmentViewServices>(std::move(s));
    }

    struct Resolve {
        QString locator;
        bool force;
    };
    std::shared_ptr<const AttachmentViewServices> value;
    AgreeingSession session;
    MediaPlaybackCoordinator playback{[this] { return &session; }};
    QList<Resolve> resolves;
    QList<core::Promise<std::optional<QString>>> held;
    bool holdResolves = false;
    QStringList answers;
    QString defaultAnswer = QStringLiteral("https://storage.test/fresh");
    QHash<QString, QString> cache;
    QStringList invalidated;
    QStringList allowedFiles;
    QList<FakePlayer *> players;
    qint64 playerDuration = 20'000;
    QStringList failures;
    QStringList previewed;
    QStringList saved;
    QList<QStringList> savedMany;
    QList<QStringList> shared;
};

} // namespace osvara::chat::test
