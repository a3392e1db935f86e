/*
 * Drives RealTimeRooms::SetGamePlayers pass by pass, as a waiting screen would, until players have
 * characters and everyone is ready. A pass first appends unknown participants, then settles
 * characters, then exchanges ready messages; success and failure come back through callbacks, and
 * a pass that reports a failure returns true. Two tests run a pair of devices over a loopback
 * broker, while the others put one Device over a FakeRoomService and set the peers' flags by hand.
 * The player list and the map of used characters carry the state from one pass to the next.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeRoomService.h"
#include "RoomsTestSupport.h"
#include "engine/core/Error.h"
#include "game/online/rooms/RealTimeRooms.h"

namespace Vesk::testing {
namespace {

using S = RoomService::RoomState;
using Characters = RealTimeRooms::Characters;

std::shared_ptr<const CharacterData> Find(const Characters& list, const std::string& id) {
    return PlayerEntry::FindCharacter(list, id);
}

// What one device's handshake said, pass by pass.
struct Outcome {
    int fails = 0, hostSuccesses = 0, clientSuccesses = 0, allConnected = 0, passes = 0;
    std::string failType;
    // The callbacks point at this Outcome, so it must stay where it is for as long as they are in
    // use; a copied Outcome would not receive the counts.
    RealTimeRooms::Callbacks Callbacks() {
        RealTimeRooms::Callbacks c;
        c.onFail = [this](const std::string& t) {
            ++fails;
            failType = t;
        };
        c.onSuccessIsHost = [this] { ++hostSuccesses; };
        c.onSuccessNotHost = [this] { ++clientSuccesses; };
        c.onPass = [this] { ++passes; };
        c.onAllConnected = [this](bool) { ++allConnected; };
        return c;
    }
};

// One device over a fake room: the players list starts with the local player.
struct Device {
    std::shared_ptr<FakeRoomService> room = std::make_shared<FakeRoomService>();
    // The first function gives the milliseconds that a pass adds to the wait counters, the second
    // the local player's own pick.
    RealTimeRooms rooms{room, [] { return 25.0; }, [] { return std::string("fennoktroll"); }};
    Characters characters = TestCharacters();
    std::vector<PlayerEntry> players;
    std::map<std::string, bool> used;
    Outcome out;
    // Declared after out because members are built in order and the callbacks point into it.
    RealTimeRooms::Callbacks callbacks = out.Callbacks();

    // Only the device's own participant is put in the room. A test that needs the host or another
    // peer adds it, which also decides whether the first pass finds somebody new to append.
    explicit Device(const std::string& own = "p2", const std::string& host = "p1") {
        room->ownId = own;
        room->hostId = host;
        room->Add(own);
        PlayerEntry local = PlayerEntry::Local("me", Find(characters, "fennoktroll"));
        local.gssId = "";
        players.push_back(local);
        // The local pick is marked as used, so a peer with the same pick is given another
        // character.
        used["fennoktroll"] = true;
        rooms.ClearFriendRoom();
    }
    // One pass over the lists kept in this Device. True means that the pass has reported a failure
    // through onFail; waiting and success both return false.
    bool Pass(const std::string& type = "quick") {
        return rooms.SetGamePlayers(players, characters, used, callbacks, type);
    }
};

// Both devices pick the same character and start with only themselves in the list, so this run
// covers appending, the character conflict and the ready exchange together.
TEST(Handshake, QuickGameFrameByFrameBetweenTwoDevices) {
    LoopbackRooms net;
    std::vector<std::shared_ptr<RealTimeRooms>> layers;
    for (const char* name : {"Aino", "Bruno"}) {
        net.Add(name);
        std::shared_ptr<RoomService> service(net.games.back().client);
        layers.push_back(std::make_shared<RealTimeRooms>(
            service, [] { return 25.0; }, [] { return std::string("fennoktroll"); }));
    }
    for (auto& l : layers) l->QuickGame(4, 0x0f5a0606);
    // Both ask for up to three others: the room starts with two after the broker's fill wait.
    net.Frames(125);
    ASSERT_TRUE(net[0].IsConnectedSetReady());
    ASSERT_TRUE(net[1].IsConnectedSetReady());
    const Characters characters = TestCharacters();
    struct Side {
        std::vector<PlayerEntry> players;
        std::map<std::string, bool> used{{"fennoktroll", true}};
        Outcome out;
        RealTimeRooms::Callbacks cb;
        bool done = false;
        // Frames are counted from 1, so -1 means that it has not happened.
        int allConnectedAt = -1, successAt = -1;
    } sides[2];
    for (Side& s : sides) {
        s.players.push_back(PlayerEntry::Local("me", PlayerEntry::FindCharacter(characters, "fennoktroll")));
        s.cb = s.out.Callbacks();
    }
    // The host broadcasts its ready message in its success callback, as the race does.
    sides[0].cb.onSuccessIsHost = [&] {
        ++sides[0].out.hostSuccesses;
        net[0].BroadcastReliableReadyData();
    };
    for (auto& l : layers) l->ClearFriendRoom();
    // Forty frames are the limit; if either side is not done by then, the assertions after the
    // loop fail.
    for (int frame = 1; frame <= 40 && !(sides[0].done && sides[1].done); ++frame) {
        net.Frame();
        for (int i = 0; i < 2; ++i) {
            Side& s = sides[i];
            // Success is told again on every pass, so a side stops at its first one. Without this
            // the counts of exactly 1 below would not hold, and the host would broadcast its ready
            // message again each frame.
            if (s.done) continue;
            // Compared with the value after the pass to find the frame in which the character
            // stage ended.
            const bool wasConnected = layers[i]->IsAllFullyConnected();
            ASSERT_FALSE(layers[i]->SetGamePlayers(s.players, characters, s.used, s.cb, "quick"));
            if (!wasConnected && layers[i]->IsAllFullyConnected()) s.allConnectedAt = frame;
            if (s.out.hostSuccesses + s.out.clientSuccesses > 0) {
                s.successAt = frame;
                s.done = true;
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "host" : "client");
        const Side& s = sides[i];
        EXPECT_EQ(s.out.fails, 0);
        EXPECT_EQ(s.out.allConnected, 1);
        ASSERT_GT(s.allConnectedAt, 0);
        ASSERT_GT(s.successAt, s.allConnectedAt) << "the ready stage comes after the character stage";
        ASSERT_EQ(s.players.size(), 2u);
        // Both picked the same character: the other runs the first free bot character.
        EXPECT_EQ(s.players[0].character->GetId(), "fennoktroll");
        // Each device settles the conflict for itself: it keeps its own fennoktroll and shows the
        // other player as pirra.
        EXPECT_EQ(s.players[1].character->GetId(), "pirra");
        EXPECT_TRUE(s.players[1].connected);
        EXPECT_EQ(s.players[1].name, i == 0 ? "Bruno" : "Aino");
    }
    EXPECT_EQ(sides[0].out.hostSuccesses, 1);
    EXPECT_EQ(sides[1].out.clientSuccesses, 1);
    // The client succeeds only once the host's ready message, sent at the host's success, is in.
    EXPECT_GT(sides[1].successAt, sides[0].successAt);
    EXPECT_TRUE(net[0].GetRealTimeParticipants().at("p2")->IsReady());
}

// Unlike the quick game, nobody is appended and the passes do not stop at the first success, so
// this run shows what a waiting room that stays open hears.
TEST(Handshake, FriendGameFrameByFrameSucceedsAgainOnEveryPass) {
    LoopbackRooms net;
    std::vector<std::shared_ptr<RealTimeRooms>> layers;
    const char* picks[] = {"wandrel", "gorsel"};
    for (int i = 0; i < 2; ++i) {
        net.Add(i == 0 ? "Host" : "Friend");
        std::shared_ptr<RoomService> service(net.games.back().client);
        // Copied into a string that the function below owns, so each layer keeps its own pick.
        const std::string pick = picks[i];
        layers.push_back(std::make_shared<RealTimeRooms>(
            service, [] { return 25.0; }, [pick] { return pick; }));
    }
    layers[0]->FriendsGame(0x0f5a0606);
    net.Frames(2);
    layers[1]->InvitationGame();
    net.Frames(125);
    ASSERT_TRUE(net[1].IsConnectedSetReady());
    const Characters characters = TestCharacters();
    // The waiting room knows the invited player before the room starts: friend games append
    // nobody.
    std::vector<PlayerEntry> lists[2];
    for (int i = 0; i < 2; ++i) {
        PlayerEntry local = PlayerEntry::Local("me", PlayerEntry::FindCharacter(characters, picks[i]));
        // The entries carry the participants' ids from the start, which is how a pass matches them
        // to the room. With other ids it would take the peer for a new player and the list would
        // grow past two.
        local.gssId = net[static_cast<std::size_t>(i)].GetOwnParticipantId();
        PlayerEntry other;
        other.name = i == 0 ? "Friend" : "Host";
        other.gssId = net[static_cast<std::size_t>(1 - i)].GetOwnParticipantId();
        lists[i] = {local, other};
    }
    std::map<std::string, bool> used[2];
    Outcome outs[2];
    RealTimeRooms::Callbacks cbs[2] = {outs[0].Callbacks(), outs[1].Callbacks()};
    for (auto& l : layers) l->ClearFriendRoom();
    int pressedAt = -1;
    // Runs all 60 frames without stopping, so that the repeated successes can be counted.
    for (int frame = 1; frame <= 60; ++frame) {
        net.Frame();
        for (int i = 0; i < 2; ++i)
            ASSERT_FALSE(layers[i]->SetGamePlayers(lists[i], characters, used[i], cbs[i], "friend"));
        // The host presses play a few passes after its success.
        if (outs[0].hostSuccesses == 3 && pressedAt < 0) {
            // Sent after both devices have made their pass, so the client can see it in the next
            // frame at the earliest.
            net[0].BroadcastReliableReadyData();
            pressedAt = frame;
        }
    }
    ASSERT_GT(pressedAt, 0);
    EXPECT_GT(outs[0].hostSuccesses, 3) << "success is told on every later pass";
    // The client's success depends on the host's ready message, so it shows that the press
    // arrived.
    EXPECT_GT(outs[1].clientSuccesses, 0);
    EXPECT_EQ(outs[0].fails + outs[1].fails, 0);
    EXPECT_EQ(lists[0][1].character->GetId(), "gorsel") << "different picks stay as they are";
    EXPECT_EQ(lists[1][1].character->GetId(), "wandrel");
    EXPECT_EQ(lists[0].size(), 2u);
}

// A peer keeps its pick when the game has that character and nobody runs it; otherwise it gets the
// first free bot character in the order pirra, wandrel, gorsel. When none is free, the choice
// falls back to fennoktroll although the local player already runs it, so two runners can look the
// same.
TEST(Handshake, CharacterConflicts) {
    const struct {
        const char* what;
        std::string peerPick;
        std::vector<std::string> alsoTaken;  // by other connected entries
        std::string runs;
    } rows[] = {
        {"a free character", "wandrel", {}, "wandrel"},
        {"the local player's character", "fennoktroll", {}, "pirra"},
        {"one a bot may not run, when free", "dune", {}, "dune"},
        {"a character this game lacks", "moonwalker", {}, "pirra"},
        {"taken, and the first free one taken too", "fennoktroll", {"pirra"}, "wandrel"},
        {"every bot character taken: the first of them again",
         "fennoktroll",
         {"pirra", "wandrel", "gorsel"},
         "fennoktroll"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The device is its own host here, so no separate host has to be added.
        Device d("p1", "p1");
        for (std::size_t i = 0; i < row.alsoTaken.size(); ++i) {
            PlayerEntry e;
            e.name = "other";
            e.gssId = "x" + std::to_string(i);
            e.connected = true;
            e.character = Find(d.characters, row.alsoTaken[i]);
            d.players.push_back(e);
            // These players have finished their character exchange and so do not hold up the pass.
            // Their characters are not marked in d.used, yet the rows expect them to count as
            // taken.
            d.room->Add(*e.gssId)->SetCharacterSentSuccess(true);
            d.room->participants[*e.gssId]->SetCharacter(row.alsoTaken[i]);
        }
        auto peer = d.room->Add("p2", "Peer");
        peer->SetCharacter(row.peerPick);
        peer->SetCharacterSentSuccess(true);
        EXPECT_FALSE(d.Pass());  // appends the peer
        EXPECT_FALSE(d.Pass());  // gives it its character
        // Taken only after the passes, since appending the peer may move the entries. The peer is
        // the last one because new players go to the end.
        const PlayerEntry& e = d.players.back();
        ASSERT_EQ(*e.gssId, "p2");
        ASSERT_TRUE(e.character);
        EXPECT_EQ(e.character->GetId(), row.runs);
        EXPECT_TRUE(e.connected);
        EXPECT_EQ(d.players[0].character->GetId(), "fennoktroll") << "the own pick stays";
    }
}

// A failure found during a pass is reported by the pass after it, so those rows need one quiet
// pass first. When the room is already in a failed state, the first pass reports it, hence 0.
TEST(Handshake, Failures) {
    const struct {
        const char* what;
        std::string type;
        std::function<void(Device&)> set;
        int passes;  // passes before the one that reports
    } rows[] = {
        {"the host declines", "host_disconnected", [](Device& d) { d.room->Add("p1")->SetDeclined(true); },
         1},
        {"the host leaves", "host_disconnected", [](Device& d) { d.room->Add("p1")->SetDisconnected(true); },
         1},
        {"every joiner of a friend room declines", "not_enough_players",
         [](Device& d) {
             // Turns the device from a client into the host; the participants are cleared first
             // because the constructor has already added p2.
             d.room->ownId = d.room->hostId = "p1";
             d.room->participants.clear();
             d.room->Add("p1");
             for (const char* id : {"p3", "p4"}) {
                 // The joiners are in the list beforehand, so the pass finds them declined rather
                 // than new.
                 PlayerEntry e;
                 e.gssId = id;
                 d.players.push_back(e);
                 d.room->Add(id)->SetDeclined(true);
             }
         },
         1},
        {"nobody else in the list", "not_enough_players",
         [](Device& d) {
             d.room->ownId = d.room->hostId = "p1";
             d.room->participants.clear();
             d.room->Add("p1");
         },
         1},
        {"the room failed elsewhere", "unknown", [](Device& d) { d.room->state = S::FailedCreatingRace; }, 0},
        {"the room went back to no race", "unknown", [](Device& d) { d.room->state = S::NotRace; }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Device d;
        row.set(d);
        // The game type hangs on the text of this row: changing the description in the table
        // without changing it here would run the row as a quick game.
        const std::string type = row.what == std::string("nobody else in the list") ? "friend" : "quick";
        for (int i = 0; i < row.passes; ++i) EXPECT_FALSE(d.Pass(type));
        EXPECT_TRUE(d.Pass(type));
        EXPECT_EQ(d.out.fails, 1);
        EXPECT_EQ(d.out.failType, row.type);
        // A failing room must not have reported a success on the way.
        EXPECT_EQ(d.out.hostSuccesses + d.out.clientSuccesses, 0);
        EXPECT_FALSE(d.rooms.IsAllFullyConnected());
    }
}

// The quick game's waits, pinned at their limit: 60000 ms waited still waits, the next pass fails.
TEST(Handshake, QuickGamesWaitAMinuteAtMostFriendGamesForEver) {
    // Each peer function stops the handshake one step further on: no character, then a character
    // without our own being acknowledged, then everything except the host's ready. readyStage
    // tells which of the two wait counters is the one that grows.
    const struct {
        const char* what;
        std::function<void(RealTimeParticipant&)> peer;
        bool readyStage;
    } rows[] = {
        {"the peer's character never comes", [](RealTimeParticipant&) {}, false},
        {"our character is never acknowledged", [](RealTimeParticipant& p) { p.SetCharacter("wandrel"); },
         false},
        {"the host's ready never comes",
         [](RealTimeParticipant& p) {
             p.SetCharacter("wandrel");
             p.SetCharacterSentSuccess(true);
             // Our ready message counts as delivered, so the host's answer is the only thing left
             // to wait for.
             p.SetReadySent(true);
         },
         true},
    };
    for (const auto& row : rows)
        for (const std::string type : {"quick", "friend"}) {
            SCOPED_TRACE(std::string(row.what) + ", " + type);
            Device d;
            auto host = d.room->Add("p1", "Host");
            row.peer(*host);
            // The host is in the list already, so the first pass starts on the character stage
            // instead of spending itself on appending.
            PlayerEntry e;
            e.name = "Host";
            e.gssId = "p1";
            d.players.push_back(e);
            if (row.readyStage) {
                ASSERT_FALSE(d.Pass(type));  // character stage ends
                ASSERT_TRUE(d.rooms.IsAllFullyConnected());
            }
            // The reference stays valid because both participants are already known and no pass
            // appends to the list.
            PlayerEntry& entry = d.players.back();
            // Passes of 25 ms until 60000 ms are waited.
            int passes = 0;
            // At 25 ms a pass the limit is reached after 2400 passes; the cap of 5000 only stops a
            // counter that does not grow.
            while ((row.readyStage ? entry.confirmTryCount : entry.characterTryCount) < 60000 &&
                   passes < 5000) {
                ASSERT_FALSE(d.Pass(type));
                ++passes;
            }
            // The counter has to land exactly on the limit for the next two passes to tell "at"
            // from "over".
            EXPECT_EQ(row.readyStage ? entry.confirmTryCount : entry.characterTryCount, 60000);
            // A pass checks the count before adding to it: 60000 is not over the limit, so the
            // count goes to 60025, and the next pass finds it too high and fails the room. That
            // pass still returns false; the one after it reports the failure.
            EXPECT_FALSE(d.Pass(type)) << "60000 ms: still waiting";
            EXPECT_FALSE(d.Pass(type)) << "over the limit: the room fails";
            if (type == "quick") {
                EXPECT_TRUE(d.room->Is(S::FailedCreatingRace));
                EXPECT_TRUE(d.Pass(type));
                EXPECT_EQ(d.out.failType, "unknown");
            } else {
                EXPECT_FALSE(d.room->Is(S::FailedCreatingRace)) << "friends wait for ever";
                // Another 2000 passes are 50 seconds more, well past the quick game's limit.
                for (int i = 0; i < 2000; ++i) ASSERT_FALSE(d.Pass(type));
                EXPECT_EQ(d.out.fails, 0);
            }
        }
}

TEST(Handshake, AFailureInThePassOutweighsTheHostsReadyVerdict) {
    // A client in the ready stage. Participants are walked in id order: "p2" is new (appended:
    // the pass is held back), "p3" has waited too long for the ready stage (the room fails),
    // and the host "p9" has answered ready. Nothing may succeed in this pass.
    Device d("p5", "p9");
    Characters& chars = d.characters;
    for (const char* id : {"p3", "p9"}) {
        auto p = d.room->Add(id);
        p->SetCharacter("gorsel");
        p->SetCharacterSentSuccess(true);
        PlayerEntry e;
        e.gssId = id;
        e.connected = true;
        // The same character as the participant's, so a single pass ends the character stage.
        e.character = Find(chars, "gorsel");
        d.players.push_back(e);
    }
    ASSERT_FALSE(d.Pass());
    ASSERT_TRUE(d.rooms.IsAllFullyConnected());
    // Everything the host's part of a success needs is set, so only p2 and p3 can hold it back.
    d.room->participants["p9"]->SetReadySent(true);
    d.room->participants["p9"]->SetReady(true);
    d.room->Add("p2", "Late");
    // Index 0 is the local player, so 1 is p3 and 2 is p9. 60001 is just over the limit, which
    // applies because Pass runs a quick game by default.
    d.players[1].confirmTryCount = 60001;  // p3
    EXPECT_FALSE(d.Pass());
    EXPECT_EQ(d.out.clientSuccesses, 0);
    EXPECT_FALSE(d.rooms.IsRoomReady());
    // The failure was only stored in the room's state by the pass before; this one reports it.
    EXPECT_TRUE(d.Pass());
    EXPECT_EQ(d.out.failType, "unknown");
}

// Walks a client through each step: one pass appends the host, one ends the character stage, and
// from then on each pass sends the ready message to the host until it is marked as delivered.
// Delivery alone is not success, which also needs the host's own ready.
TEST(Handshake, TheClientSendsItsReadyUntilTheHostHasIt) {
    Device d("p2", "p1");
    auto host = d.room->Add("p1");
    host->SetCharacter("gorsel");
    host->SetCharacterSentSuccess(true);
    EXPECT_FALSE(d.Pass());  // appended
    EXPECT_FALSE(d.Pass());  // character stage done
    EXPECT_TRUE(d.rooms.IsAllFullyConnected());
    EXPECT_FALSE(d.Pass());
    EXPECT_FALSE(d.Pass());
    // Two passes in the ready stage give exactly two messages, so the passes before them sent
    // none.
    EXPECT_EQ(d.room->unicasts, (std::vector<std::string>{"p1", "p1"}));
    host->SetReadySent(true);
    EXPECT_FALSE(d.Pass());
    EXPECT_EQ(d.room->unicasts.size(), 2u) << "delivered: no more";
    EXPECT_EQ(d.out.clientSuccesses, 0);
    // Set on the host's participant by hand, where a real room would set it when the host's
    // broadcast comes in.
    host->SetReady(true);
    EXPECT_FALSE(d.Pass());
    EXPECT_EQ(d.out.clientSuccesses, 1);
    EXPECT_FALSE(d.Pass());
    EXPECT_EQ(d.out.clientSuccesses, 2) << "told again on every pass until the caller stops";
    EXPECT_EQ(d.room->unicasts.size(), 2u);
}

// The variant must fit a signed int: 2147483647 passes, one more is refused with the method's name
// and the number in the message, and a negative one is refused too.
TEST(Handshake, Variants) {
    Device d;
    d.rooms.QuickGame(4, 2147483647);
    EXPECT_EQ(d.room->variant, 2147483647u);
    // The limits leave out the local player: a game for 4 asks for at least 1 and at most 3
    // others.
    EXPECT_EQ(d.room->fewest, 1);
    EXPECT_EQ(d.room->most, 3);
    EXPECT_EQ(d.room->character, "fennoktroll");
    try {
        d.rooms.QuickGame(4, 2147483648.0);
        // Reached only when the call did not throw, so a missing error fails the test instead of
        // passing unseen.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(
            e.what(),
            "GameSharingService:QuickGame variant(2147483648) is bigger than max of int(2147483647).");
    }
    try {
        d.rooms.FriendsGame(4294967295.0);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(
            e.what(),
            "GameSharingService:FriendsGame variant(4294967295) is bigger than max of int(2147483647).");
    }
    EXPECT_THROW(d.rooms.QuickGame(4, -1), Error);
    // The same number as the 0x0f5a0606 used in the two loopback tests.
    d.rooms.FriendsGame(257558022);
    EXPECT_EQ(d.room->matchedBy, "friends");
    EXPECT_EQ(d.room->most, 3);
}

}  // namespace
}  // namespace Vesk::testing
