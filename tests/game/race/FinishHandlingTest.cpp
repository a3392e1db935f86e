/*
 * Feeds finishing runners into a FinishHandling object and checks what comes back: who cuts the
 * tape, when the skip option and the results appear, and how the score cards are filled and
 * ordered. Participants are registered first; then the player's finish goes through DisplayScore
 * and an opponent's through EnemyReachedGoal, and both answer whether everyone is in. The tape cut
 * is a callback passed with each finish, while the skip and results callbacks are given at
 * construction. Some tests record those callbacks in a Field, others build a bare FinishHandling
 * to check drops and refused registrations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/race/FinishHandling.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// Four runners as plain objects: the finish handling only looks at their identity.
struct Field {
    int player = 0, a = 0, b = 0, c = 0;
    std::vector<std::string> events;
    FinishHandling finish;
    // The callbacks hold this Field's address, so it has to stay where it was built. events is
    // declared before finish and therefore exists before any callback can run. With fewer than
    // four places, the later registrations get no card.
    explicit Field(int places = 4, bool sameCharacter = false)
        : finish(places, {[this] { events.push_back("showSkip"); }, [this] { events.push_back("hideSkip"); },
                          [this] { events.push_back("results"); }, nullptr}) {
        finish.AddParticipant(&player, "me", "fox", false);
        finish.AddParticipant(&a, "A", sameCharacter ? "fox" : "owl", true);
        finish.AddParticipant(&b, "B", sameCharacter ? "fox" : "cat", true);
        finish.AddParticipant(&c, "C", sameCharacter ? "fox" : "bee", true);
    }
};

// A finish event of the table below: who finishes with what time.
struct Step {
    char who;  // 'p' player, 'a', 'b', 'c'
    double time;
};
struct OrderCase {
    std::string name;
    std::vector<Step> steps;
    char cutter;                     // who cut the tape
    // One entry for each step, in the same order. In these cases the answer turns true only with
    // the fourth finisher.
    std::vector<bool> allAfterStep;  // result of each call
    // False for "player last": the three opponents are already in when the player arrives, so
    // there is no waiting left to skip.
    bool skipShown;
    int resultsStarted;
};

// Any letter other than 'p', 'a' and 'b' ends up as runner c, so a mistyped table entry would
// count as c instead of failing.
const void* Who(Field& f, char w) {
    switch (w) {
        case 'p':
            return &f.player;
        case 'a':
            return &f.a;
        case 'b':
            return &f.b;
        default:
            return &f.c;
    }
}

TEST(FinishHandlingTest, WhoCutsTheTapeAndWhenResultsStart) {
    const std::vector<OrderCase> cases = {
        {"player first",
         {{'p', 40000}, {'a', 41000}, {'b', 42000}, {'c', 43000}},
         'p',
         {false, false, false, true},
         true,
         1},
        {"opponent first",
         {{'a', 39000}, {'p', 40000}, {'b', 42000}, {'c', 43000}},
         'a',
         {false, false, false, true},
         true,
         1},
        {"player last",
         {{'a', 39000}, {'b', 42000}, {'c', 43000}, {'p', 50000}},
         'a',
         {false, false, false, true},
         false,
         1},
    };
    for (const OrderCase& test : cases) {
        SCOPED_TRACE(test.name);
        Field f;
        std::vector<char> cuts;
        for (std::size_t i = 0; i < test.steps.size(); ++i) {
            const Step& s = test.steps[i];
            const char who = s.who;
            auto cut = [&cuts, who] { cuts.push_back(who); };
            const bool all = who == 'p' ? f.finish.DisplayScore(Who(f, who), s.time, 7, true, cut)
                                        : f.finish.EnemyReachedGoal(Who(f, who), s.time, 3, cut);
            EXPECT_EQ(all, test.allAfterStep[i]) << "step " << i;
        }
        // Exactly one cut also proves that the callbacks of the later finishers were not run. It
        // has to be an ASSERT, because cuts[0] is read next.
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(cuts[0], test.cutter);
        const bool skip = std::find(f.events.begin(), f.events.end(), "showSkip") != f.events.end();
        EXPECT_EQ(skip, test.skipShown);
        EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "results"), test.resultsStarted);
        EXPECT_TRUE(f.finish.AllFinished());
    }
}

// Unfinished runners come before all finished ones: a and c fill slots 0 and 1, the player's 45000
// sits in slot 2 and b's 38000 at the back. Places count from the other end, 1 for b and 2 for the
// player, and 0 stands for a runner who is still out.
TEST(FinishHandlingTest, CardsOrderedSlowestFirstAndShownWhenPlayerIsIn) {
    Field f;
    f.finish.EnemyReachedGoal(&f.b, 38000, 2, nullptr);
    EXPECT_FALSE(f.finish.CardOf(&f.b)->visible) << "an early opponent stays hidden until the player is in";
    f.finish.DisplayScore(&f.player, 45000, 9, true, nullptr);
    const auto& cards = f.finish.Cards();
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards.back().runner, &f.b);
    EXPECT_EQ(cards[2].runner, &f.player);
    EXPECT_TRUE(f.finish.CardOf(&f.b)->visible);
    // The reference is the fastest time so far, here b's, not the player's own 45000.
    EXPECT_DOUBLE_EQ(f.finish.CardOf(&f.player)->referenceTime, 38000);
    EXPECT_EQ(f.finish.CardOf(&f.player)->ingredients, 9);
    EXPECT_EQ(f.finish.PlaceOf(&f.player), 2);
    EXPECT_EQ(f.finish.PlaceOf(&f.b), 1);
    EXPECT_EQ(f.finish.PlaceOf(&f.a), 0);
    EXPECT_DOUBLE_EQ(f.finish.CardOf(&f.a)->time, FinishCard::kUnfinishedTime);
    // Later finishers are shown at once with the fastest time as reference.
    f.finish.EnemyReachedGoal(&f.a, 47000, 1, nullptr);
    EXPECT_TRUE(f.finish.CardOf(&f.a)->visible);
    EXPECT_DOUBLE_EQ(f.finish.CardOf(&f.a)->referenceTime, 38000);
    // The player, b and a are in, but c is still running.
    EXPECT_FALSE(f.finish.AllEnemiesFinished());
    f.finish.EnemyReachedGoal(&f.c, 48000, 1, nullptr);
    EXPECT_TRUE(f.finish.AllEnemiesFinished());
}

// All four runners use "fox", so a lookup by character could mark the wrong card. Only the
// runner's address tells them apart.
TEST(FinishHandlingTest, RunnersSharingACharacterKeepTheirOwnCards) {
    Field f(4, true);
    f.finish.EnemyReachedGoal(&f.a, 41000, 4, nullptr);
    EXPECT_TRUE(f.finish.CardOf(&f.a)->finished);
    EXPECT_FALSE(f.finish.CardOf(&f.b)->finished);
    EXPECT_FALSE(f.finish.CardOf(&f.c)->finished);
    EXPECT_FALSE(f.finish.CardOf(&f.player)->finished);
    EXPECT_FALSE(f.finish.AllFinished());
}

// AddParticipant returns the index of the card it filled, or -1 when it refuses: for a runner who
// already has a card, a null runner, or when no card is free.
TEST(FinishHandlingTest, FreeCardsAndUnknownRunners) {
    FinishHandling finish(4);
    int p = 0, a = 0, stranger = 0;
    EXPECT_EQ(finish.AddParticipant(&p, "me", "fox", false), 0);
    EXPECT_EQ(finish.AddParticipant(&a, "A", "owl", true), 1);
    EXPECT_EQ(finish.AddParticipant(&a, "A", "owl", true), -1) << "a runner takes one card only";
    EXPECT_EQ(finish.AddParticipant(nullptr, "none", "x", true), -1);
    // Two of the four places were taken, so the two free cards go and the filled ones stay.
    finish.RemoveEmptyScoreInterfaces();
    EXPECT_EQ(finish.Cards().size(), 2u);
    // A finisher without a card changes nothing but still gets an answer.
    EXPECT_FALSE(finish.EnemyReachedGoal(&stranger, 1000, 1, nullptr));
    // The empty optional means that the runner has no card, which differs from a contained false,
    // meaning that others are still running.
    EXPECT_FALSE(finish.DropScoreInterface(&stranger).has_value());
    EXPECT_FALSE(finish.CardOf(&p)->finished);

    FinishHandling full(1);
    EXPECT_EQ(full.AddParticipant(&p, "me", "fox", false), 0);
    EXPECT_EQ(full.AddParticipant(&a, "A", "owl", true), -1);
}

// A dropped runner counts as finished although its card keeps the unfinished time. That is why the
// bot's arrival after the player already answers true: nobody is left to wait for.
TEST(FinishHandlingTest, DroppedRemotePlayer) {
    testing::LogCapture log;
    FinishHandling finish(3);
    int p = 0, remote = 0, bot = 0;
    finish.AddParticipant(&p, "me", "fox", false);
    finish.AddParticipant(&remote, "friend", "owl", true, true);
    finish.AddParticipant(&bot, "bot", "cat", true);
    const auto dropped = finish.DropScoreInterface(&remote);
    ASSERT_TRUE(dropped.has_value());
    // The player and the bot are still running at this point.
    EXPECT_FALSE(*dropped);
    EXPECT_TRUE(log.Contains("drop: owl"));
    const FinishCard* card = finish.CardOf(&remote);
    EXPECT_TRUE(card->grey && card->disconnected && card->finished);
    EXPECT_DOUBLE_EQ(card->time, FinishCard::kUnfinishedTime);
    // The player still cuts the tape after a dropped player.
    int cuts = 0;
    finish.DisplayScore(&p, 40000, 1, false, [&] { ++cuts; });
    EXPECT_EQ(cuts, 1);
    EXPECT_TRUE(finish.EnemyReachedGoal(&bot, 41000, 1, [&] { ++cuts; }));
    EXPECT_EQ(cuts, 1);
}

// The same drop, but now an opponent is the first to arrive. The dropped card already counts as
// finished and takes the cut away from the bot, while the player in the test above still gets it.
TEST(FinishHandlingTest, DroppedPlayerStillBlocksAnOpponentsCut) {
    FinishHandling finish(3);
    int p = 0, remote = 0, bot = 0;
    finish.AddParticipant(&p, "me", "fox", false);
    finish.AddParticipant(&remote, "friend", "owl", true, true);
    finish.AddParticipant(&bot, "bot", "cat", true);
    finish.DropScoreInterface(&remote);
    int cuts = 0;
    finish.EnemyReachedGoal(&bot, 41000, 1, [&] { ++cuts; });
    EXPECT_EQ(cuts, 0);
}

TEST(FinishHandlingTest, LabelNames) {
    struct Case {
        std::string in, out;
    };
    // A label holds up to 18 bytes; a longer name is cut to at most 15 bytes plus three dots. In
    // the last row a cut at 15 would split the two-byte letter, so the cut moves back to 14 and
    // the result has 17 bytes.
    const std::vector<Case> cases = {
        {"", ""},
        {"Eighteen bytes 18!", "Eighteen bytes 18!"},
        {"Nineteen bytes 19!!", "Nineteen bytes ..."},
        {"abcdefghijklmn\xC3\xA4xyzw", "abcdefghijklmn..."},  // a two-byte letter at bytes 15-16
    };
    for (const Case& c : cases) EXPECT_EQ(FinishHandling::LabelName(c.in), c.out) << c.in;
}

TEST(FinishHandlingTest, ARunnerReportedTwiceKeepsItsFirstResult) {
    // Only the player and a get the two places, so these two finishing completes the race.
    Field f(2);
    f.finish.RemoveEmptyScoreInterfaces();
    int cuts = 0;
    EXPECT_FALSE(f.finish.EnemyReachedGoal(&f.a, 50000, 12, [&] { ++cuts; }));
    // The second report brings a faster time and no ingredients, yet it must neither overwrite the
    // card nor cut the tape again.
    EXPECT_FALSE(f.finish.EnemyReachedGoal(&f.a, 1, 0, [&] { ++cuts; }));
    ASSERT_TRUE(f.finish.CardOf(&f.a));
    EXPECT_DOUBLE_EQ(f.finish.CardOf(&f.a)->time, 50000);
    EXPECT_EQ(f.finish.CardOf(&f.a)->ingredients, 12);
    EXPECT_EQ(cuts, 1);
    EXPECT_TRUE(f.finish.DisplayScore(&f.player, 55000, 3, true, [&] { ++cuts; }));
    // A repeat after the end still answers true, since everyone is in, but must not start the
    // results a second time.
    EXPECT_TRUE(f.finish.EnemyReachedGoal(&f.a, 2, 0, [&] { ++cuts; }));
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "results"), 1) << "the results start once";
    EXPECT_EQ(cuts, 1);
}

}  // namespace
}  // namespace Vesk
