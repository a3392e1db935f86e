/*
 * Builds tracks from small descriptions written to a temporary folder, and from the game's own
 * beach data, then checks the resulting nodes, camera, bots, scripts and podium. The fixture
 * writes a minimal map and two recordings; a test calls `Describe` to write the description and
 * then `Build` to create the track. Units, the view, the script registry and the frame delta are
 * shared by the whole process, so they are set before use and restored afterwards. Podium
 * sequences run as tasks that the tests step by hand, with `FakeCard` recording what the track
 * asks of each runner.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/view/View.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/race/RaceCamera.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/tracks/TrackScripts.h"
#include "game/ui/Label.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

namespace fs = std::filesystem;

// A map of nothing but the node runners stand in, drawn three times larger.
const char* kCharactersMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" renderorder="right-down" width="4" height="2" tilewidth="64" tileheight="64">
 <properties><property name="drawDistance" type="float" value="3"/></properties>
 <objectgroup id="1" name="scenery"/>
 <objectgroup id="2" name="characters"/>
</map>
)";

// The skeleton is named by its path from a search root, but the atlas by its bare file name, which
// the track is expected to hand on unchanged.
const char* kPoles =
    "<leftPole json=\"data/game/res/trackside-characters/poles.json\" atlas=\"poles.atlas\"/>"
    "<rightPole json=\"data/game/res/trackside-characters/poles.json\" atlas=\"poles.atlas\" scale=\"2\"/>";

// The stream is a temporary, so it is flushed and closed when the statement ends and the file can
// be read as soon as this returns.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

class TrackTest : public ::testing::Test {
protected:
    // The search roots come first because the poles and the beach tracks are found through them.
    // The global table is made afresh since a build writes the current script's name into it. Only
    // `bot_01` and `bot_02` get a file; the bot list test depends on `bot_03` being absent.
    void SetUp() override {
        platform::AddDefaultSearchRoots();
        // 0.5625 is 9 / 16, the shape for which positions are used as written. Tests for 4:3 pass
        // 0.75 instead, and 0.5625 / 0.75 gives their coefficient of 0.75.
        Units::Set(1920, 0.5625, 1);
        G().global = Table::Make();
        WriteFile(dir_.Path() / "chars.tmx", kCharactersMap);
        WriteFile(dir_.Path() / "bots" / "bot_01", "recorded");
        WriteFile(dir_.Path() / "bots" / "bot_02", "recorded");
    }
    // Undoes what would leak into the next test: the registered counting script, the current
    // script, the view and any changed units. A test that registers another module or sets the
    // frame delta has to clear that itself.
    void TearDown() override {
        TrackScripts::Forget("tracks.Test.Fixture.counting");
        TrackScripts::SetCurrent("", nullptr);
        G().view.reset();
        Units::Set(1920, 0.5625, 1);
    }

    // A fixture description with the parts a test replaces.
    void Describe(const std::string& layers, const std::string& extra = "",
                  const std::string& root = "<track>") {
        // Each call replaces the previous `track.xml`, so a test may describe and build several
        // times. The finish is given at x 100 while the start keeps its defaults, which fixes the
        // podium at 120 before any division.
        WriteFile(dir_.Path() / "track.xml", root + extra + "<layers>" + layers + "</layers><start>" +
                                                 kPoles + "</start><finish x=\"100\">" + kPoles +
                                                 "</finish></track>");
    }
    // The map inside supplies the "characters" node, without which a build is refused.
    std::string GameplayLayer(const std::string& attributes = "") {
        return "<layer name=\"Gameplay\" x=\"0\" y=\"3\" z=\"0\" " + attributes +
               "><tiledmap tmx=\"chars.tmx\"/></layer>";
    }
    // The two names decide the script module, "tracks.Test.Fixture." plus the description's script
    // name, while the folder decides which files are read. The beach script refusal test relies on
    // these being independent.
    std::shared_ptr<Track> Build() {
        TrackParams p;
        p.areaUid = "Test";
        p.trackUid = "Fixture";
        p.index = 7;
        p.trackFolder = dir_.Path().string() + "/";
        return Track::Create(p);
    }

    testing::TempDir dir_;
};

// Walks the whole subtree, because a single node with another mask is enough to fail. The node's
// id is printed to tell which one it was.
void ExpectAllMarked(const Node& node) {
    EXPECT_EQ(node.GetCameraMask(), Physics::kTrackCameraFlag) << node.GetId();
    for (const NodePtr& child : node.GetChildren()) ExpectAllMarked(*child);
}

TEST_F(TrackTest, BuildsFromItsDescription) {
    struct Case {
        double top;  // 16:9 and 4:3
        double a;
    };
    // Each `a` must equal 0.5625 / `top`, since the track works the coefficient out from Units and
    // the test only uses `a` for its expectations. Units therefore has to be set before the build.
    for (const Case& c : {Case{0.5625, 1.0}, Case{0.75, 0.75}}) {
        SCOPED_TRACE(c.a);
        Units::Set(1920, c.top, 1);
        Describe("<layer name=\"Back\" x=\"3\" y=\"-6\" z=\"-40\"><tiledmap tmx=\"chars.tmx\"/></layer>" +
                     GameplayLayer(),
                 "<camera x=\"22\" z=\"30\"/>");
        auto track = Build();
        EXPECT_EQ(track->GetId(), "Track");
        EXPECT_EQ(track->GetAreaUid(), "Test");
        EXPECT_EQ(track->GetTrackUid(), "Fixture");
        EXPECT_EQ(track->GetTrackIndex(), 7);

        auto layers = track->GetLayers();
        ASSERT_EQ(layers.size(), 2u);
        EXPECT_EQ(layers[0]->GetId(), "Back");
        EXPECT_EQ(layers[1]->GetId(), "Gameplay");
        EXPECT_NEAR(layers[0]->GetX(), 3 / c.a, 1e-9);
        EXPECT_NEAR(layers[0]->GetY(), -6 / c.a, 1e-9);
        // Depth stays -40 at both shapes, although x and y of the same layer are divided.
        EXPECT_NEAR(Units::ToNormalized(layers[0]->GetPixelZ()), -40, 1e-9);
        EXPECT_EQ(layers[0]->GetLocalZ(), -40);

        auto camera = track->GetRaceCamera();
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->GetId(), "TrackCamera");
        EXPECT_EQ(track->GetChildByName("TrackCamera"), camera);
        EXPECT_EQ(camera->GetCameraFlag(), Physics::kTrackCameraFlag);
        // The camera is shifted, not divided: at 0.75 it stands at 22 + 20 * (1.3333 - 1) = 28.67,
        // and at 1 the shift vanishes and leaves 22.
        EXPECT_NEAR(camera->GetX(), 22 + 20 * (1 / c.a - 1), 1e-9);
        EXPECT_NEAR(camera->GetZ(), 30, 1e-9);

        EXPECT_NEAR(track->GetStartLine().x, 17 / c.a, 1e-9);
        EXPECT_NEAR(track->GetStartLine().y, 20 / c.a, 1e-9);
        EXPECT_NEAR(track->GetFinishLine().x, 100 / c.a, 1e-9);
        EXPECT_EQ(track->GetStartLine().right.scale, 2);
        EXPECT_EQ(track->GetFinishLine().left.atlas, "poles.atlas");

        // The podium: anchored 20 past the finish as written; P two units on, place 1 the top step.
        EXPECT_NEAR(track->GetPodiumX(), 120 / c.a, 1e-9);
        ASSERT_EQ(track->GetPodiumPositions().size(), 4u);
        // At coefficient 1 the first place is 120 + 2 + 4.7 = 126.7 across and 20 + 3.4 = 23.4 up.
        // At 0.75 these become 168.93 and 31.2, so the offsets are divided along with the anchor.
        EXPECT_NEAR(track->GetPodiumPositions()[0].x, 120 / c.a + 2 / c.a + 4.7 / c.a, 1e-9);
        EXPECT_NEAR(track->GetPodiumPositions()[0].y, 20 / c.a + 3.4 / c.a, 1e-9);
        EXPECT_NEAR(track->GetPodiumPositions()[3].x, 120 / c.a + 2 / c.a + 10.1 / c.a, 1e-9);

        ExpectAllMarked(*track);
    }
}

TEST_F(TrackTest, PodiumIsHiddenUntilShown) {
    Describe(GameplayLayer() + "<layer name=\"Fireworks\" x=\"0\" y=\"0\" z=\"-20\"/>");
    auto track = Build();
    auto gameplay = track->GetLayer("Gameplay");
    ASSERT_TRUE(gameplay);
    // The scale comes from the map's `drawDistance` property of 3, and the podium parts below are
    // sized from it.
    EXPECT_EQ(track->GetCharactersScale(), 3);
    EXPECT_EQ(track->GetCharactersLocalZ(), 200);  // the map's second layer
    struct Part {
        const char* id;
        double scale;
        double localZ;
    };
    // Local depths are set around the characters' 200: the podium at 201 is one above, the poles
    // and table at 196 are four below. The two poles are drawn at 3 / 4.5, or two thirds, while
    // the other parts take the full scale.
    const Part parts[] = {
        {"pole1", 3 / 4.5, 196}, {"pole2", 3 / 4.5, 196}, {"podium", 3, 201}, {"table", 3, 196}};
    for (const Part& part : parts) {
        SCOPED_TRACE(part.id);
        NodePtr node = gameplay->GetChildByName(part.id);
        ASSERT_TRUE(node);
        EXPECT_FALSE(node->IsVisible());
        EXPECT_NEAR(node->GetScale(), part.scale, 1e-9);
        EXPECT_EQ(node->GetLocalZ(), part.localZ);
    }
    // The cast gives null if the child is missing or of another type, so the next assertion covers
    // both.
    auto fireworks = std::dynamic_pointer_cast<SkeletonAnimation>(
        track->GetLayer("Fireworks")->GetChildByName("fireworks"));
    ASSERT_TRUE(fireworks);
    EXPECT_FALSE(fireworks->IsVisible());

    track->ShowPodium();
    for (const Part& part : parts) EXPECT_TRUE(gameplay->GetChildByName(part.id)->IsVisible()) << part.id;
    EXPECT_TRUE(fireworks->IsVisible());
    // The loop is expected on animation track 1, not on track 0 where the poles and waves play
    // theirs.
    EXPECT_EQ(fireworks->GetCurrentAnimation(1), "animationLoop");
    EXPECT_TRUE(fireworks->IsLooping(1));
}

// The "Fireworks" layer is optional, unlike "Gameplay". `ShowPodium` must still reveal the rest
// when there is nothing to animate.
TEST_F(TrackTest, NoFireworksWithoutTheirLayer) {
    Describe(GameplayLayer());
    auto track = Build();
    track->ShowPodium();
    EXPECT_FALSE(track->GetLayer("Fireworks"));
    EXPECT_TRUE(track->IsPodiumShown());
    EXPECT_TRUE(track->GetLayer("Gameplay")->GetChildByName("podium")->IsVisible());
}

TEST_F(TrackTest, BotListKeepsFileOrderAndSkipsRecordingsStillToBeMade) {
    // `bot_03` is pending and has no file, so it is left out with a log entry. `bot_02` is also
    // marked pending but its file exists, so it stays: the mark alone does not drop an entry.
    Describe(GameplayLayer(),
             "<bots><bot file=\"bots/bot_01\" time=\"40000\" score=\"20\"/>"
             "<bot file=\"bots/bot_03\" pending=\"true\"/>"
             "<bot file=\"bots/bot_02\" time=\"50000\" pending=\"true\" difficulty=\"3\"/></bots>");
    testing::LogCapture log;
    auto track = Build();
    // Taken by reference on purpose. The erase below must change the track's own list, which a
    // copy would hide.
    auto& bots = track->GetBotRunFiles();
    ASSERT_EQ(bots.size(), 2u);
    EXPECT_EQ(bots[0].file, dir_.Path().string() + "/bots/bot_01");
    EXPECT_EQ(bots[0].time, 40000);
    EXPECT_EQ(bots[0].score, 20);
    EXPECT_EQ(bots[1].file, dir_.Path().string() + "/bots/bot_02");
    EXPECT_EQ(bots[1].difficulty, 3);
    EXPECT_TRUE(log.Contains("TRACK: recording not made yet: " + dir_.Path().string() + "/bots/bot_03"));
    // The list itself: the opponent selection takes entries out of it.
    bots.erase(bots.begin());
    EXPECT_EQ(track->GetBotRunFiles().size(), 1u);
}

TEST_F(TrackTest, InvalidTracksAreRefused) {
    struct Case {
        std::string layers;
        const char* message;
    };
    // The first three descriptions parse and fail while the layers are built; the last is refused
    // by the description itself. Both kinds must reach the caller as an `Error`.
    const Case cases[] = {
        {"<layer name=\"Gameplay\" x=\"0\" y=\"0\"/>",
         "Invalid track: the \"Gameplay\" layer has no \"characters\" node"},
        {"<layer name=\"Gameplay\" x=\"0\" y=\"0\"><tiledmap/></layer>",
         "No TMX file given for layer in track definition."},
        {"<layer name=\"Gameplay\" x=\"0\" y=\"0\"><tiledmap tmx=\"missing.tmx\"/></layer>", "missing.tmx"},
        {"<layer name=\"Back\" x=\"0\" y=\"0\"/>", "no layer named \"Gameplay\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        Describe(c.layers);
        try {
            Build();
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining rows still run.
            ADD_FAILURE() << "built";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(TrackTest, SkyColourAndSprite) {
    // Other tests run without a view, but the clear colour lives in it, so this one makes its own.
    View::Def def;
    def.frameWidth = 1280;
    def.frameHeight = 720;
    G().view = std::make_unique<View>(def);
    Units::Set(1920, 0.5625, 1);
    struct Case {
        const char* sky;
        platform::Color want;
    };
    const Case cases[] = {
        {"<sky red=\"10\" green=\"20\" blue=\"30\"/>", {10, 20, 30, 255}},
        {"<sky red=\"10\"/>", {128, 128, 128, 255}},  // incomplete: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sky);
        // Set again on each pass, otherwise the second row would start from the first row's 10,
        // 20, 30 and could not show that an incomplete sky leaves the colour alone.
        G().view->SetClearColor(128, 128, 128, 255);
        Describe("<layer name=\"Sky\" x=\"0\" y=\"0\" z=\"-300\"/>" + GameplayLayer(), c.sky);
        auto track = Build();
        const platform::Color clear = G().view->GetClearColor();
        EXPECT_EQ(clear.r, c.want.r);
        EXPECT_EQ(clear.g, c.want.g);
        EXPECT_EQ(clear.b, c.want.b);
        NodePtr sky = track->GetLayer("Sky")->GetChildByName("sky");
        ASSERT_TRUE(sky);
        EXPECT_EQ(sky->GetAnchor().x, 0.5);
        EXPECT_EQ(sky->GetCameraMask(), Physics::kTrackCameraFlag);
        const platform::Color tint = sky->GetColor();
        // 128 marks the incomplete row. There the sky sprite still exists but keeps its neutral
        // tint of 255, while a complete sky tints it with the same red as the clear colour.
        if (c.want.r != 128)
            EXPECT_EQ(tint.r, c.want.r);
        else
            EXPECT_EQ(tint.r, 255);
    }
}

TEST_F(TrackTest, UpdateMovesLayersAndStreamsChunks) {
    // "Far" ignores parallax on both axes, so it should travel with the camera. "Gameplay" holds
    // three copies of the map as chunks to be switched on and off.
    Describe("<layer name=\"Far\" x=\"2\" y=\"1\" z=\"-50\" ignore-parallax-x=\"\" ignore-parallax-y=\"\"/>" +
                 std::string(
                     "<layer name=\"Gameplay\" x=\"0\" y=\"0\" z=\"0\" optimize-chunks=\"true\">"
                     "<tiledmap tmx=\"chars.tmx\"/><tiledmap tmx=\"chars.tmx\"/><tiledmap tmx=\"chars.tmx\"/>"
                     "</layer>"),
             "<camera x=\"22\" y=\"5\" z=\"30\"/>");
    auto track = Build();
    auto gameplay = track->GetLayer("Gameplay");
    auto far = track->GetLayer("Far");
    ASSERT_EQ(gameplay->GetChunks().size(), 3u);
    struct Case {
        double cameraX;
        bool want[3];  // the window is x ± 20 at the gameplay plane (d = 30)
    };
    // At x 30 the window runs from 10 to 50 and touches chunks 1 and 2; at 70 it runs from 50 to
    // 90 and lies within chunk 2. The last row steps back from 120 to 90, so a chunk that was
    // switched off has to return.
    const Case cases[] = {
        {22, {true, false, false}},  {30, {true, true, false}}, {70, {false, true, false}},
        {120, {false, false, true}}, {90, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraX);
        track->GetRaceCamera()->SetX(c.cameraX);
        // The camera is moved first because the update reads its position. One update is enough
        // for the `visible` flags and the layer positions.
        track->Update();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(gameplay->GetChunks()[i].visible, c.want[i]) << "chunk " << i + 1;
        // The layer keeps its own offset on top of the camera: at camera x 22 it stands at 24, and
        // with the camera at y 5 it stands at 6.
        EXPECT_NEAR(far->GetX(), 2 + c.cameraX, 1e-9);
        EXPECT_NEAR(far->GetY(), 1 + 5, 1e-9);
    }
    // Enough updates switch every node of the chunks to what was asked.
    for (int i = 0; i < 20; ++i) track->Update();
    for (const auto& chunk : gameplay->GetChunks())
        for (const NodePtr& node : chunk.nodes) EXPECT_EQ(node->IsVisible(), chunk.visible);
}

// Counts its calls in static members, because the registry creates the instance through a factory
// and the test has no pointer to it. The counts last for the whole process, so a test that reads
// them resets them first.
class CountingScript : public TrackScript {
public:
    static inline int loads = 0;
    static inline int updates = 0;
    // Not owned and only compared by address, never dereferenced, so it may outlive the track it
    // names.
    static inline Track* lastTrack = nullptr;
    void Load(Track& track) override {
        ++loads;
        lastTrack = &track;
        // What a script adds in Load is drawn by the track camera too.
        NodeParams p;
        p.parent = track.GetLayer("Gameplay");
        p.id = "scriptDecoration";
        // The returned pointer is dropped; the parent layer keeps the node, and the test later
        // finds it there by name.
        Node::Create(p);
    }
    void Update(Track& track) override {
        ++updates;
        lastTrack = &track;
    }
};

// Two builds of one description share a single script object: its factory runs once, but `Load`
// runs for each track. Anything the script must do per track therefore belongs in `Load`.
TEST_F(TrackTest, ScriptModuleRunsItsTopLevelOnceAndLoadPerBuild) {
    const std::string name = "tracks.Test.Fixture.counting";
    CountingScript::loads = CountingScript::updates = 0;
    ASSERT_TRUE(TrackScripts::Register(name, [] { return std::make_unique<CountingScript>(); }));
    // A name that is already taken is refused, and the first registration stays in force.
    EXPECT_FALSE(TrackScripts::Register(name, [] { return std::make_unique<CountingScript>(); }));
    Describe(GameplayLayer(), "", "<track script=\"counting\">");
    auto first = Build();
    auto second = Build();
    EXPECT_EQ(TrackScripts::TopLevelRuns(name), 1);
    EXPECT_EQ(CountingScript::loads, 2);
    EXPECT_EQ(first->GetScript(), second->GetScript());
    EXPECT_EQ(TrackScripts::CurrentName(), name);
    // The name is also published in the global table, which must stay in step with the current
    // script.
    EXPECT_EQ(G().global->GetText("trackScript"), name);
    NodePtr decoration = second->GetLayer("Gameplay")->GetChildByName("scriptDecoration");
    ASSERT_TRUE(decoration);
    EXPECT_EQ(decoration->GetCameraMask(), Physics::kTrackCameraFlag);

    second->Update();
    second->Update();
    EXPECT_EQ(CountingScript::updates, 2);
    // The shared script is told which track it serves through the argument, so updating the second
    // track must not pass the first.
    EXPECT_EQ(CountingScript::lastTrack, second.get());

    // A track without a script clears the current one.
    Describe(GameplayLayer());
    auto plain = Build();
    EXPECT_FALSE(plain->GetScript());
    EXPECT_FALSE(TrackScripts::Current());
    EXPECT_TRUE(G().global->Get("trackScript").IsNil());
    // With no script the update must call nothing, so the count stays at 2.
    plain->Update();
    EXPECT_EQ(CountingScript::updates, 2);
}

TEST_F(TrackTest, UnknownScriptModuleStopsTheBuild) {
    // A module the game has, then a description naming one it does not: the build fails with the
    // module loader's message and the earlier script is no longer the current one.
    const std::string known = "tracks.Test.Fixture.known";
    // Cleared first so that registering succeeds even if an earlier run in the same process left
    // the name behind.
    TrackScripts::Forget(known);
    ASSERT_TRUE(TrackScripts::Register(known, [] { return std::make_unique<CountingScript>(); }));
    Describe(GameplayLayer(), "", "<track script=\"known\">");
    // The track is not kept, yet its script must remain current afterwards: being current does not
    // depend on the caller holding the track.
    Build();
    ASSERT_TRUE(TrackScripts::Current());
    const struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"missing", "module 'tracks.Test.Fixture.missing' not found"},
        {"../../evil", "module 'tracks.Test.Fixture.../../evil' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Describe(GameplayLayer(), "", std::string("<track script=\"") + c.script + "\">");
        try {
            Build();
            ADD_FAILURE() << "built";
        } catch (const Error& e) {
            // The script name is appended to the module name as written, dots and slashes
            // included, and looked up whole. It is not resolved as a path.
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_FALSE(TrackScripts::Current());
        // A failed lookup must not leave an entry behind, or a later build could take the name for
        // a known module.
        EXPECT_FALSE(TrackScripts::IsRegistered(std::string("tracks.Test.Fixture.") + c.script));
    }
    // `TearDown` only forgets the counting module, so this one is removed here.
    TrackScripts::Forget(known);
}

TEST_F(TrackTest, LinePolesStandInTheGameplayLayer) {
    Describe(GameplayLayer());
    auto track = Build();
    auto poles = track->MakeLinePoles(4);
    // Checked together before the loop dereferences them.
    ASSERT_TRUE(poles.startLeft && poles.startRight && poles.finishLeft && poles.finishRight);
    auto gameplay = track->GetLayer("Gameplay");
    struct Case {
        std::shared_ptr<SkeletonAnimation> pole;
        double x, y, localZ;
        const char* animation;
    };
    // The start poles stand at 17.6, which is 0.6 past the default start line at 17, while the
    // finish poles stand exactly on x 100. In depth the left poles lie below the characters' 200
    // and the right ones above it, so a runner passes between the two.
    const Case cases[] = {
        {poles.startLeft, 17.6, 20, 200 - 4, "startIdleLoop"},
        {poles.startRight, 17.6, 20, 201, "startIdleLoop"},
        {poles.finishLeft, 100, 20, 196, "finishIdleLoop"},
        {poles.finishRight, 100, 20, 201, "finishIdleLoop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pole->GetId());
        EXPECT_EQ(c.pole->GetParent(), gameplay);
        EXPECT_NEAR(c.pole->GetX(), c.x, 1e-9);
        EXPECT_NEAR(c.pole->GetY(), c.y, 1e-9);
        EXPECT_EQ(c.pole->GetLocalZ(), c.localZ);
        // All four take the characters' scale of 3, even the right poles whose description says 2.
        EXPECT_EQ(c.pole->GetScale(), 3);
        EXPECT_EQ(c.pole->GetCurrentAnimation(0), c.animation);
        EXPECT_EQ(c.pole->GetCameraMask(), Physics::kTrackCameraFlag);
    }
    // The blend time belongs to an ordered pair, from one animation to the next: 0.1 into the cut
    // and 0.2 out of it.
    EXPECT_EQ(poles.finishLeft->GetMix("finishIdleLoop", "finishCut"), 0.1);
    EXPECT_EQ(poles.finishRight->GetMix("finishCut", "finishCutIdleLoop"), 0.2);
}

// Guards the shipped beach data, not the building code alone, so editing those maps or
// descriptions can require new numbers here.
TEST_F(TrackTest, BeachTracksBuild) {
    struct Case {
        const char* track;
        double finishX;
        bool ball;
        double startY;  // the start line stands 0.2 above the height the recordings begin at
    };
    // Neither map carries a ball: the ball of the beach's second track is the race's own.
    for (const Case& c : {Case{"Track1", 251, false, 20.494}, Case{"Track2", 262, false, 20.576}}) {
        SCOPED_TRACE(c.track);
        TrackParams p;
        p.areaUid = "Beach";
        p.trackUid = c.track;
        // No folder is given, so it has to be derived from the two names. The bot paths checked
        // below show the result, such as `data/game/tracks/Beach/Track1/`.
        auto track = Track::Create(p);
        std::vector<std::string> names;
        for (const auto& layer : track->GetLayers()) names.push_back(layer->GetId());
        const std::vector<std::string> want = {"Sky",   "Clouds",    "Ocean", "Waves3",   "Waves2", "Waves1",
                                               "Hills", "Fireworks", "Palms", "Gameplay", "Front"};
        // The order is part of the check, since the layers must come back as the description lists
        // them.
        EXPECT_EQ(names, want);
        auto gameplay = track->GetLayer("Gameplay");
        EXPECT_EQ(gameplay->GetChunks().size(), 7u);
        EXPECT_EQ(track->GetCharactersScale(), 15);
        EXPECT_GT(gameplay->GetIngredientCount(), 40u);
        EXPECT_NEAR(track->GetStartLine().x, 18, 1e-9);
        EXPECT_NEAR(track->GetStartLine().y, c.startY, 1e-9);
        EXPECT_NEAR(track->GetFinishLine().x, c.finishX, 1e-9);
        EXPECT_NEAR(track->GetRaceCamera()->GetZ(), 30, 1e-9);
        // Six recordings, each a file of the track's folder.
        ASSERT_EQ(track->GetBotRunFiles().size(), 6u);
        for (const BotEntry& bot : track->GetBotRunFiles())
            EXPECT_EQ(bot.file.rfind(std::string("data/game/tracks/Beach/") + c.track + "/bots/bot_0", 0), 0u)
                << bot.file;
        bool hasBall = false;
        for (const NodePtr& node : gameplay->GetChildren()) hasBall = hasBall || node->GetId() == "ball";
        EXPECT_EQ(hasBall, c.ball);
        // A run of 40 to 60 s at about 5 units a second.
        const double length = track->GetFinishLine().x - track->GetStartLine().x;
        // Track1 gives (251 - 18) / 5 = 46.6 seconds and Track2 gives (262 - 18) / 5 = 48.8, both
        // inside the limits.
        EXPECT_GE(length / 5, 40);
        EXPECT_LE(length / 5, 60);
        EXPECT_EQ(TrackScripts::CurrentName(), std::string("tracks.Beach.") + c.track + ".script");
    }
}

TEST_F(TrackTest, BeachScriptsAddWavesAndFixTheClouds) {
    struct Case {
        const char* track;
        bool cloudFix;
        double a;
        double top;
    };
    // Track1 appears twice, the second time at 4:3. That row checks the divided wave positions and
    // also that a repeated build leaves the module's top level alone.
    const Case cases[] = {
        {"Track1", true, 1, 0.5625}, {"Track2", false, 1, 0.5625}, {"Track1", true, 0.75, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.track) + " a " + std::to_string(c.a));
        Units::Set(1920, c.top, 1);
        const std::string module = std::string("tracks.Beach.") + c.track + ".script";
        // Read before the build because another test in the same process may already have loaded
        // the module. The banner is expected only when this is 0.
        const int runsBefore = TrackScripts::TopLevelRuns(module);
        testing::LogCapture log;
        TrackParams p;
        p.areaUid = "Beach";
        p.trackUid = c.track;
        auto track = Track::Create(p);
        ASSERT_TRUE(track->GetScript());
        // The module's top level runs once per run: its banner comes with the first build only.
        EXPECT_EQ(TrackScripts::TopLevelRuns(module), 1);
        EXPECT_EQ(log.Contains("!:! TRACK SCRIPT"), runsBefore == 0);
        const int loading = log.Find("!:! LOADING TRACK");
        // The lines after it are expected at the next three indexes, so a valid starting index is
        // needed first.
        ASSERT_GE(loading, 0);
        EXPECT_EQ(log.Find("!:! SCALE 1: 1", loading), loading + 1);
        EXPECT_EQ(log.Find("!:! SCALE 2: 1", loading), loading + 2);
        EXPECT_EQ(log.Find("!:! SCALE 3: 1", loading), loading + 3);
        const double oceanZ = track->GetLayer("Ocean")->GetLocalZ();
        // Only Track1's script moves the clouds, to 5 above the ocean's depth. On Track2 they keep
        // the -250 from the description.
        EXPECT_EQ(track->GetLayer("Clouds")->GetLocalZ(), c.cloudFix ? oceanZ + 5 : -250);
        struct Row {
            const char* layer;
            double x1, x2, scale, timeScale;
        };
        // Positions are given at coefficient 1 and divided in the check, so 26.5 becomes 35.33 at
        // 0.75. The scales and time scales are compared undivided.
        const Row rows[] = {
            {"Waves1", 5, 26.5, 4.5, 1.5}, {"Waves2", 21, 89, 8, 1.05}, {"Waves3", 52, 158, 10, 0.55}};
        for (const Row& row : rows) {
            SCOPED_TRACE(row.layer);
            std::vector<std::shared_ptr<SkeletonAnimation>> waves;
            // A layer may hold other children, so only those with the id "Waves" are taken, in
            // child order. The expected x values rely on that order.
            for (const NodePtr& child : track->GetLayer(row.layer)->GetChildren())
                if (child->GetId() == "Waves")
                    waves.push_back(std::static_pointer_cast<SkeletonAnimation>(child));
            // Must stop the test on a mismatch, because both entries are indexed next.
            ASSERT_EQ(waves.size(), 2u);
            EXPECT_NEAR(waves[0]->GetX(), row.x1 / c.a, 1e-9);
            EXPECT_NEAR(waves[1]->GetX(), row.x2 / c.a, 1e-9);
            for (const auto& wave : waves) {
                EXPECT_EQ(wave->GetY(), 0);
                EXPECT_EQ(wave->GetScaleY(), row.scale);
                EXPECT_EQ(wave->GetScaleX(), -row.scale);  // mirrored
                EXPECT_EQ(wave->GetTimeScale(), row.timeScale);
                EXPECT_EQ(wave->GetCurrentAnimation(0), "animationLoop1");
                EXPECT_TRUE(wave->IsLooping(0));
                EXPECT_EQ(wave->GetAtlasFile(), "tracks/Beach/wave.atlas");
                EXPECT_EQ(wave->GetCameraMask(), Physics::kTrackCameraFlag);
            }
        }
    }
}

// Pairs the names of a real beach track with the fixture's folder, so the real script runs against
// a description that has none of its layers. Its error must pass out of `Track::Create` unchanged.
TEST_F(TrackTest, BeachScriptRefusesATrackWithoutItsWaveLayers) {
    WriteFile(dir_.Path() / "track.xml", std::string("<track script=\"script\"><layers>") + GameplayLayer() +
                                             "</layers><start>" + kPoles + "</start><finish>" + kPoles +
                                             "</finish></track>");
    TrackParams p;
    p.areaUid = "Beach";
    p.trackUid = "Track2";
    p.trackFolder = dir_.Path().string() + "/";
    try {
        Track::Create(p);
        ADD_FAILURE() << "built";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Beach track script: the track has no layer \"Waves1\"");
    }
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

// Stands in for a race card and records the requests made of it. The nodes have no parent, so what
// the sequence does to them can be read back directly.
class FakeCard : public PodiumCard {
public:
    FakeCard(std::string name, double time, double score, bool ball, bool disconnected)
        : name_(std::move(name)), time_(time), score_(score), ball_(ball), disconnected_(disconnected) {
        card_ = Node::Create();
        runner_ = Node::Create();
    }
    std::string GetName() const override { return name_; }
    double GetTime() const override { return time_; }
    double GetFinalScore() const override { return score_; }
    bool IsBallInGoal() const override { return ball_; }
    bool IsDisconnected() const override { return disconnected_; }
    NodePtr GetCardNode() const override { return card_; }
    NodePtr GetParticipantNode() const override { return runner_; }
    std::string GetParticipantName() const override { return name_; }
    // Only stores the target and duration and starts no task, so the runner never really moves
    // along x. The test checks what was asked for instead.
    void WalkTo(TaskTable&, double x, double ms) override {
        walkX_ = x;
        walkMs_ = ms;
    }
    void SetVictoryAnimation() override { ++victories_; }

    std::string name_;
    double time_, score_;
    bool ball_, disconnected_;
    NodePtr card_, runner_;
    // -1 means no walk was requested, which no expected position or duration can equal.
    double walkX_ = -1, walkMs_ = -1;
    int victories_ = 0;
};

// Steps the podium sequence by hand and measures its two stretches, until the camera arrives and
// from there to the end. The fast variant halves every time: 3000 and 2400 ms become 1500 and
// 1200.
TEST_F(TrackTest, PodiumSequenceTimings) {
    struct Case {
        bool fast;
        bool fireworks;
        double cameraMs;  // the camera reaches the podium
        double restMs;    // the sequence ends this long after
    };
    const Case cases[] = {{false, true, 3000, 2400}, {true, false, 1500, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fast ? "fast" : "normal");
        Describe(GameplayLayer() +
                 (c.fireworks ? "<layer name=\"Fireworks\" x=\"0\" y=\"0\" z=\"-20\"/>" : ""));
        auto track = Build();
        std::vector<std::shared_ptr<PodiumCard>> cards;
        auto winner = std::make_shared<FakeCard>("Wandrel", 45123, 30, true, false);
        // Marked as disconnected, yet it is still expected to walk to its place and play the
        // victory animation like the winner.
        auto second = std::make_shared<FakeCard>("Gorsel", 50000, 20, false, true);
        cards = {winner, second};
        TaskTable tasks;
        EXPECT_EQ(track->MoveToPodiumInterface(cards, tasks, c.fast), "MoveToPodiumInterface");
        EXPECT_EQ(tasks.Has("fireworks-sounds"), c.fireworks);
        const double k = c.fast ? 2 : 1;
        const double step = 50;
        // Each resume now counts as 50 ms. The value is global and `TearDown` does not reset it,
        // so the test sets it back to 0 at its end.
        SetDelta(step);
        // The sequence's first frame starts the camera and walks the runners to their places.
        tasks.ResumeAll();
        EXPECT_NEAR(winner->walkX_, track->GetPodiumPositions()[0].x, 1e-9);
        EXPECT_NEAR(second->walkX_, track->GetPodiumPositions()[1].x, 1e-9);
        EXPECT_EQ(winner->walkMs_, 2800 / k);
        ASSERT_TRUE(tasks.Has("Move-cameraX-for-podium"));
        double elapsed = 0, cameraDone = -1;
        // The limit of 400 frames is 20 seconds, far beyond the 5.4 the slow case needs, so a
        // sequence that never ends fails the check below and does not hang.
        for (int frame = 0; frame < 400 && tasks.Has("MoveToPodiumInterface"); ++frame) {
            tasks.ResumeAll();
            elapsed += step;
            // Keeps only the first frame on which the camera task is gone. If that never happens
            // it stays at -1 and the lower bound below fails.
            if (cameraDone < 0 && !tasks.Has("Move-cameraX-for-podium")) cameraDone = elapsed;
        }
        EXPECT_FALSE(tasks.Has("MoveToPodiumInterface"));
        EXPECT_GE(cameraDone, c.cameraMs);
        // The two spare frames, 100 ms, allow for the first resume, which is not counted in
        // `elapsed`, and for a task ending on a frame boundary.
        EXPECT_LE(cameraDone, c.cameraMs + 2 * step);
        EXPECT_GE(elapsed - cameraDone, c.restMs);
        EXPECT_LE(elapsed - cameraDone, c.restMs + 2 * step);
        EXPECT_NEAR(track->GetRaceCamera()->GetX(), track->GetPodiumX() + 10, 1e-9);
        EXPECT_FALSE(winner->card_->IsVisible());
        EXPECT_EQ(winner->victories_, 1);
        EXPECT_EQ(second->victories_, 1);
        EXPECT_NEAR(winner->runner_->GetY(), track->GetPodiumPositions()[0].y, 1e-9);
        EXPECT_NEAR(second->runner_->GetY(), track->GetPodiumPositions()[1].y, 1e-9);
        // The card has been moved to twice the screen's top, 1.125 here, besides being hidden.
        EXPECT_NEAR(winner->card_->GetY(), 2 * Units::GetTop(), 1e-9);
        // The fireworks keep banging until the race's table goes.
        EXPECT_EQ(tasks.Has("fireworks-sounds"), c.fireworks);
    }
    SetDelta(0);
}

TEST_F(TrackTest, PodiumLabels) {
    Describe(GameplayLayer());
    auto track = Build();
    auto winner = std::make_shared<FakeCard>("Wandrel", 45123, 30, true, false);
    auto plain = std::make_shared<FakeCard>("Magrel", 61000, 12, false, false);
    auto gone = std::make_shared<FakeCard>("Gorsel", 0, 0, true, true);
    // The place in the list becomes the prefix of each label's id, so the second card fills
    // "2name" and "2time".
    track->SetLabelsForPodium({winner, plain, gone});
    NodePtr podium = track->GetLayer("Gameplay")->GetChildByName("podium");
    struct Case {
        const char* id;
        bool present;
        const char* text;
    };
    // Times are minutes, seconds and hundredths, cut off and not rounded: 45123 ms gives 0:45:12
    // and 61000 gives 1:01:00. The third card says its ball is in the goal, but a disconnected
    // runner gets no ball, time or score. With three cards there is no fourth name.
    const Case cases[] = {
        {"1name", true, "Wandrel"}, {"1time", true, "0:45:12"}, {"1score", true, "30"},
        {"1-ball", true, nullptr},  {"2name", true, "Magrel"},  {"2time", true, "1:01:00"},
        {"2-ball", false, nullptr}, {"3name", true, "Gorsel"},  {"3disconnected", true, "xsqlrd"},
        {"3time", false, nullptr},  {"3score", false, nullptr}, {"3-ball", false, nullptr},
        {"4name", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        NodePtr node = podium->GetChildByName(c.id);
        // Stops the test before the label is read. Rows with a text all expect a node, so the cast
        // below never sees null.
        ASSERT_EQ(node != nullptr, c.present);
        if (c.text) {
            EXPECT_EQ(std::static_pointer_cast<Label>(node)->GetString(), c.text);
        }
    }
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

// No `track.xml` is written here, so a build that went back to the file would fail. The map is
// still loaded from the folder, which is why the description and the parameters get the same one.
TEST_F(TrackTest, BuildsFromADescriptionAlreadyRead) {
    const std::string folder = dir_.Path().string() + "/";
    std::string error;
    auto description = TrackDescription::Parse(
        std::string(
            "<track><layers><layer name=\"Gameplay\" x=\"0\" y=\"0\"><tiledmap tmx=\"chars.tmx\"/></layer>"
            "</layers><start x=\"30\">") +
            kPoles + "</start><finish>" + kPoles + "</finish></track>",
        folder, 1, &error);
    ASSERT_TRUE(description) << error;
    TrackParams p;
    p.areaUid = "Test";
    p.trackUid = "Fixture";
    p.trackFolder = folder;
    auto track = Track::Create(p, *description);
    EXPECT_EQ(track->GetLayers().size(), 1u);
    EXPECT_EQ(track->GetStartLine().x, 30);
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

// The tasks belong to the caller's table and can run on after the caller lets go of the track. The
// sequence must then finish normally and not touch a destroyed track.
TEST_F(TrackTest, PodiumSequenceOutlivesItsTrack) {
    Describe(GameplayLayer());
    auto track = Build();
    auto winner = std::make_shared<FakeCard>("Wandrel", 45123, 30, false, false);
    TaskTable tasks;
    const std::string name = track->MoveToPodiumInterface({winner}, tasks, true);
    SetDelta(50);
    // Five frames are 250 ms, well inside the fast sequence of about 2700 ms, so the track is
    // released while the camera is still moving.
    for (int i = 0; i < 5; ++i) tasks.ResumeAll();
    track.reset();  // the race goes away mid-sequence
    int frames = 0;
    // Bounded at 200 frames, or 10 seconds, so a stuck sequence fails instead of looping for ever.
    while (tasks.Has(name) && frames < 200) {
        tasks.ResumeAll();
        ++frames;
    }
    EXPECT_FALSE(tasks.Has(name));
    // The runner must still celebrate exactly once: neither skipped because the track was released
    // nor repeated.
    EXPECT_EQ(winner->victories_, 1);
    SetDelta(0);
}

}  // namespace
}  // namespace Vesk
