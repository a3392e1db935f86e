/*
 * Shows a collectible part on the track and turns the first contact with it into a pickup that
 * plays out over several frames. Load works out the save key, then builds the sprite with its
 * contact shape. Begin copies what is needed into a Pickup and starts PickupTask. The task chooses
 * between Collect, which stores and announces the part, and points for a part already stored, then
 * animates and hides the sprite. The saved tentParts table links the races: Load reads it to
 * choose the picture, the task to choose the reward.
 */
#include "game/tracks/scripts/TentPart.h"

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/physics/Physics.h"
#include "game/physics/ShapeKind.h"
#include "game/progression/AchievementManager.h"
#include "game/race/Player.h"
#include "game/raceui/UnlockBanner.h"
#include "game/save/DataTable.h"
#include "game/tracks/Track.h"
#include "game/tracks/scripts/ScriptNodes.h"
#include "game/ui/SceneServices.h"
#include "game/ui/Sprite.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

// With make set, missing tables are created, so only the writing path passes true. Readers pass
// false and must take null as nothing collected. Null also comes back while there is no save data.
TablePtr TentParts(bool make) {
    const TablePtr& data = G().data;
    if (!data) return nullptr;
    if (make) return data->Ensure("guids")->Ensure("tentParts");
    TablePtr guids = data->GetTable("guids");
    return guids ? guids->GetTable("tentParts") : nullptr;
}

// Each level of the table may be missing; a break in the chain, or a file entry that is not text,
// ends in the default sheet.
std::string IngredientSheet() {
    if (const TablePtr& global = G().global)
        if (TablePtr world = global->GetTable("world"))
            if (TablePtr ingredients = world->GetTable("ingredients"))
                if (ingredients->Get("file").IsText()) return ingredients->GetText("file");
    return "ingredients.png";
}

}  // namespace

TentPart::TentPart(TentSpec spec) : spec_(std::move(spec)) {}

bool TentPart::IsCollected() const {
    if (key_.empty()) return false;
    TablePtr parts = TentParts(false);
    return parts && parts->Get(key_).Truthy();
}

void TentPart::Load(Track& track, const std::string& module) {
    NodePtr holder = ScriptNodes::RequireGameplayNode(track, module, "tent");
    // Cleared first, so that a Load that finds no guid does not keep an old key. An empty key
    // makes IsCollected false, and the part is then shown as uncollected.
    key_.clear();
    if (const TablePtr& guids = G().GUIDS) {
        TablePtr entry = guids->GetTable(spec_.identifier);
        if (entry && entry->Get("guid").IsText()) key_ = "guid_" + entry->GetText("guid");
    } else {
        Log("Track script " + module + ": no identifier table, " + spec_.identifier + " cannot be stored");
    }
    pickedUp_ = false;

    const double a = Units::GetAspectCoefficient();
    SpriteParams p;
    p.parent = holder;
    p.anchor = Vec2{0, 0};
    p.x = spec_.x / a;
    p.y = spec_.y / a;
    p.scale = 1;
    p.cameraMask = Physics::kTrackCameraFlag;
    // The key must be settled by now, since IsCollected looks it up.
    if (IsCollected()) {
        p.texture = IngredientSheet();
        p.rect = kCollectedCell;
    } else {
        p.texture = kTexture;
        p.rect = spec_.cell;
    }
    auto sprite = Sprite::Create(p);
    ShapeObject segment;
    segment.type = "tentPart";
    segment.points = {{-Units::ToPixels(0.01), Units::ToPixels(0.01)},
                      {Units::ToPixels(0.03), -Units::ToPixels(0.03)}};
    Physics::AddShape(*sprite, Physics::CreateShape(segment));
    sprite_ = sprite;
}

bool TentPart::Begin(const platform::PhysicsContact& contact, const NodePtr& player,
                     const NodePtr& raceInterface, TaskTable& tasks) {
    platform::PhysicsShape* part = contact.ShapeOfCategory(kCategoryTentPart);
    if (!part) return false;
    // The shape stays in the world (this runs inside the step) but reports nothing more; the
    // runner's sensor and the ball may both reach it in one step, and only the first counts.
    part->SetCategory(0);
    if (pickedUp_) return false;
    pickedUp_ = true;
    // The task outlives this call, so it gets copies and weak pointers. Only the task table is a
    // raw pointer, and it must live as long as the task runs.
    Pickup pickup;
    pickup.sprite = sprite_;
    pickup.player = player;
    pickup.raceInterface = raceInterface;
    pickup.tasks = &tasks;
    pickup.spec = spec_;
    pickup.key = key_;
    tasks.Start(kTask, PickupTask(std::move(pickup)));
    return true;
}

void TentPart::Collect(const Pickup& pickup) {
    Globals& g = G();
    // Without a key nothing is saved, yet the achievement and the analytics event below still
    // follow.
    if (TablePtr parts = pickup.key.empty() ? nullptr : TentParts(true)) {
        parts->Set(pickup.key, true);
        // Saved before the banner counts the parts: the banner shows what the file holds.
        WriteSaveData(g.data);
    }
    if (NodePtr parent = pickup.raceInterface.lock()) {
        UnlockBanner::TentParams banner;
        banner.parent = parent;
        banner.tentRect = pickup.spec.cell;
        TablePtr parts = TentParts(false);
        banner.tentCount = parts ? static_cast<int>(parts->Count()) : 0;
        banner.infoText = Services().translate ? Services().translate(kCaptionKey) : kCaptionKey;
        UnlockBanner::AnimateTentUnlock(*pickup.tasks, banner);
    }
    if (!g.achievementManagerIsPlaceholder && g.achievements)
        g.achievements->IncrementAchievementByName(kAchievement);
    platform::GetAnalytics().Event("GamePlay", "CollectedTentPart", pickup.spec.identifier);
}

// The parameter is taken by value because a coroutine keeps such a copy in its own frame; a
// reference to the argument in Begin would dangle once Begin returns.
Task TentPart::PickupTask(Pickup pickup) {
    // Settled before Collect runs, because Collect sets this very key. With an empty key the
    // result is false, so such a part goes through Collect at each pickup.
    const bool collected = [&] {
        TablePtr parts = pickup.key.empty() ? nullptr : TentParts(false);
        return parts && parts->Get(pickup.key).Truthy();
    }();
    if (!collected) {
        Collect(pickup);
    } else if (auto* runner = dynamic_cast<Player*>(pickup.player.lock().get())) {
        const long long score = runner->AddScore(kCollectedPoints);
        if (auto* display = dynamic_cast<BoostDisplay*>(pickup.raceInterface.lock().get()))
            display->AnimateBasket(*pickup.tasks, score);
    }
    ScriptNodes::PlaySound(kSound);
    if (auto sprite = pickup.sprite.lock()) {
        TaskTable& tasks = *pickup.tasks;
        Transition::EaseInOutCubic(tasks, "get-tent-part-opacity", sprite, "opacity", 255, 100);
        Transition::EaseInOutCubic(tasks, "get-tent-part-scale", sprite, "scale", 0, 500);
        Transition::EaseInOutCubic(tasks, "get-tent-part-moveX", sprite, "x", sprite->GetX() - 2, 1300);
        Transition::EaseInOutCubic(tasks, "get-tent-part--moveY", sprite, "y", sprite->GetY() + 3, 1300);
    }
    double passed = 0;
    // Delta is added before the test, so the starting frame counts: at 16 ms a frame the loop ends
    // on its 94th pass, at 1504. The limit of 1500 outlasts the longest tween above, at 1300.
    for (;;) {
        passed += Delta();
        if (passed >= kHideMs) break;
        co_await Yield();
    }
    // Locked again because the sprite may have gone during the wait.
    if (auto sprite = pickup.sprite.lock()) sprite->SetVisible(false);
    pickup.tasks->Remove(kTask);
}

}  // namespace Vesk
