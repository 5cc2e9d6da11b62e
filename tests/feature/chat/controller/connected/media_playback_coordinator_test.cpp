/*
 * Checks which player owns playback as claims, releases and audio session signals reach a
 * MediaPlaybackCoordinator. The fixture hands the coordinator a fake session that records its
 * calls, and the tests then compare the owner with the pauses each player counted. A claim passes
 * through the session's configure, which a test can make fail, and setActive, which a test can
 * hold open so that two claims overlap.
 */
#include "feature/chat/controller/media_playback_coordinator.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;

namespace {

// An audio session whose answers the test controls.
class FakeSession final : public MediaAudioSession {
public:
    core::Future<bool> configure(MediaPlaybackKind kind) override
    {
        kinds.append(kind);
        return core::Future<bool>::ready(configureOk);
    }
    core::Future<bool> setActive(bool active) override
    {
        activations.append(active);
        // The future stays pending until the test resolves the promise kept in held, which freezes
        // a claim halfway through its activation.
        if (holdActivation) {
            held.append(core::Promise<bool>());
            return held.last().future();
        }
        return core::Future<bool>::ready(true);
    }
    QList<MediaPlaybackKind> kinds;
    QList<bool> activations;
    bool configureOk = true;
    bool holdActivation = false;
    QList<core::Promise<bool>> held;
};

struct Player {
    int pauses = 0;
    bool pauseOk = true;
    // The callback holds the player's address, so the player must not move while the coordinator
    // may call it. It reads pauseOk when it runs, so a test can still change the answer after
    // claiming.
    MediaPlaybackCoordinator::Pause pause()
    {
        return [this] {
            ++pauses;
            return core::Future<bool>::ready(pauseOk);
        };
    }
};

class MediaPlaybackTest : public ::testing::Test {
protected:
    bool claim(Player &p, MediaPlaybackKind kind = MediaPlaybackKind::audio)
    {
        return test::await(coordinator.claim(&p, p.pause(), kind));
    }
    // Declared before the coordinator, which reaches it by pointer, so it is destroyed after it.
    FakeSession session;
    MediaPlaybackCoordinator coordinator{[this] { return &session; }};
};

TEST_F(MediaPlaybackTest, ClaimPausesTheFormerOwner)
{
    Player a, b;
    EXPECT_TRUE(claim(a));
    EXPECT_TRUE(claim(b, MediaPlaybackKind::video));
    EXPECT_EQ(a.pauses, 1);
    EXPECT_EQ(b.pauses, 0);
    EXPECT_EQ(coordinator.owner(), &b);
    EXPECT_EQ(session.kinds, (QList<MediaPlaybackKind>{MediaPlaybackKind::audio, MediaPlaybackKind::video}));
}

TEST_F(MediaPlaybackTest, ClaimingAgainDoesNotPauseItself)
{
    Player a;
    EXPECT_TRUE(claim(a));
    EXPECT_TRUE(claim(a));
    EXPECT_EQ(a.pauses, 0);
}

TEST_F(MediaPlaybackTest, OfTwoOverlappingClaimsTheLaterWins)
{
    Player a, b;
    session.holdActivation = true;
    auto first = coordinator.claim(&a, a.pause(), MediaPlaybackKind::audio);
    auto second = coordinator.claim(&b, b.pause(), MediaPlaybackKind::audio);
    // The second claim pauses the first player at once, although the first claim is still waiting
    // for its activation.
    EXPECT_EQ(a.pauses, 1);
    ASSERT_TRUE(test::waitFor([&] { return session.held.size() == 2; }));
    for (const auto &p : session.held)
        p.resolve(true);
    ASSERT_TRUE(test::waitFor([&] { return first.isFinished() && second.isFinished(); }));
    EXPECT_FALSE(first.result());
    EXPECT_TRUE(second.result());
    EXPECT_EQ(coordinator.owner(), &b);
}

TEST_F(MediaPlaybackTest, FailedConfigurationLeavesNoOwner)
{
    Player a;
    session.configureOk = false;
    EXPECT_FALSE(claim(a));
    EXPECT_EQ(coordinator.owner(), nullptr);
}

TEST_F(MediaPlaybackTest, FailedPauseOfTheFormerOwnerFailsTheClaim)
{
    Player a, b;
    a.pauseOk = false;
    EXPECT_TRUE(claim(a));
    // The former owner's refusal to pause fails the claim, and neither player owns playback
    // afterwards.
    EXPECT_FALSE(claim(b));
    EXPECT_EQ(coordinator.owner(), nullptr);
}

TEST_F(MediaPlaybackTest, ReleaseOnlyByTheOwner)
{
    Player a, b;
    EXPECT_TRUE(claim(a));
    coordinator.release(&b);
    EXPECT_EQ(coordinator.owner(), &a);
    coordinator.release(&a);
    EXPECT_EQ(coordinator.owner(), nullptr);
    EXPECT_EQ(session.activations.last(), false);
}

TEST_F(MediaPlaybackTest, InterruptionsAndNoisyOutputPauseTheOwner)
{
    Player a;
    emit session.interruption(true); // nothing plays yet: nothing happens
    EXPECT_TRUE(claim(a));
    emit session.interruption(true);
    emit session.interruption(false);
    emit session.becomingNoisy();
    // Three signals since the claim make three pauses, the end of the interruption included.
    // Pausing leaves the ownership as it was.
    EXPECT_EQ(a.pauses, 3);
    EXPECT_EQ(coordinator.owner(), &a);
    EXPECT_TRUE(claim(a)); // a second claim does not subscribe twice
    // One more signal takes the count from 3 to 4; a doubled subscription would make it 5.
    emit session.becomingNoisy();
    EXPECT_EQ(a.pauses, 4);
}

TEST(MediaPlaybackKindText, NamesTheValue)
{
    EXPECT_EQ(toString(MediaPlaybackKind::audio), QStringLiteral("MediaPlaybackKind.audio"));
    EXPECT_EQ(toString(MediaPlaybackKind::video), QStringLiteral("MediaPlaybackKind.video"));
}

} // namespace
