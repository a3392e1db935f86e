/*
 * Builds tracks and checks the scenery their scripts add: wave rows, ford pieces, cloud depth, log
 * lines and the visibility of the waves during a race. Tables give the expected values per track,
 * mostly in units that are divided by the aspect coefficient, so the screen shape is set before
 * each build. The later tests cover the other side: a track that lacks a layer, node or identifier
 * its script needs is refused with a message naming it, before any scenery is added. The list of
 * needs that the last test reads has the same order in which missing things are reported.
 */
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "engine/core/Error.h"
#include "game/tracks/scripts/BeachTrack4Script.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk::testing {
namespace {

// Looks at direct children only and keeps their order, which the callers rely on when they match
// results to table rows by index. The parent must not be null.
std::vector<std::shared_ptr<SkeletonAnimation>> Skeletons(const NodePtr& parent, const std::string& id) {
    std::vector<std::shared_ptr<SkeletonAnimation>> found;
    for (const NodePtr& child : parent->GetChildren())
        if (child->GetId() == id)
            if (auto s = std::dynamic_pointer_cast<SkeletonAnimation>(child)) found.push_back(s);
    return found;
}

class SceneryTest : public ScriptTest {};

TEST_F(SceneryTest, WaveRowsStandAtTheirPlacesMirroredOnEveryScreenShape) {
    // An empty x list means that the script adds no waves to that layer; the other values of such
    // a row are never read.
    struct Row {
        const char* area;
        const char* track;
        const char* layer;
        std::vector<double> x;  // times a
        double scale, timeScale;
        const char* animation;
    };
    const Row rows[] = {
        {"ZappelsIsland", "Hidden", "Waves2", {21, 89}, 8, 1.05, "animationLoop1"},
        {"ZappelsIsland", "Hidden", "Waves3", {52, 158}, 10, 0.55, "animationLoop1"},
        {"ZappelsIsland", "Track5", "Waves2", {21, 89}, 8, 3.5, "animationLoop1"},
        {"ZappelsIsland", "Track5", "Waves3", {}, 0, 0, ""},
        {"ZappelsIsland", "Track1", "Waves2", {}, 0, 0, ""},
        {"ZappelsIslandHat", "Hat1", "Waves2", {21, 89}, 8, 1.05, "animationLoop1"},
        {"ZappelsIslandHat", "Hat1", "Waves3", {52, 158}, 10, 0.55, "animationLoop1"},
        {"ZappelsIslandHat", "Hat4", "Waves2", {21, 89}, 8, 1.05, "animationLoop1"},
        {"ZappelsIslandHat", "Hat4", "Waves3", {52, 158}, 10, 0.55, "animationLoop1"},
        {"Hat", "River", "Waves2", {12, 38.5, 65}, 5, 1.5, "animationLoop3"},
        {"Hat", "River", "Waves3", {}, 0, 0, ""},
        {"Beach", "Track4", "Waves1", {5, 26.5}, 4.5, 1.5, "animationLoop1"},
        {"Beach", "Track4", "Waves3", {52, 158}, 10, 0.55, "animationLoop1"},
    };
    for (double top : {0.5625, 0.75}) {
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.area) + "/" + row.track + " " + row.layer + " a " +
                         std::to_string(a));
            // Every row gets its own build, even where two rows name the same track, so the rows
            // do not depend on each other.
            auto track = Build(row.area, row.track);
            auto waves = Skeletons(track->GetLayer(row.layer), "Waves");
            // Catches both missing and surplus waves, and keeps the index into row.x in range.
            ASSERT_EQ(waves.size(), row.x.size());
            for (std::size_t k = 0; k < waves.size(); ++k) {
                // Only the position follows the screen shape: x 21 stands at 28 when a is 0.75,
                // while scale and time scale stay as listed.
                EXPECT_NEAR(waves[k]->GetX(), row.x[k] / a, 1e-9);
                EXPECT_EQ(waves[k]->GetY(), 0);
                // The negative x scale is the mirroring; its size equals the y scale, so the wave
                // is not stretched.
                EXPECT_EQ(waves[k]->GetScaleX(), -row.scale);
                EXPECT_EQ(waves[k]->GetScaleY(), row.scale);
                EXPECT_EQ(waves[k]->GetTimeScale(), row.timeScale);
                EXPECT_EQ(waves[k]->GetCurrentAnimation(0), row.animation);
                EXPECT_TRUE(waves[k]->IsLooping(0));
                EXPECT_EQ(waves[k]->GetJsonFile(), "data/game/res/wave.json");
                EXPECT_EQ(waves[k]->GetAtlasFile(), "tracks/Beach/wave.atlas");
            }
        }
    }
}

TEST_F(SceneryTest, FordHalvesStandOnTheirOceanNodes) {
    // Only x and y are divided by a; the scale is compared as it stands.
    struct Piece {
        const char* parent;
        const char* id;
        double x, y, scale;  // times a
    };
    struct Case {
        const char* area;
        const char* track;
        std::vector<Piece> pieces;  // in the order of creation on each parent
    };
    const Case cases[] = {
        {"ZappelsIsland",
         "Hidden",
         {{"ocean1-front", "Ocean-front", 1.46, 1.15, 1},
          {"ocean1-back", "Ocean-back", 1.46, 1.18, 1},
          {"ocean2-front", "Ocean-front", 1.63, 1.08, 1},
          {"ocean2-back", "Ocean-back", 1.65, 1.1, 1}}},
        {"ZappelsIslandHat",
         "Hat4",
         {{"ocean1-front", "Ocean-front", 0.93, 1.13, 1},
          {"ocean1-front", "Ocean-front", 2.13, 1.13, 1},
          {"ocean1-back", "Ocean-back", 0.95, 1.16, 1},
          {"ocean1-back", "Ocean-back", 2.15, 1.16, 1},
          {"ocean2-front", "Ocean-front", 1.63, 1.08, 1},
          {"ocean2-back", "Ocean-back", 1.65, 1.1, 1},
          {"ocean3-front", "Ocean-front", 0.41, 0.96, 1},
          {"ocean3-back", "Ocean-back", 0.41, 1, 0.98}}},
    };
    for (double top : {0.5625, 0.75}) {
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.track) + " a " + std::to_string(a));
            auto track = Build(c.area, c.track);
            auto gameplay = track->GetLayer("Gameplay");
            // Counts the pieces checked so far on each parent, which gives the index of the next
            // one. On Hat4 the piece at 0.93 on ocean1-front gets index 0 and the one at 2.13
            // index 1. This works because each parent in the tables holds pieces of a single id.
            std::map<std::string, std::size_t> seen;
            std::size_t total = 0;
            for (const Piece& piece : c.pieces) {
                auto pieces = Skeletons(gameplay->GetChildByName(piece.parent), piece.id);
                const std::size_t k = seen[piece.parent]++;
                // A piece that was not made ends the test here, before the index below goes out of
                // range.
                ASSERT_LT(k, pieces.size()) << piece.parent;
                const auto& ford = pieces[k];
                EXPECT_NEAR(ford->GetX(), piece.x / a, 1e-9);
                EXPECT_NEAR(ford->GetY(), piece.y / a, 1e-9);
                EXPECT_EQ(ford->GetScale(), piece.scale);
                EXPECT_EQ(ford->GetAnchor().x, 0);
                EXPECT_EQ(ford->GetTimeScale(), 1);
                EXPECT_EQ(ford->GetCurrentAnimation(0), "animationLoop");
                EXPECT_EQ(ford->GetAtlasFile(), "effects.atlas");
                EXPECT_EQ(ford->GetJsonFile(),
                          std::string("data/game/res/trackside-characters/ford-") +
                              (std::string(piece.id) == "Ocean-front" ? "front" : "back") + ".json");
                ++total;
            }
            // Counts front and back pieces on every parent in the table, so a front piece placed
            // on a back node shows up as well. The sums must match: 4 for Hidden and 8 for Hat4.
            std::size_t made = 0;
            for (const auto& [parent, count] : seen)
                made += Skeletons(gameplay->GetChildByName(parent), "Ocean-front").size() +
                        Skeletons(gameplay->GetChildByName(parent), "Ocean-back").size();
            EXPECT_EQ(made, total) << "no ford piece beyond the table";
        }
    }
}

TEST_F(SceneryTest, CloudsGoInFrontOfTheirReferenceOnlyWhenBothExist) {
    struct Case {
        const char* area;
        const char* track;
        std::vector<std::string> layers;
        double cloudsZ;  // the description puts layer i at z 10 i
    };
    const std::vector<std::string> noMountains = {"Clouds", "Gameplay"};
    // The description only hands out multiples of 10, so a depth of 25 must come from the script.
    // The last row keeps 0, since Clouds is then the first layer and Mountains is missing.
    const Case cases[] = {
        {"Hat", "Cloud1", kAllLayers, 25},
        {"Hat", "River", kAllLayers, 25},
        {"ZappelsIsland", "Track1", kAllLayers, 25},
        {"ZappelsIsland", "Hidden", kAllLayers, 10},  // no fix on this track
        {"Hat", "Cloud1", noMountains, 0},            // nothing to be in front of
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.track) + " with " + std::to_string(c.layers.size()) + " layers");
        auto track = Build(c.area, c.track, c.layers);
        EXPECT_EQ(track->GetLayer("Clouds")->GetLocalZ(), c.cloudsZ);
    }
    // Without clouds the track builds as described.
    auto plain = Build("Hat", "Cloud1", {"Mountains", "Gameplay"});
    // Mountains is the first layer here, so 0 is the depth from the description, untouched by the
    // script.
    EXPECT_EQ(plain->GetLayer("Mountains")->GetLocalZ(), 0);
}

// A script module runs its top level once and is then reused, so its banner belongs to the first
// race only, while the lines of its load step come back with every race.
TEST_F(SceneryTest, TopLevelLogsOncePerRunAndLoadLogsEveryRace) {
    struct Case {
        const char* area;
        const char* track;
        const char* banner;  // "" none
        std::vector<std::string> loadLines;
    };
    const Case cases[] = {
        {"ZappelsIsland", "Hidden", "!:! Zappel TRACK SCRIPT", {"local z: Vesk.Node", "!:! SCALE 2: 1"}},
        {"Hat", "River", "!:! TRACK SCRIPT", {}},
        {"Hat", "Cloud1", "", {}},
        {"ZappelsIsland", "Track1", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        const std::string module = TrackScripts::ModuleName(c.area, c.track, "script");
        // Another test may have loaded the module already, and then the first race here would show
        // no banner.
        TrackScripts::Unload(module);
        for (int race = 1; race <= 2; ++race) {
            SCOPED_TRACE(race);
            // A new capture for each race, so that lines from the first cannot satisfy or spoil
            // the checks of the second.
            LogCapture log;
            auto track = Build(c.area, c.track);
            EXPECT_EQ(TrackScripts::TopLevelRuns(module), 1);
            if (*c.banner) {
                EXPECT_EQ(log.Contains(c.banner), race == 1);
            }
            int at = -1;
            for (const std::string& line : c.loadLines) {
                // Each search starts behind the last match, so the lines must appear in the listed
                // order. Starting from -1 lets the first one match at index 0.
                const int next = log.Find(line, at + 1);
                EXPECT_GT(next, at) << line;
                at = next;
            }
            // The first race may show its own banner but not that of another track; the second
            // race may show none of them.
            for (const char* never : {"!:! TRACK SCRIPT", "!:! Zappel TRACK SCRIPT", "!:! LOADING TRACK"})
                if (race == 2 || std::string(never) != c.banner) {
                    EXPECT_FALSE(log.Contains(never)) << never;
                }
        }
    }
}

TEST_F(SceneryTest, SecondRaceBuildsItsSceneryAnew) {
    auto first = Build("ZappelsIsland", "Hidden");
    auto second = Build("ZappelsIsland", "Hidden");
    // Both races share one script object, so scenery kept in it could end up on the wrong track.
    EXPECT_EQ(first->GetScript(), second->GetScript());
    for (const auto& track : {first, second}) {
        // Checked on both tracks after both builds: if the second race had added to the first
        // one's layer, or taken its nodes away, one of the counts would be off.
        EXPECT_EQ(Skeletons(track->GetLayer("Waves2"), "Waves").size(), 2u);
        EXPECT_EQ(Skeletons(track->GetLayer("Gameplay")->GetChildByName("ocean2-back"), "Ocean-back").size(),
                  1u);
    }
}

TEST_F(SceneryTest, BeachFourthTrackHidesItsWavesPastTheTurn) {
    for (double top : {0.5625, 0.75}) {
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        SCOPED_TRACE(a);
        auto track = Build("Beach", "Track4");
        auto shown = [&] {
            int n = 0;
            // Adds up the visibility flags: 3 means that all wave layers are shown, 0 that all are
            // hidden.
            for (const char* name : {"Waves1", "Waves2", "Waves3"}) n += track->GetLayer(name)->IsVisible();
            return n;
        };
        // No runner (a track only shown): the waves stay.
        track->Update();
        EXPECT_EQ(shown(), 3);
        auto runner = AddRunner(*track);
        struct Step {
            double xTimesA;
            int shown;
        };
        // The limit is 210 / a, which is 280 at a = 0.75, and it still belongs to the visible
        // side. The last step goes back to 209 and expects the waves again, so hiding them is not
        // final.
        for (const Step& step : {Step{100, 3}, Step{210, 3}, Step{210.01, 0}, Step{400, 0}, Step{209, 3}}) {
            runner->SetX(step.xTimesA / a);
            track->Update();
            EXPECT_EQ(shown(), step.shown) << "at " << step.xTimesA;
        }
    }
}

// Each case takes away something the script needs and expects the exact message, with the module
// name and the missing thing.
TEST_F(SceneryTest, ATrackWithoutWhatItsScriptNamesIsRefusedWithItsName) {
    struct Case {
        const char* area;
        const char* track;
        std::vector<std::string> layers;
        const char* map;
        const char* message;
    };
    const std::vector<std::string> onlyGameplay = {"Gameplay"};
    const std::vector<std::string> noRain = {"DarkCloud", "Waves2", "Gameplay"};
    const std::vector<std::string> noCloud = {"RainFront", "Waves2", "Gameplay"};
    // Only the first missing thing is named: with nothing but Gameplay, Hidden lacks both Waves2
    // and Waves3, but the message speaks of Waves2 alone. Layers are reported before nodes.
    const Case cases[] = {
        {"ZappelsIsland", "Hidden", onlyGameplay, "gameplay.tmx",
         "Track script tracks.ZappelsIsland.Hidden.script: the track has no layer \"Waves2\""},
        {"ZappelsIsland", "Hidden", kAllLayers, "bare.tmx",
         "Track script tracks.ZappelsIsland.Hidden.script: the layer \"Gameplay\" has no node "
         "\"ocean1-front\""},
        {"ZappelsIsland", "Track2", kAllLayers, "bare.tmx",
         "Track script tracks.ZappelsIsland.Track2.script: the layer \"Gameplay\" has no node \"tent\""},
        {"ZappelsIsland", "Track5", noRain, "gameplay.tmx",
         "Track script tracks.ZappelsIsland.Track5.script: the track has no layer \"RainFront\""},
        {"ZappelsIsland", "Track4", noCloud, "gameplay.tmx",
         "Track script tracks.ZappelsIsland.Track4.script: the track has no layer \"DarkCloud\""},
        {"ZappelsIslandHat", "Hat3", onlyGameplay, "gameplay.tmx",
         "Track script tracks.ZappelsIslandHat.Hat3.script: the track has no layer \"RainFront\""},
        {"ZappelsIslandHat", "Hat1", kAllLayers, "bare.tmx",
         "Track script tracks.ZappelsIslandHat.Hat1.script: the layer \"Gameplay\" has no node \"ship\""},
        {"ZappelsIslandHat",
         "Hat4",
         {"Waves2", "Waves3", "Gameplay"},
         "bare.tmx",
         "Track script tracks.ZappelsIslandHat.Hat4.script: the layer \"Gameplay\" has no node "
         "\"ocean1-front\""},
        {"ZappelsIsland",
         "Track6",
         {"RainFront", "DarkCloud", "Gameplay"},
         "bare.tmx",
         "Track script tracks.ZappelsIsland.Track6.script: the layer \"Gameplay\" has no node \"tent\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A plain throw check could not compare the text. An exception of another type is not
        // caught here and fails the test.
        try {
            Build(c.area, c.track, c.layers, c.map);
            ADD_FAILURE() << "built";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // An identifier table without the track's part is broken data too.
    G().GUIDS->Remove("tent_Track3");
    try {
        // Uses the default layers and map, so the removed identifier is the only thing missing.
        Build("ZappelsIsland", "Track3");
        ADD_FAILURE() << "built";
    } catch (const Error& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "Track script tracks.ZappelsIsland.Track3.script: the identifier table has no \"tent_Track3\"");
    }
}

TEST_F(SceneryTest, RefusedTrackGetsNoneOfItsScenery) {
    // The tent node is there but the rain layer is not: nothing is added before the refusal.
    TrackParams p;
    p.areaUid = "ZappelsIsland";
    p.trackUid = "Track4";
    p.trackFolder = Describe({"DarkCloud", "Gameplay"});
    EXPECT_THROW(Track::Create(p), Error);
    // The refused track is never returned, so the test looks at what a script would leave outside
    // it: played sounds and entries in the shared data table.
    EXPECT_TRUE(Played(true).empty());
    EXPECT_TRUE(G().data->Empty());
}

TEST_F(SceneryTest, NeedsNameEveryLookUpOfAModule) {
    auto needs = TrackScripts::Needs("tracks.ZappelsIslandHat.Hat4.script");
    ASSERT_TRUE(needs);
    // Order counts in these comparisons. ocean1-front leads the node list, and it is also the node
    // named when Hat4 is refused on the bare map.
    EXPECT_EQ(needs->layers, (std::vector<std::string>{"Gameplay", "Waves2", "Waves3"}));
    EXPECT_EQ(needs->gameplayNodes, (std::vector<std::string>{"ocean1-front", "ocean1-back", "ocean2-front",
                                                              "ocean2-back", "ocean3-front", "ocean3-back"}));
    auto track6 = TrackScripts::Needs("tracks.ZappelsIsland.Track6.script");
    ASSERT_TRUE(track6);
    EXPECT_EQ(track6->layers, (std::vector<std::string>{"Gameplay", "RainFront", "DarkCloud"}));
    EXPECT_EQ(track6->gameplayNodes, (std::vector<std::string>{"tent", "plant"}));
    // The identifier carries the track's name, so each track with a tent needs its own entry in
    // the table.
    EXPECT_EQ(track6->identifiers, (std::vector<std::string>{"tent_Track6"}));
    auto beach = TrackScripts::Needs("tracks.Beach.Track4.script");
    ASSERT_TRUE(beach);
    EXPECT_EQ(beach->layers, (std::vector<std::string>{"Gameplay", "Waves1", "Waves2", "Waves3"}));
    // A module that is not built in gives an empty result, not a list without entries, so callers
    // must test it before use.
    EXPECT_FALSE(TrackScripts::Needs("tracks.Fennokhouse.Track1.script"));
    // Every scripted track of the catalogue is built in.
    for (const char* module : {"tracks.Beach.Track4.script", "tracks.Hat.Cloud1.script",
                               "tracks.Hat.River.script", "tracks.ZappelsIsland.Hidden.script",
                               "tracks.ZappelsIsland.Track1.script", "tracks.ZappelsIsland.Track2.script",
                               "tracks.ZappelsIsland.Track3.script", "tracks.ZappelsIsland.Track4.script",
                               "tracks.ZappelsIsland.Track5.script", "tracks.ZappelsIsland.Track6.script",
                               "tracks.ZappelsIslandHat.Hat1.script", "tracks.ZappelsIslandHat.Hat2.script",
                               "tracks.ZappelsIslandHat.Hat3.script", "tracks.ZappelsIslandHat.Hat4.script",
                               "tracks.ZappelsIslandHat.Hat5.script", "tracks.ZappelsIslandHat.Hat6.script"})
        EXPECT_TRUE(TrackScripts::IsRegistered(module)) << module;
}

}  // namespace
}  // namespace Vesk::testing
