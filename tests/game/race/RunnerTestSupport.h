#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "engine/meta/Units.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/race/Player.h"
#include "game/ui/SceneServices.h"
#include "platform/physics/PhysicsWorld.h"

namespace Vesk::testing {

// A 4:3 display (aspect coefficient 0.75, so a missing division by it shows), 1024 pixels to the
// normalized unit, three metres of the physics world per normalized unit: the runner is about
// 10 cm across (Box2D's contact slop stays small beside it) and a jump moves it about a metre
// per frame (below Box2D's 2 m limit of a step).
inline constexpr double kUnit = 1024;
inline constexpr double kTop = 0.75;
inline constexpr double kAspect = 0.5625 / kTop;
inline constexpr double kFrameMs = 1000.0 / 60.0;

// Every sound the scene plays, in order.
struct SoundLog {
    std::vector<std::string> played;
    int Count(const std::string& file) const {
        int n = 0;
        for (const auto& f : played) n += f == file;
        return n;
    }
};

// The race interface's side of a boost, recorded.
struct DisplayLog : BoostDisplay {
    std::vector<std::string> calls;
    void HideBoostButton(TaskTable&) override { calls.push_back("hide"); }
    void ShowBoostButton(TaskTable&) override { calls.push_back("show"); }
    void AnimateBasket(TaskTable&, long long score) override {
        calls.push_back("basket " + std::to_string(score));
    }
    void AnimateBoostIndicator(TaskTable&, bool on) override {
        calls.push_back(std::string("indicator ") + (on ? "on" : "off"));
    }
};

// A race in miniature: a physics world with a long flat ground whose top is y = 0, the runner on
// it, the ground contacts handled the way the race handles them, and a frame loop with a fixed
// frame time: tasks, the on-ground reset, the player, then the physics step.
class FlatRace {
public:
    explicit FlatRace(PlayerParams params = {}, double frameMs = kFrameMs) : frameMs_(frameMs) {
        Units::Set(kUnit, kTop, 1);
        platform::PhysicsWorldDef def = Physics::RaceWorldDef();
        def.pixelsPerMetre = Units::ToPixels(1) / 3;
        world_ = std::make_unique<platform::PhysicsWorld>(def);
        Physics::ConnectWorld(world_.get());
        Services().playSound = [this](const std::string& file) { sounds.played.push_back(file); };

        platform::PhysicsBodyDef groundDef;
        ground_ = world_->CreateBody(groundDef);
        platform::PhysicsShapeDef box;
        box.kind = platform::PhysicsShapeKind::Box;
        box.width = Units::ToPixels(400);
        box.height = Units::ToPixels(1);
        box.centerX = Units::ToPixels(190);
        box.centerY = Units::ToPixels(-0.5);
        Physics::SetPhysicsShapeProperties(box, "ground");
        ground_->AddShape(box);

        world_->SetContactHandlers({nullptr,
                                    [this](const platform::PhysicsContact& c) {
                                        if (!IsRunnerOnGround(c)) return;
                                        // Box2D still solves the contact in the step in which a
                                        // jump lifts the runner off; that is no standing.
                                        if (player &&
                                            player->GetBody()->GetVelocityY() > Units::ToPixels(0.5))
                                            return;
                                        // The normal from the runner's body to the ground.
                                        double ny = c.normalY;
                                        if (c.shapeA->GetCategory() != kCategoryCharacterBody) ny = -ny;
                                        if (ny < 0.70711) onGround_ = true;
                                    },
                                    [this](const platform::PhysicsContact& c) {
                                        if (!IsRunnerOnGround(c)) return;
                                        if (player) player->OnAir(tasks);
                                        onGround_ = false;
                                    }});

        if (!params.raceClock) params.raceClock = [this] { return clock; };
        if (!params.id) params.id = "Runner";
        if (params.characterId.empty()) params.characterId = "fennok";
        // The body's circle sits 20 radii above the node; put it just above the ground.
        const double r = 0.0234375 / kAspect;
        params.x = 1;
        params.y = r * 1.05 - 20 * r;
        player = Player::Create(params);
    }

    ~FlatRace() {
        player.reset();
        tasks.Clear();
        Physics::ConnectWorld(nullptr);
        ResetServices();
    }

    // One frame; the race clock runs in the race only.
    void Frame(const std::string& state = "race") {
        SetDelta(frameMs_);
        tasks.ResumeAll();
        if (onGround_) player->ResetJumping(tasks);
        player->Update(state, tasks);
        world_->Step(frameMs_ / 1000);
        if (state == "race") clock += frameMs_;
    }
    void Frames(int n, const std::string& state = "race") {
        for (int i = 0; i < n; ++i) Frame(state);
    }
    // A touch off the buttons.
    void Touch() {
        player->Jump();
        onGround_ = false;
    }
    // Lets the runner settle on the ground and run up to its ordinary speed.
    void Start() {
        Frames(10, "preRace");
        player->StartRunning(tasks);
        Frames(60);
    }

    // The body's circle: its lowest point above the ground (normalized units).
    double Height() const {
        player->SyncWithBody();
        const double r = 0.0234375 / kAspect;
        return player->GetY() + 20 * r - r;
    }
    double VelocityY() const { return Units::ToNormalized(player->GetBody()->GetVelocityY()); }
    double VelocityX() const { return Units::ToNormalized(player->GetBody()->GetVelocityX()); }
    bool OnGroundFlag() const { return onGround_; }

    TaskTable tasks;
    std::shared_ptr<Player> player;
    SoundLog sounds;
    double clock = 0;

private:
    static bool IsRunnerOnGround(const platform::PhysicsContact& c) {
        return c.ShapeOfCategory(kCategoryCharacterBody) &&
               (c.ShapeOfCategory(kCategoryGround) || c.ShapeOfCategory(kCategoryObstacle));
    }

    double frameMs_;
    std::unique_ptr<platform::PhysicsWorld> world_;
    std::shared_ptr<platform::PhysicsWorldBody> ground_;
    bool onGround_ = false;
};

}  // namespace Vesk::testing
