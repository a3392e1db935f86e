#pragma once

#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/tracks/scripts/ScriptRecipe.h"
#include "game/ui/Node.h"
#include "platform/physics/PhysicsContact.h"

namespace Vesk {

class Sprite;
class Track;

// One of the island's six tent parts. The first touch in the life of the save data collects it
// for good (saved, a banner, an achievement step, an analytics event); later races show it as an
// ingredient worth 10. Within one race it is picked up once, whoever touches it first.
class TentPart {
public:
    static constexpr const char* kTask = "get-tent-part";
    static constexpr const char* kTexture = "tent.png";
    static constexpr const char* kSound = "data/game/sounds/achievement.mp3";
    static constexpr const char* kAchievement = "achievement_collect_tent";
    static constexpr const char* kCaptionKey = "xfxm0s";
    static constexpr double kHideMs = 1500;
    static constexpr int kCollectedPoints = 10;
    // The sixth of six cells of a world's ingredient sheet.
    static constexpr Rect kCollectedCell{0.833333334, 0, 0.166666667, 1};

    explicit TentPart(TentSpec spec);

    // Builds this race's part on the gameplay node "tent" (which the track must have).
    void Load(Track& track, const std::string& module);
    // A contact begins: a shape of the tent part's category starts the pickup, once per race.
    // True when it did.
    bool Begin(const platform::PhysicsContact& contact, const NodePtr& player, const NodePtr& raceInterface,
               TaskTable& tasks);

    const TentSpec& GetSpec() const { return spec_; }
    // The sprite of the latest Load (null once its track is gone).
    std::shared_ptr<Sprite> GetSprite() const { return sprite_.lock(); }
    bool IsPickedUp() const { return pickedUp_; }
    // The save data's key of this part ("guid_" and its guid; "" without an identifier table).
    const std::string& GetKey() const { return key_; }
    // Whether the save data marks the part collected.
    bool IsCollected() const;

private:
    struct Pickup {
        std::weak_ptr<Sprite> sprite;
        std::weak_ptr<Node> player;
        std::weak_ptr<Node> raceInterface;
        TaskTable* tasks = nullptr;
        TentSpec spec;
        std::string key;
    };
    static Task PickupTask(Pickup pickup);
    static void Collect(const Pickup& pickup);

    TentSpec spec_;
    std::string key_;
    std::weak_ptr<Sprite> sprite_;
    bool pickedUp_ = false;
};

}  // namespace Vesk
