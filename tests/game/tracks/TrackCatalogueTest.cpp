/*
 * Checks the track catalogue's rules on a small hand-built catalogue: which tracks are locked, how
 * browsing wraps, how a track is selected by name or drawn at random, and how tracks not built are
 * passed over. Most tests change a Fixture's context, call TrackCatalogue on it, and read the
 * outcome from the return value, the context's tables or the captured log. Table-driven tests make
 * a new Fixture for each case, so medals and selections do not carry over. The last two tests use
 * the shipped track folders instead, through search paths shared by the whole process, which they
 * save and restore.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Value.h"
#include "game/race/SingleRace.h"
#include "game/tracks/TrackCatalogue.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

using Vesk::CatalogueContext;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::TrackCatalogue;

namespace {

// The requirements key is set only when given, so an open track has no such key at all rather than
// an empty table. Track("Track1", 1) gets the name "name_Track1", which the selection test relies
// on.
TablePtr Track(const std::string& uid, int index, TablePtr requirements = nullptr) {
    auto t = Table::Make({{"uid", uid}, {"index", index}, {"name", "name_" + uid}});
    if (requirements) t->Set("requirements", requirements);
    return t;
}

// The identifiers go into the values, under running keys that only need to differ: All({"a", "b"})
// gives an `all` table with n1 = "a" and n2 = "b".
TablePtr All(std::initializer_list<const char*> names) {
    auto all = Table::Make();
    int i = 0;
    for (const char* n : names) all->Set("n" + std::to_string(++i), n);
    return Table::Make({{"all", all}});
}

// Two worlds. First: Beach 1-3 (2 needs the Track1 win, 3 needs the Track2 win and the Track1
// time medal), Hat 4 (a hat win), Closed 5 (a medal nobody has, or the Cloud1 hat win through
// `any`), Empty (no tracks). Island: 6 and 7, both behind the Track3 win.
struct Fixture {
    // The context and the members below refer to the same tables, so a test may change the world
    // through either and compare tables by pointer.
    CatalogueContext c;
    TablePtr first, island;

    Fixture() {
        auto beach = Table::Make(
            {{"name", "area_beach"},
             {"tracks",
              Table::Make({{"Track1", Track("Track1", 1)},
                           {"Track2", Track("Track2", 2, All({"medal_Beach_Track1_win"}))},
                           {"Track3", Track("Track3", 3,
                                            All({"medal_Beach_Track2_win", "medal_Beach_Track1_time"}))}})}});
        // Only Track2 carries these two keys; the other tracks show what a selection fills in when
        // they are absent.
        beach->GetTable("tracks")->GetTable("Track2")->Set("ballDifficulty", 3);
        beach->GetTable("tracks")->GetTable("Track2")->Set("isLong", true);
        auto hat =
            Table::Make({{"name", "area_hat"},
                         {"tracks", Table::Make({{"Cloud1", Track("Cloud1", 4, All({"Hat_Cloud1"}))}})}});
        auto closedReq = All({"medal_never"});
        // In `any` the identifier is the key, whereas All puts it in the value.
        closedReq->Set("any", Table::Make({{"Hat_Cloud1", ""}}));
        auto closed = Table::Make({{"name", "area_closed"},
                                   {"tracks", Table::Make({{"Locked1", Track("Locked1", 5, closedReq)}})}});
        // This area has no tracks key at all, which a selection must survive.
        auto empty = Table::Make({{"name", "area_empty"}});
        first = Table::Make(
            {{"uid", "First"},
             {"areas", Table::Make({{"Beach", beach}, {"Hat", hat}, {"Closed", closed}, {"Empty", empty}})}});
        // The island reuses the uids Track1 and Track2, so a uid names a track only together with
        // its area. The indices, in contrast, run on through both worlds.
        auto zappels = Table::Make(
            {{"name", "area_island"},
             {"tracks", Table::Make({{"Track1", Track("Track1", 6, All({"medal_Beach_Track3_win"}))},
                                     {"Track2", Track("Track2", 7, All({"medal_Beach_Track3_win"}))}})}});
        island = Table::Make({{"uid", "Island"}, {"areas", Table::Make({{"ZappelsIsland", zappels}})}});

        c.worlds = Table::Make({{"First", first}, {"Island", island}});
        // The current world is First, while worlds holds both; tests that browse or draw in the
        // island switch this pointer.
        c.world = first;
        c.guids = Table::Make();
        // Each identifier resolves to a guid made of G and its own name. A name left out of this
        // list resolves to nothing, as the test with no_such_identifier needs; medal_never does
        // resolve but is never awarded.
        for (const char* n : {"medal_Beach_Track1_win", "medal_Beach_Track1_time", "medal_Beach_Track2_win",
                              "medal_Beach_Track3_win", "Hat_Cloud1", "medal_never"})
            c.guids->Set(n, Table::Make({{"guid", std::string("G") + n}}));
        c.data = Table::Make({{"guids", Table::Make({{"medals", Table::Make()}, {"hat", Table::Make()}})},
                              {"selectedArea", "Beach"}});
        c.global = Table::Make();
        c.random = TrackCatalogue::SeededRandom(7);
    }
    // The save is keyed by guid, not by identifier: Medal("medal_never") would set
    // "guid_Gmedal_never". The prefix must match the guids made in the constructor, or the medal
    // would not count.
    void Medal(const std::string& name) {
        c.data->GetTable("guids")->GetTable("medals")->Set("guid_G" + name, 1);
    }
    // Same key form as Medal, but in the separate map of hat wins; a requirement may be met from
    // either map.
    void HatWin(const std::string& name) {
        c.data->GetTable("guids")->GetTable("hat")->Set("guid_G" + name, true);
    }
    // Returns the very table the catalogue holds, not a copy, so tests can check the identity of a
    // selected track.
    TablePtr TrackOf(const TablePtr& world, const std::string& area, const std::string& uid) {
        return world->GetTable("areas")->GetTable(area)->GetTable("tracks")->GetTable(uid);
    }
};

}  // namespace

// A track opens when every entry of `all` is held, as a medal or as a hat win, or when an entry of
// `any` is held, or in god mode. Locked1 shows the second way: medal_never is missing, yet
// Hat_Cloud1 alone opens it.
TEST(TrackCatalogue, LockRule) {
    struct Case {
        std::string name;
        std::vector<std::string> medals, hat;
        bool god;
        std::string world, area, track;
        bool locked;
    } cases[] = {
        {"no requirements", {}, {}, false, "First", "Beach", "Track1", false},
        {"one requirement missing", {}, {}, false, "First", "Beach", "Track2", true},
        {"one requirement held as a medal",
         {"medal_Beach_Track1_win"},
         {},
         false,
         "First",
         "Beach",
         "Track2",
         false},
        {"only the first of two held",
         {"medal_Beach_Track2_win"},
         {},
         false,
         "First",
         "Beach",
         "Track3",
         true},
        {"both held as medals",
         {"medal_Beach_Track2_win", "medal_Beach_Track1_time"},
         {},
         false,
         "First",
         "Beach",
         "Track3",
         false},
        {"second held as a hat win",
         {"medal_Beach_Track2_win"},
         {"medal_Beach_Track1_time"},
         false,
         "First",
         "Beach",
         "Track3",
         false},
        {"hat track without the hat win", {}, {}, false, "First", "Hat", "Cloud1", true},
        {"hat track won from the hat", {}, {"Hat_Cloud1"}, false, "First", "Hat", "Cloud1", false},
        {"a hat medal key counts in the medal map too",
         {"Hat_Cloud1"},
         {},
         false,
         "First",
         "Hat",
         "Cloud1",
         false},
        {"`all` unmet and no `any` held", {}, {}, false, "First", "Closed", "Locked1", true},
        {"`any` held opens it", {}, {"Hat_Cloud1"}, false, "First", "Closed", "Locked1", false},
        {"other world locked", {}, {}, false, "Island", "ZappelsIsland", "Track1", true},
        {"god mode opens this world", {}, {}, true, "First", "Beach", "Track3", false},
        {"god mode opens the other world", {}, {}, true, "Island", "ZappelsIsland", "Track2", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        for (const auto& m : k.medals) f.Medal(m);
        for (const auto& h : k.hat) f.HatWin(h);
        f.c.godMode = k.god;
        // The current world stays First for the island cases too, so the lock is judged from the
        // track's requirements and not from the world it lies in.
        auto track = f.TrackOf(k.world == "First" ? f.first : f.island, k.area, k.track);
        ASSERT_TRUE(track);
        EXPECT_EQ(TrackCatalogue::IsLocked(f.c, track), k.locked);
    }
}

// An identifier without a guid counts as not held. If it were skipped instead, a misspelt
// requirement would open the track.
TEST(TrackCatalogue, RequirementNamingNoIdentifierKeepsTrackLocked) {
    Fixture f;
    auto track = Track("X", 9, All({"no_such_identifier"}));
    EXPECT_TRUE(TrackCatalogue::IsLocked(f.c, track));
}

// Browsing ignores locks: with no medals, the track after 1 is still 2. It wraps at the world's
// own ends, so 5 is followed by 1 although the island has a 6, and with two tracks previous and
// next are the same one.
TEST(TrackCatalogue, BrowsingWrapsInsideTheCurrentWorld) {
    struct Case {
        bool island;
        int index;
        int previous, next;
    } cases[] = {
        {false, 1, 5, 2}, {false, 3, 2, 4}, {false, 5, 4, 1}, {true, 6, 7, 7}, {true, 7, 6, 6},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.index);
        Fixture f;
        f.c.world = k.island ? f.island : f.first;
        auto prev = TrackCatalogue::GetPreviousTrackFromIndex(f.c, k.index);
        auto next = TrackCatalogue::GetNextTrackFromIndex(f.c, k.index);
        ASSERT_TRUE(prev && next);
        EXPECT_EQ(prev->GetNumber("index"), k.previous);
        EXPECT_EQ(next->GetNumber("index"), k.next);
    }
}

TEST(TrackCatalogue, FirstAndLastIndices) {
    Fixture f;
    EXPECT_EQ(TrackCatalogue::GetFirstTrackIndex(f.c), 1);
    EXPECT_EQ(TrackCatalogue::GetLastTrackIndex(f.c), 5);
    f.c.world = f.island;
    EXPECT_EQ(TrackCatalogue::GetFirstTrackIndex(f.c), 6);
    EXPECT_EQ(TrackCatalogue::GetLastTrackIndex(f.c), 7);
    // With no tracks to look at, both ends are 0, an index no track of the fixture uses.
    f.c.world = Table::Make({{"areas", Table::Make()}});
    EXPECT_EQ(TrackCatalogue::GetFirstTrackIndex(f.c), 0);
    EXPECT_EQ(TrackCatalogue::GetLastTrackIndex(f.c), 0);
}

// The current world is First throughout, yet index 7 is found in the island. This differs from
// browsing, which stays inside the current world.
TEST(TrackCatalogue, LookupsByIndexSearchEveryWorld) {
    Fixture f;
    auto area = TrackCatalogue::GetAreaByIndex(f.c, 7);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->uid, "ZappelsIsland");
    EXPECT_EQ(area->area->GetText("name"), "area_island");
    EXPECT_EQ(TrackCatalogue::GetAreaByIndex(f.c, 4)->uid, "Hat");
    EXPECT_FALSE(TrackCatalogue::GetAreaByIndex(f.c, 99));

    EXPECT_EQ(TrackCatalogue::GetTrackByIndex(f.c, 6), f.TrackOf(f.island, "ZappelsIsland", "Track1"));
    // The capture must exist before the failing lookup, since the message is written during that
    // call.
    Vesk::testing::LogCapture log;
    EXPECT_EQ(TrackCatalogue::GetTrackByIndex(f.c, 99), nullptr);
    EXPECT_TRUE(log.Contains("track index: `99` did not found from the maps"));
}

// When the track right after the starting one is open, it is the answer; when it is closed, these
// cases expect the last open track. With tracks 1 and 2 open, 2 therefore gives 2 and not 1. Only
// the last index of the world wraps: Hat_Cloud1 opens 4 and, through `any`, 5, and from 5 the next
// is 1.
TEST(TrackCatalogue, LastUnlockedAndNextUnlocked) {
    struct Case {
        std::string name;
        std::vector<std::string> medals;
        int lastUnlocked;
        int from, nextUnlocked;
    } cases[] = {
        {"only the first track open", {}, 1, 1, 1},
        {"two open: next of the first is the second", {"medal_Beach_Track1_win"}, 2, 1, 2},
        {"next of the last open track is itself", {"medal_Beach_Track1_win"}, 2, 2, 2},
        {"three open",
         {"medal_Beach_Track1_win", "medal_Beach_Track2_win", "medal_Beach_Track1_time"},
         3,
         2,
         3},
        {"wrap from the last index to the open first", {"Hat_Cloud1"}, 5, 5, 1},
        {"next of an open track before a closed one", {"Hat_Cloud1"}, 5, 3, 4},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        for (const auto& m : k.medals) f.Medal(m);
        EXPECT_EQ(TrackCatalogue::GetLastUnlockedTrack(f.c)->GetNumber("index"), k.lastUnlocked);
        EXPECT_EQ(TrackCatalogue::GetNextUnlocked(f.c, k.from)->GetNumber("index"), k.nextUnlocked);
    }
}

TEST(TrackCatalogue, WorldWithoutOpenTrackHasNoLastUnlocked) {
    Fixture f;
    f.c.world = f.island;
    auto last = TrackCatalogue::GetLastUnlockedTrack(f.c);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Get("index"), Vesk::Value(0));
    EXPECT_FALSE(last->Has("uid"));
}

// The named area is looked up in every world, so the island's Track2 is found while First is
// current. Neither the lock nor the current world stops a selection by name.
TEST(TrackCatalogue, SelectNamedTrackFillsTheRecord) {
    struct Case {
        std::string area, track;
        int index;
        bool isLong;
        Vesk::Value ball;  // a track without one gets the text "2"
        std::string areaName;
    } cases[] = {
        {"Beach", "Track1", 1, false, Vesk::Value(std::string("2")), "area_beach"},
        {"Beach", "Track2", 2, true, Vesk::Value(3), "area_beach"},
        {"ZappelsIsland", "Track2", 7, false, Vesk::Value(std::string("2")),
         "area_island"},  // selected though locked
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.area + "/" + k.track);
        Fixture f;
        auto r = TrackCatalogue::SelectTrack(f.c, k.track, k.area);
        ASSERT_TRUE(r);
        // The returned record is the same table that is stored in the global table, so later
        // changes to one show in the other.
        EXPECT_EQ(r, f.c.global->GetTable("selectedTrack"));
        EXPECT_EQ(r->GetTable("track"), f.TrackOf(k.area == "Beach" ? f.first : f.island, k.area, k.track));
        EXPECT_EQ(r->GetNumber("index"), k.index);
        // The record gets an isLong of false even when the track has no such key.
        EXPECT_EQ(r->Get("isLong"), Vesk::Value(k.isLong));
        EXPECT_EQ(r->Get("ballDifficulty"), k.ball);
        EXPECT_EQ(r->GetText("uid"), k.track);
        EXPECT_EQ(r->GetText("name"), "name_" + k.track);
        EXPECT_EQ(r->GetText("areaName"), k.areaName);
        EXPECT_EQ(f.c.data->GetText("selectedArea"), "Beach");  // an explicit area is not stored
    }
}

// A selection that fails still clears the previous one, so no stale track stays selected. The
// return value differs, though: an area without tracks gives null, the other failures give the
// cleared record.
TEST(TrackCatalogue, SelectionsThatCannotBeMade) {
    struct Case {
        std::string name, track;
        std::optional<std::string> area;
        bool nothing;  // null result
        std::string logged;
    } cases[] = {
        {"unknown area", "Track1", "Nowhere", false, "No area selected!?"},
        {"no track uid", "", "Beach", false, "No area selected!?"},
        {"area without tracks", "Track1", "Empty", true, ""},
        {"random in an area with no open track", "random", "Closed", false,
         "No unlocked track in area: Closed"},
        {"track the area does not hold", "Track9", "Beach", false, "Track Track9 is not in area: Beach"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        // An older selection is planted first; otherwise a record that was never touched could not
        // be told from one that was cleared.
        f.c.global->Set("selectedTrack", Table::Make({{"uid", "old"}}));
        Vesk::testing::LogCapture log;
        auto r = TrackCatalogue::SelectTrack(f.c, k.track, k.area);
        auto kept = f.c.global->GetTable("selectedTrack");
        ASSERT_TRUE(kept);
        // The fallbacks "missing" and -1 differ from the expected values, so a record lacking
        // these keys fails as well.
        EXPECT_EQ(kept->GetText("uid", "missing"), "");
        EXPECT_EQ(kept->GetNumber("index", -1), 0);
        // Even with a null result the global record has been cleared, so a caller that ignores the
        // return value does not find the old track there.
        if (k.nothing) {
            EXPECT_EQ(r, nullptr);
        } else {
            EXPECT_EQ(r, kept);
        }
        if (!k.logged.empty()) {
            EXPECT_TRUE(log.Contains(k.logged)) << k.logged;
        }
    }
}

// Without an area argument the draw picks an area first, stores it in the save data, then picks a
// track in it. Comparing whole sets checks both directions: a locked track would be one too many,
// an unreached one would be missing.
TEST(TrackCatalogue, RandomSelectionOnlyGivesOpenTracksAndReachesEachOfThem) {
    Fixture f;
    f.Medal("medal_Beach_Track1_win");
    f.HatWin("Hat_Cloud1");  // opens Cloud1 and, through `any`, Locked1
    std::set<std::string> seen;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        f.c.random = TrackCatalogue::SeededRandom(seed);
        // Put back before each draw to an area that can never be the answer, so the area read
        // below must come from this draw.
        f.c.data->Set("selectedArea", "Empty");
        auto r = TrackCatalogue::SelectTrack(f.c, "random");
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->Has("uid"));
        std::string area = f.c.data->GetText("selectedArea");
        EXPECT_FALSE(TrackCatalogue::IsLocked(f.c, r->GetTable("track")));
        // Uids repeat between areas, so the stored area must fit the drawn track; identity with
        // the catalogue's table proves that it does.
        EXPECT_EQ(r->GetTable("track"), f.TrackOf(f.first, area, r->GetText("uid")));
        seen.insert(area + "/" + r->GetText("uid"));
    }
    // Beach/Track3 is absent because neither the Track2 win nor the Track1 time medal is held.
    EXPECT_EQ(seen, (std::set<std::string>{"Beach/Track1", "Beach/Track2", "Hat/Cloud1", "Closed/Locked1"}));
}

TEST(TrackCatalogue, SameSeedSameChoice) {
    Fixture f;
    f.Medal("medal_Beach_Track1_win");
    f.HatWin("Hat_Cloud1");
    std::vector<std::string> a, b;
    for (auto* out : {&a, &b}) {
        // Seeding again restarts the sequence. The save still holds the area left by the first
        // round, so equal lists also show that the previous area has no influence on the draw.
        f.c.random = TrackCatalogue::SeededRandom(42);
        for (int i = 0; i < 10; ++i) {
            auto r = TrackCatalogue::SelectTrack(f.c, "random");
            out->push_back(f.c.data->GetText("selectedArea") + "/" + r->GetText("uid"));
        }
    }
    EXPECT_EQ(a, b);
}

// A draw with nothing to draw from must come to an end and report it, rather than search on for an
// open track.
TEST(TrackCatalogue, NoOpenTrackAnywhereEndsWithAClearResult) {
    Fixture f;
    f.c.world = f.island;
    // Beach is not an area of the island, so finding it unchanged below shows that a failed draw
    // leaves the stored area alone.
    f.c.data->Set("selectedArea", "Beach");
    Vesk::testing::LogCapture log;
    EXPECT_FALSE(TrackCatalogue::SelectRandomArea(f.c));
    EXPECT_EQ(f.c.data->GetText("selectedArea"), "Beach");
    EXPECT_TRUE(log.Contains("Random area: none, the current world holds no unlocked track"));

    // The track selection runs into the same empty draw and ends like a selection without an area:
    // a record with no uid, not null.
    auto r = TrackCatalogue::SelectTrack(f.c, "random");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetText("uid", "missing"), "");
    EXPECT_TRUE(log.Contains("No area selected!?"));

    // A world without areas at all ends the same way.
    f.c.world = Table::Make();
    EXPECT_FALSE(TrackCatalogue::SelectRandomArea(f.c));
}

// Hat and Closed lack their requirements and Empty has no tracks, so Beach comes out whatever the
// seed.
TEST(TrackCatalogue, RandomAreaIsStoredAndLogged) {
    Fixture f;  // only Beach holds an open track
    Vesk::testing::LogCapture log;
    auto area = TrackCatalogue::SelectRandomArea(f.c);
    ASSERT_TRUE(area);
    EXPECT_EQ(*area, "Beach");
    EXPECT_EQ(f.c.data->GetText("selectedArea"), "Beach");
    EXPECT_TRUE(log.Contains("Random area: Beach"));
}

// Tracks whose folder is not made yet stay in the catalogue; the draws pass over them.
TEST(TrackCatalogue, RandomDrawsPassOverTracksNotBuilt) {
    // What can be drawn is what is both open and built. Tracks 1, 2, 4 and 5 are open here, so
    // with only Beach/Track3 built, which is locked, nothing remains.
    struct Case {
        std::string name;
        std::set<std::string> built;
        std::set<std::string> drawn;
    } cases[] = {
        {"every track built",
         {"Beach/Track1", "Beach/Track2", "Hat/Cloud1", "Closed/Locked1"},
         {"Beach/Track1", "Beach/Track2", "Hat/Cloud1", "Closed/Locked1"}},
        {"the first beach track not built",
         {"Beach/Track2", "Hat/Cloud1", "Closed/Locked1"},
         {"Beach/Track2", "Hat/Cloud1", "Closed/Locked1"}},
        {"only the hat track built", {"Hat/Cloud1"}, {"Hat/Cloud1"}},
        {"a locked track built does not count", {"Beach/Track3"}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        f.Medal("medal_Beach_Track1_win");
        f.HatWin("Hat_Cloud1");
        // The lambda refers to the current case; the fixture holding it is gone before the loop
        // moves on to the next one.
        f.c.isBuilt = [&k](const std::string& area, const std::string& uid) {
            return k.built.count(area + "/" + uid) > 0;
        };
        std::set<std::string> seen;
        Vesk::testing::LogCapture log;
        for (unsigned seed = 1; seed <= 200; ++seed) {
            f.c.random = TrackCatalogue::SeededRandom(seed);
            auto r = TrackCatalogue::SelectTrack(f.c, "random");
            ASSERT_TRUE(r);
            // A draw that found nothing leaves the uid empty, and is not to be counted together
            // with an area stored earlier.
            if (!r->GetText("uid").empty())
                seen.insert(f.c.data->GetText("selectedArea") + "/" + r->GetText("uid"));
        }
        EXPECT_EQ(seen, k.drawn);
        if (k.drawn.empty()) {
            EXPECT_TRUE(log.Contains("No area selected!?"));
        }
    }
}

// Being built matters to the draws and to GetNextUnlocked, not to a selection by name, so a caller
// that names a track has to ask IsBuilt itself.
TEST(TrackCatalogue, ANamedTrackIsSelectedBuiltOrNot) {
    Fixture f;
    f.c.isBuilt = [](const std::string&, const std::string&) { return false; };
    auto r = TrackCatalogue::SelectTrack(f.c, "Track1", std::string("Beach"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetText("uid"), "Track1");
    EXPECT_FALSE(TrackCatalogue::IsBuilt(f.c, "Beach", "Track1"));
    // Without a function every track counts as built. The fixture sets none, which is why the
    // earlier tests may draw any open track.
    f.c.isBuilt = nullptr;
    EXPECT_TRUE(TrackCatalogue::IsBuilt(f.c, "Beach", "Track1"));
}

TEST(TrackCatalogue, NextUnlockedPassesOverTracksNotBuilt) {
    struct Case {
        std::string name;
        std::set<std::string> built;
        int from, next;
    } cases[] = {
        {"the next one built", {"Beach/Track1", "Beach/Track2"}, 1, 2},
        {"the next one not built: the last built open one", {"Beach/Track1"}, 1, 1},
        {"the next one not built, a later one is", {"Beach/Track1", "Hat/Cloud1"}, 1, 4},
        {"nothing built", {}, 1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fixture f;
        f.Medal("medal_Beach_Track1_win");
        f.HatWin("Hat_Cloud1");
        f.c.isBuilt = [&k](const std::string& area, const std::string& uid) {
            return k.built.count(area + "/" + uid) > 0;
        };
        EXPECT_EQ(TrackCatalogue::GetNextUnlocked(f.c, k.from)->GetNumber("index"), k.next);
    }
}

TEST(TrackCatalogue, TrackDescriptionsOfTheShippedTracks) {
    // The search paths belong to the whole process. They are replaced by the default roots for
    // this test and restored at its end; the checks between are EXPECTs, which do not return
    // early, so a failing one still reaches the restoring line.
    const auto saved = Vesk::platform::GetSearchPaths();
    Vesk::platform::ClearSearchPaths();
    Vesk::platform::AddDefaultSearchRoots();
    EXPECT_TRUE(TrackCatalogue::HasTrackDescription("Beach", "Track1"));
    EXPECT_TRUE(TrackCatalogue::HasTrackDescription("Beach", "Track3"));
    EXPECT_TRUE(TrackCatalogue::HasTrackDescription("Fennokhouse", "Track1"));
    EXPECT_TRUE(TrackCatalogue::HasTrackDescription("ZappelsIslandHat", "Hat6"));
    EXPECT_FALSE(TrackCatalogue::HasTrackDescription("Beach", "Track5"));
    // Names are matched with their case: track1 is not Track1.
    EXPECT_FALSE(TrackCatalogue::HasTrackDescription("Fennokhouse", "track1"));
    EXPECT_FALSE(TrackCatalogue::HasTrackDescription("Beach", ""));
    EXPECT_FALSE(TrackCatalogue::HasTrackDescription("", "Track1"));
    Vesk::platform::SetSearchPaths(saved);
}

// A race asked for on a catalogue track whose folder is not made yet is refused with a clear
// message before anything of the race is built.
TEST(TrackCatalogue, ARaceOnATrackNotBuiltIsRefused) {
    // The refusal depends on which files can be found, so the lookup is limited to the default
    // roots here as well.
    const auto saved = Vesk::platform::GetSearchPaths();
    Vesk::platform::ClearSearchPaths();
    Vesk::platform::AddDefaultSearchRoots();
    for (const auto& [area, uid] : std::vector<std::pair<std::string, std::string>>{
             {"Beach", "Track5"}, {"Fennokhouse", "Track9"}, {"Nowhere", "Track1"}}) {
        SCOPED_TRACE(area + "/" + uid);
        // No manager or run store is given, as the missing track has to be noticed before either
        // is needed.
        Vesk::SingleRaceRequest request;
        request.areaUid = area;
        request.trackUid = uid;
        request.withInterface = false;
        try {
            Vesk::MakeSingleRace(request);
            // Reached only when nothing was thrown; without it, a race that got built would pass
            // unnoticed.
            ADD_FAILURE() << "the race was built";
        } catch (const Vesk::Error& e) {
            // The whole text is compared, so the message must name the track and the path that was
            // looked for, for an unknown area such as Nowhere just as for a known one.
            EXPECT_EQ(std::string(e.what()), "RACE: the track " + area + "/" + uid +
                                                 " is not built yet: no data/game/tracks/" + area + "/" +
                                                 uid + "/track.xml");
        }
    }
    Vesk::platform::SetSearchPaths(saved);
}
