#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/race/Player.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "game/tracks/TrackScripts.h"
#include "game/tracks/scripts/RecipeScript.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/FileUtils.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldBody.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

inline const std::vector<std::string> kAllLayers = {"DarkCloud", "Clouds", "Mountains", "Ocean",    "Waves3",
                                                    "Waves2",    "Waves1", "Gameplay",  "RainFront"};

// The race interface as the scripts see it: a node that shows the basket count.
class FakeInterface : public Node, public BoostDisplay {
public:
    std::vector<long long> baskets;
    void HideBoostButton(TaskTable&) override {}
    void ShowBoostButton(TaskTable&) override {}
    void AnimateBasket(TaskTable&, long long score) override { baskets.push_back(score); }
    void AnimateBoostIndicator(TaskTable&, bool) override {}
};

// A scripted track built from a fixture map under the area and track names of the script under
// test, with the game's globals a race has: identifiers, save data in a temporary folder, audio
// that records its calls and a physics world.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::AddDefaultSearchRoots();
        Units::Set(1920, 0.5625, 1);
        Globals& g = G();
        g.global = Table::Make();
        g.GUIDS = Table::Make();
        for (int i = 1; i <= 6; ++i)
            g.GUIDS->Set("tent_Track" + std::to_string(i),
                         Table::Make({{"guid", "tentPart" + std::to_string(i)}}));
        g.data = Table::Make();
        platform::SetWritablePath(dir_.Path().string());
        engine_ = std::make_unique<platform::AudioEngine>();
        g.audio = std::make_unique<Audio>(*engine_, g.data, nullptr);
        world_ = std::make_unique<platform::PhysicsWorld>(Physics::RaceWorldDef());
        Physics::ConnectWorld(world_.get());
        SetDelta(25);
    }
    void TearDown() override {
        Globals& g = G();
        tasks_.Clear();
        tracks_.clear();
        player_.reset();
        g.audio.reset();
        engine_.reset();
        g.data.reset();
        g.GUIDS.reset();
        g.global.reset();
        g.achievementManagerIsPlaceholder = true;
        Physics::ConnectWorld(nullptr);
        world_.reset();
        platform::SetWritablePath("");
        TrackScripts::SetCurrent("", nullptr);
        TrackScripts::SetRaceRandom(nullptr);
        Units::Set(1920, 0.5625, 1);
    }

    // A description with the given layers (the gameplay layer holds `map`) in a fresh folder.
    std::string Describe(const std::vector<std::string>& layers, const std::string& map = "gameplay.tmx") {
        namespace fs = std::filesystem;
        const fs::path folder = dir_.Path() / ("track" + std::to_string(++folders_));
        fs::create_directories(folder);
        fs::copy_file(SourcePath("tests/game/trackscripts/maps/" + map), folder / "gameplay.tmx");
        std::string text = "<track script=\"script\"><layers>";
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const std::string& name = layers[i];
            text += "<layer name=\"" + name + "\" x=\"0\" y=\"0\" z=\"" + std::to_string(10 * i) + "\">";
            if (name == "Gameplay") text += "<tiledmap tmx=\"gameplay.tmx\"/>";
            text += "</layer>";
        }
        const std::string poles =
            "<leftPole json=\"data/game/res/trackside-characters/poles.json\" atlas=\"poles.atlas\"/>"
            "<rightPole json=\"data/game/res/trackside-characters/poles.json\" atlas=\"poles.atlas\"/>";
        text += "</layers><start x=\"2\" y=\"1\">" + poles + "</start><finish x=\"300\" y=\"1\">" + poles +
                "</finish></track>";
        std::ofstream(folder / "track.xml") << text;
        return folder.string() + "/";
    }
    // Builds the track of `area`/`track` on a fixture description and places its bodies.
    std::shared_ptr<Track> Build(const std::string& area, const std::string& track,
                                 const std::vector<std::string>& layers = kAllLayers,
                                 const std::string& map = "gameplay.tmx") {
        TrackParams p;
        p.areaUid = area;
        p.trackUid = track;
        p.trackFolder = Describe(layers, map);
        auto built = Track::Create(p);
        Physics::PlaceBodies(*built);
        tracks_.push_back(built);
        return built;
    }
    static RecipeScript& Script(const Track& track) {
        auto* script = dynamic_cast<RecipeScript*>(track.GetScript().get());
        if (!script) throw std::runtime_error("not a recipe script");
        return *script;
    }
    // The local runner on the track's gameplay layer, in control.
    std::shared_ptr<Player> AddRunner(Track& track, double x = 5, double y = 1) {
        PlayerParams pp;
        pp.id = "Tester";
        pp.parent = NodePtr(track.GetLayer("Gameplay"));
        pp.x = x;
        pp.y = y;
        player_ = Player::Create(pp);
        // A runner of an earlier race here left its run-up behind under the same name.
        tasks_.Clear();
        player_->StartRunning(tasks_);
        return player_;
    }
    // The effects played so far (file names, in order), and how many of one file.
    std::vector<std::string> Played(bool looping = false) const {
        std::vector<std::string> files;
        for (const auto& call : engine_->Calls())
            if (call.op == "PlayEffect" && call.flag == looping) files.push_back(call.file);
        return files;
    }
    int PlayedCount(const std::string& file) const {
        int n = 0;
        for (const auto& f : Played()) n += f == file;
        return n;
    }
    // A body of the race's world with one circle of `category` (the runner's: 4, then its sensor).
    std::shared_ptr<platform::PhysicsWorldBody> MakeBody(std::uint32_t category, bool dynamic = true) {
        platform::PhysicsBodyDef def;
        def.dynamic = dynamic;
        auto body = world_->CreateBody(def);
        platform::PhysicsShapeDef shape;
        shape.radius = 10;
        shape.category = category;
        // Whatever the kind's own mask, these bodies hear everything that listens for them.
        shape.contactMask = 0xFFFFFFFFu;
        body->AddShape(shape);
        if (category == kCategoryCharacterBody) {
            shape.category = kCategoryCharacterSensor;
            shape.sensor = true;
            body->AddShape(shape);
        }
        return body;
    }
    // A contact between one shape of each body.
    static platform::PhysicsContact Contact(platform::PhysicsShape* a, platform::PhysicsShape* b,
                                            double normalY = 1) {
        platform::PhysicsContact c;
        c.shapeA = a;
        c.shapeB = b;
        c.normalY = normalY;
        return c;
    }
    void Frames(Track& track, int n) {
        for (int i = 0; i < n; ++i) {
            tasks_.ResumeAll();
            track.Update();
        }
    }

    TempDir dir_;
    int folders_ = 0;
    std::unique_ptr<platform::AudioEngine> engine_;
    std::unique_ptr<platform::PhysicsWorld> world_;
    std::vector<std::shared_ptr<Track>> tracks_;
    std::shared_ptr<Player> player_;
    TaskTable tasks_;
};

}  // namespace Vesk::testing
