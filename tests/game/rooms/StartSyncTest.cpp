/*
 * Steps a StartSynchronizer as host and as client and checks that both settle on one start time.
 * The runners' times carry the exchange: -1 means nothing published, 0 means present, and a larger
 * value is a clock reading or the stamp. First everyone publishes 0; then clients publish their
 * network time, from which the host works out delays and publishes one stamp; then each side waits
 * for its clock to reach it. The earlier tests play the peers by writing into Runners; the last
 * connects two clients through the broker.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeRoomService.h"
#include "RoomsTestSupport.h"
#include "game/online/rooms/RealTimeRooms.h"
#include "game/online/rooms/StartSynchronizer.h"

namespace Vesk::testing {
namespace {

using S = RoomService::RoomState;

// Runners whose times are plain numbers the test sets, as the race's runners would hold them.
struct Runners {
    double own = -1;
    std::map<std::string, double> times;
    std::map<std::string, std::shared_ptr<RealTimeParticipant>> records;

    // Both functions point back to this Runners, as do those of Other(), so it must outlive the
    // synchronizer and stay where it is.
    SyncRunner Player() {
        return {"player", nullptr, [this] { return own; }, [this](double t) { own = t; }};
    }
    // A null participant, as for the bot, makes a runner the host neither waits for nor measures.
    // A new runner starts at -1, not yet published.
    SyncRunner Other(const std::string& key, std::shared_ptr<RealTimeParticipant> p) {
        times[key] = -1;
        records[key] = p;
        return {key, std::move(p), [this, key] { return times[key]; },
                [this, key](double t) { times[key] = t; }};
    }
};

constexpr double kNow = 1.75e12;

// The largest delay decides, so that the stamp leaves time for the slowest client. With delays of
// 40, 120 and 75 and a margin of 1500 it is kNow + 25 + 120 + 1500, or kNow + 1645.
TEST(StartSync, TheHostsStampIsItsNowPlusTheLargestDelayPlusTheMargin) {
    FakeRoomService room;
    room.ownId = room.hostId = "h";
    room.networkMs = kNow;
    room.state = S::PreRace;
    Runners r;
    std::vector<SyncRunner> others;
    for (const char* id : {"c1", "c2", "c3"}) others.push_back(r.Other(id, room.Add(id)));
    others.push_back(r.Other("bot", nullptr));
    StartSynchronizer sync(room, r.Player(), others);
    ASSERT_TRUE(sync.IsHost());
    EXPECT_FALSE(sync.Step(25)) << "no client has published yet";
    EXPECT_EQ(sync.GetPhase(), 1);
    for (const char* id : {"c1", "c2", "c3"}) r.times[id] = 0;
    EXPECT_FALSE(sync.Step(25));
    // The bot still holds -1 here, so the host has moved on without it.
    EXPECT_EQ(sync.GetPhase(), 2);
    EXPECT_EQ(r.own, 0) << "the host publishes 0 until the stamp is fixed";
    // The clients' latest times: 40, 120 and 75 ms behind the host's clock.
    room.networkMs = kNow + 25;
    r.times["c1"] = room.networkMs - 40;
    r.times["c2"] = room.networkMs - 120;
    r.times["c3"] = room.networkMs - 75;
    EXPECT_FALSE(sync.Step(25));
    const double stamp = room.networkMs + 120 + 1500;
    EXPECT_EQ(sync.GetDeadline(), stamp);
    EXPECT_EQ(r.own, stamp) << "published";
    EXPECT_EQ(sync.GetDelays().at("c2"), 120);
    EXPECT_FALSE(sync.GetDelays().count("bot"));
    // It waits for its clock to reach the stamp, publishing it all the while.
    std::optional<StartSynchronizer::Result> result;
    while (!result) {
        room.networkMs += 25;
        r.times["c1"] = room.networkMs;  // later times change nothing now
        result = sync.Step(25);
        if (!result) {
            EXPECT_EQ(r.own, stamp);
        }
    }
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->startStamp, stamp);
    EXPECT_GE(room.networkMs, stamp);
    // The clock moves in steps of 25, so the first reading that is not below kNow + 1645 is kNow +
    // 1650. The start comes less than a frame late and not early.
    EXPECT_LT(room.networkMs, stamp + 25);
}

// While the host shows 0, the client publishes its clock in each step and keeps its deadline 1500
// ahead of now, so it cannot start before a stamp arrives. The first value above 0 is taken as the
// stamp and is final.
TEST(StartSync, TheClientTakesTheFirstStampAndExtendsItsDeadlineWhileItSeesZero) {
    FakeRoomService room;
    room.ownId = "c";
    room.hostId = "h";
    room.networkMs = kNow;
    room.state = S::PreRace;
    Runners r;
    StartSynchronizer sync(room, r.Player(), {r.Other("host", room.Add("h"))});
    ASSERT_FALSE(sync.IsHost());
    EXPECT_FALSE(sync.Step(25));
    EXPECT_EQ(r.own, 0) << "the client publishes 0 in the first phase";
    EXPECT_EQ(sync.GetPhase(), 1);
    r.times["host"] = 0;
    for (int i = 0; i < 3; ++i) {
        room.networkMs += 25;
        EXPECT_FALSE(sync.Step(25));
        EXPECT_EQ(r.own, room.networkMs) << "its own time, every frame";
        EXPECT_EQ(sync.GetDeadline(), room.networkMs + 1500);
    }
    // 1700 ahead and not 1500, so that the stamp can be told from the deadline the client had set
    // itself.
    const double stamp = room.networkMs + 1700;
    r.times["host"] = stamp;
    EXPECT_FALSE(sync.Step(25));
    EXPECT_EQ(sync.GetDeadline(), stamp);
    r.times["host"] = stamp + 5000;  // a later value changes nothing
    std::optional<StartSynchronizer::Result> result;
    while (!result) {
        room.networkMs += 25;
        result = sync.Step(25);
    }
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->startStamp, stamp);
}

// Each row plays one side against a single peer and repeats its change before every step until a
// result comes. The time-out of 20000 ms is 800 steps of 25; the few steps on top leave room for
// the phase changes.
TEST(StartSync, Failures) {
    const struct {
        const char* what;
        bool host;
        std::function<void(FakeRoomService&, Runners&)> during;  // before each step
        std::string error;
        int stepsAtMost;
    } rows[] = {
        {"a client whose host left", false,
         [](FakeRoomService& room, Runners&) { room.participants["h"]->SetDisconnected(true); },
         "host_disconnected", 1},
        {"a host without connected clients", true,
         [](FakeRoomService& room, Runners&) { room.participants["c"]->SetDisconnected(true); },
         "not_enough_players", 1},
        {"a room that failed", true,
         [](FakeRoomService& room, Runners&) { room.state = S::FailedCreatingRace; }, "unknown", 1},
        {"a room being left", false, [](FakeRoomService& room, Runners&) { room.state = S::LeavingRace; },
         "unknown", 1},
        {"a client that never publishes keeps the host no longer than the time-out", true,
         [](FakeRoomService&, Runners&) {}, "unknown", 20000 / 25 + 2},
        {"a host that never publishes keeps the client no longer than the time-out", false,
         [](FakeRoomService&, Runners&) {}, "unknown", 20000 / 25 + 2},
        {"no network time: no start, and the second phase times out", false,
         [](FakeRoomService& room, Runners& r) {
             room.networkMs = 0;
             r.times["host"] = 0;
         },
         "unknown", 20000 / 25 + 4},
        {"a host that never fixes its stamp", false,
         [](FakeRoomService& room, Runners& r) {
             // With the clock moving and the host at 0, the deadline moves ahead in each step, so
             // only the time-out ends the wait.
             room.networkMs += 25;
             r.times["host"] = 0;
         },
         "unknown", 20000 / 25 + 4},
        {"a stamp too far ahead", false,
         [](FakeRoomService& room, Runners& r) { r.times["host"] = room.networkMs + 60000; }, "unknown", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeRoomService room;
        room.ownId = row.host ? "h" : "c";
        room.hostId = "h";
        room.networkMs = kNow;
        room.state = S::PreRace;
        Runners r;
        // The runner is keyed host while its participant is h: the host is recognised by the
        // participant's id, not by the key.
        std::vector<SyncRunner> others = {
            r.Other(row.host ? "client" : "host", room.Add(row.host ? "c" : "h"))};
        StartSynchronizer sync(room, r.Player(), others);
        std::optional<StartSynchronizer::Result> result;
        int steps = 0;
        while (!result && steps < 5000) {
            row.during(room, r);
            // The time-out adds up the 25 given to each step. The room's clock would not do, as it
            // stands still in the rows where the peer never publishes.
            result = sync.Step(25);
            ++steps;
        }
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->ok);
        EXPECT_EQ(result->error, row.error);
        EXPECT_LE(steps, row.stepsAtMost);
    }
}

// A hostId that matches no runner counts as a host that left and fails on the first step, without
// waiting for the time-out.
TEST(StartSync, AClientWithoutAHostRunnerHasNoHost) {
    FakeRoomService room;
    room.ownId = "c";
    room.hostId = "h";
    room.networkMs = kNow;
    room.state = S::PreRace;
    Runners r;
    // Its only other runner is another client.
    StartSynchronizer sync(room, r.Player(), {r.Other("other", room.Add("c2"))});
    auto result = sync.Step(25);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error, "host_disconnected");
}

// The delay of 9000 is cut to 5000, which limits how far one slow client can push the start: the
// stamp is kNow + 6500.
TEST(StartSync, AFarBehindClientCountsAsTheLongestDelayAllowed) {
    FakeRoomService room;
    room.ownId = room.hostId = "h";
    room.networkMs = kNow;
    room.state = S::PreRace;
    Runners r;
    StartSynchronizer sync(room, r.Player(), {r.Other("c", room.Add("c"))});
    r.times["c"] = 0;
    EXPECT_FALSE(sync.Step(25));
    r.times["c"] = kNow - 9000;
    EXPECT_FALSE(sync.Step(25));
    EXPECT_EQ(sync.GetDelays().at("c"), 5000);
    EXPECT_EQ(sync.GetDeadline(), kNow + 5000 + 1500);
}

// With b gone, the one measured client is all there are, so measuring ends. The host publishes the
// deadline it last had, kNow + 25 + 1500, and not a new one: a delay of 60 counted from kNow + 50
// would have given kNow + 1610.
TEST(StartSync, AClientLeavingDuringTheMeasurementLeavesTheHostsLastDeadline) {
    FakeRoomService room;
    room.ownId = room.hostId = "h";
    room.networkMs = kNow;
    room.state = S::PreRace;
    Runners r;
    StartSynchronizer sync(room, r.Player(), {r.Other("a", room.Add("a")), r.Other("b", room.Add("b"))});
    r.times["a"] = r.times["b"] = 0;
    EXPECT_FALSE(sync.Step(25));
    room.networkMs += 25;
    r.times["a"] = room.networkMs - 60;  // b has not answered with its time yet
    EXPECT_FALSE(sync.Step(25));
    const double last = sync.GetDeadline();
    EXPECT_EQ(last, room.networkMs + 1500);
    EXPECT_EQ(r.own, 0);
    room.participants["b"]->SetDisconnected(true);
    room.networkMs += 25;
    EXPECT_FALSE(sync.Step(25));
    EXPECT_EQ(sync.GetDeadline(), last) << "a has been measured: the count is reached, the deadline stays";
    EXPECT_EQ(r.own, last);
}

// Two devices over the in-memory broker: each runner publishes its time in its run frames and
// reads the other's newest frame, as the race's runners do.
TEST(StartSync, TwoDevicesAgreeOneStartOverTheBroker) {
    LoopbackRooms net;
    std::vector<std::shared_ptr<RealTimeRooms>> layers;
    for (const char* name : {"host", "client"}) {
        net.Add(name);
        std::shared_ptr<RoomService> service(net.games.back().client);
        layers.push_back(std::make_shared<RealTimeRooms>(
            service, [] { return 25.0; }, [] { return std::string("pirra"); }));
        layers.back()->QuickGame(2, 5);
    }
    net.Frames(3);
    ASSERT_TRUE(net[1].IsConnectedSetReady());
    // For each device, the time its runner holds, the newest time seen from the other, and the
    // time last sent. The -2 matches no time a runner holds.
    double own[2] = {-1, -1}, other[2] = {-1, -1}, lastSent[2] = {-2, -2};
    std::optional<StartSynchronizer::Result> results[2];
    std::vector<BasicTask<StartSynchronizer::Result>> tasks;
    for (int i = 0; i < 2; ++i) {
        RoomService& s = layers[i]->Service();
        s.SetRoomState(S::PreRace);
        // Run frames go out only once broadcasting has started, and they carry the times here.
        s.StartBroadcastingUnreliableRaceData();
        auto peer = s.GetRealTimeParticipants().at(i == 0 ? "p2" : "p1");
        // i is captured by value because the loop is over when the task calls these functions; own
        // and other are declared before the tasks and so outlive them.
        SyncRunner player{"player", s.GetOwnRealTimeParticipant(), [&own, i] { return own[i]; },
                          [&own, i](double t) { own[i] = t; }};
        SyncRunner remote{"remote", peer, [&other, i] { return other[i]; },
                          [&other, i](double t) { other[i] = t; }};
        tasks.push_back(RealTimeRooms::SynchronizeStartTiming(layers[i].get(), 1, player, {remote}));
    }
    double startedAt[2] = {0, 0};
    for (int frame = 0; frame < 400 && !(results[0] && results[1]); ++frame) {
        net.Frame();
        for (int i = 0; i < 2; ++i) {
            RoomService& s = layers[i]->Service();
            auto peer = s.GetRealTimeParticipants().at(i == 0 ? "p2" : "p1");
            if (int n = peer->GetInRaceDataCount(); n > 0) {
                const double t = peer->GetInRaceData(n)->t;
                // A frame with -1 carries no published time and must not overwrite one already
                // seen.
                if (t >= 0) other[i] = t;
                peer->PopInRaceData(n - 1);
            }
            // A finished task is not resumed, but its device keeps reading and sending, so that
            // the other one can finish too.
            if (!results[i]) {
                tasks[i].Resume();
                if (tasks[i].Done()) {
                    results[i] = *tasks[i].Result();
                    startedAt[i] = s.GetNetworkTimeMs();
                }
            }
            if (own[i] >= 0 && own[i] != lastSent[i]) {
                layers[i]->UpdateInRaceData(*s.GetOwnRealTimeParticipant(), 0, 0, own[i], 0, 1);
                lastSent[i] = own[i];
            }
        }
    }
    ASSERT_TRUE(results[0] && results[1]);
    EXPECT_TRUE(results[0]->ok);
    EXPECT_TRUE(results[1]->ok);
    // Exactly equal, as the client takes over the host's number instead of working out its own.
    EXPECT_EQ(results[0]->startStamp, results[1]->startStamp);
    EXPECT_LE(std::abs(startedAt[0] - startedAt[1]), 25) << "within one frame";
}

}  // namespace
}  // namespace Vesk::testing
