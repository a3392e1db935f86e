/*
 * Turns the contact events of a race into game effects. Begin, PostSolve and Separate classify a
 * pair from its categories, and where direction matters its normal, then act through the target
 * and call the script's hook last. The set of pressed obstacles links them: Begin fills it,
 * PostSolve and Separate empty it, and NewStep repeats the hit while something is left in it.
 * NewStep must run before each physics step, or pick-ups remembered from an earlier step would go
 * on being ignored.
 */
#include "game/race/RaceContacts.h"

#include "engine/core/Frame.h"
#include "engine/tween/Transition.h"
#include "game/physics/ShapeKind.h"
#include "game/progression/AchievementManager.h"
#include "game/ui/Node.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

namespace {
// About the cosine of 45 degrees: a unit normal whose y lies between minus and plus this value is
// closer to horizontal than to vertical.
constexpr double kDiagonal = 0.70711;

bool IsSurface(std::uint32_t category) {
    return category == kCategoryGround || category == kCategoryObstacle;
}
bool IsPickUp(std::uint32_t category) {
    return category == kCategoryIngredient || category == kCategoryBasket;
}
}  // namespace

BeginDecision ClassifyBegin(std::uint32_t a, std::uint32_t b, double normalY) {
    const bool side = -kDiagonal < normalY && normalY < kDiagonal;
    // Only a sideways touch hurts: a normalY of 0.2 is a hit, while 0.9 or -0.9, the runner above
    // or below the obstacle, falls through to the later checks and ends as None.
    if (a == kCategoryCharacterBody && b == kCategoryObstacle && side) return {BeginKind::ObstacleHit, 1};
    if (b == kCategoryCharacterBody && a == kCategoryObstacle && side) return {BeginKind::ObstacleHit, 0};
    if (IsPickUp(a)) return {BeginKind::PickUp, 0};
    if (IsPickUp(b)) return {BeginKind::PickUp, 1};
    if (a == kCategoryBall) return {BeginKind::Ball, 0};
    if (b == kCategoryBall) return {BeginKind::Ball, 1};
    return {};
}

bool IsRunnerOnSurfacePair(std::uint32_t a, std::uint32_t b) {
    return (a == kCategoryCharacterBody && IsSurface(b)) || (b == kCategoryCharacterBody && IsSurface(a));
}

bool IsStanding(std::uint32_t a, std::uint32_t b, double normalY) {
    if (!IsRunnerOnSurfacePair(a, b)) return false;
    // Seen from the runner: the surface must not be above it within 45 degrees of straight up.
    const double fromRunner = a == kCategoryCharacterBody ? normalY : -normalY;
    // With the runner as A on flat ground, normalY is -1 and passes. With the ground as A it is 1
    // and is flipped to -1 first. A ceiling gives 1 from the runner's side and fails.
    return fromRunner < kDiagonal;
}

bool CountBasket(const BasketTally& tally) {
    if (!tally.data || !tally.guids) return false;
    TablePtr entry = tally.guids->GetTable(tally.trackKey);
    if (!entry || !entry->Get("guid").IsText() || entry->GetText("guid").empty()) return false;
    const std::string guid = entry->GetText("guid");
    TablePtr baskets = tally.data->Ensure("guids")->Ensure("baskets");
    const std::string key = "guid_" + guid;
    const Value count = baskets->Get(key);
    // A missing or non-numeric count makes this the first basket: it is stored as 1 and may earn
    // the achievement step. A stored 3 just becomes 4.
    const bool first = !count.IsNumber();
    if (first) {
        if (tally.achievements) tally.achievements->IncrementAchievementByStep("trackGuid", guid);
        baskets->Set(key, 1);
    } else {
        baskets->Set(key, count.AsNumber() + 1);
    }
    if (tally.save) tally.save();
    return first;
}

void RaceContacts::AnimatePickUp(TaskTable& tasks, const std::shared_ptr<Node>& node,
                                 const std::string& name) {
    if (!node) return;
    Transition::EaseInOutCubic(tasks, name + "-opacity", node, "opacity", 255, 100);
    Transition::EaseInOutCubic(tasks, name + "-scale", node, "scale", 0, 500);
    Transition::EaseInOutCubic(tasks, name + "-moveX", node, "x", node->GetX() - 2, 1300);
    Transition::EaseInOutCubic(tasks, name + "-moveY", node, "y", node->GetY() + 3, 1300);
    tasks.Start(name, PickUpTask(node, name, &tasks));
}

// The node name is taken by value because the coroutine resumes long after the caller's reference
// may have ended. The table is a raw pointer, so it must outlive the task.
Task RaceContacts::PickUpTask(std::weak_ptr<Node> weak, std::string name, TaskTable* tasks) {
    co_await WaitMs(kPickUpHideMs);
    // The weak pointer lets the node be destroyed during the wait; hiding is then skipped.
    if (auto node = weak.lock()) node->SetVisible(false);
    tasks->Remove(name);
}

bool RepeatHits::Hit(const void* obstacle) {
    // The previous obstacle stays remembered across a fresh start, so a runner stuck between two
    // obstacles hitting them in turn is caught too.
    const void* previous = last_;
    // Hits on A, A, A count 0, 1, 2, so the third asks for a teleport. Hits on A, B, A, B count 0,
    // 0, 1, 2, so the fourth does. A third obstacle or null sets the count back to 0.
    if (obstacle && (obstacle == last_ || obstacle == last2nd_)) {
        ++count_;
    } else {
        count_ = 0;
    }
    last2nd_ = previous;
    last_ = obstacle;
    if (count_ > 1) {
        // Forgetting both obstacles means a further teleport needs the full run of repeats again.
        Reset();
        return true;
    }
    return false;
}

void RepeatHits::Reset() {
    count_ = 0;
    last_ = last2nd_ = nullptr;
}

void RaceContacts::HitObstacle(const void* obstacle) {
    // Read before the hit is taken, since a teleport may move the player; the ingredients must fly
    // from where the hit happened.
    const RaceContactTarget::Point at = target_.PlayerPosition();
    std::optional<RaceContactTarget::Point> teleport;
    if (hits_.Hit(obstacle)) teleport = RaceContactTarget::Point{at.x + kTeleportX, at.y + kTeleportY};
    const RaceContactTarget::HitResult hit = target_.TakeAHit(teleport);
    if (hit.lost > 0) {
        target_.AnimateBasket(hit.score);
        target_.ThrowIngredients(hit.lost, {at.x, at.y + 3});
    }
}

void RaceContacts::NewStep() {
    picked_.clear();
    // One pressed obstacle per step is enough. Asking CanTakeAHit first keeps ignored hits from
    // adding to the repeat count, which would otherwise grow with every step.
    if (!pressing_.empty() && target_.CanTakeAHit()) HitObstacle(*pressing_.begin());
}

bool RaceContacts::Begin(const platform::PhysicsContact& contact) {
    if (!contact.shapeA || !contact.shapeB) return true;
    const BeginDecision decision =
        ClassifyBegin(contact.shapeA->GetCategory(), contact.shapeB->GetCategory(), contact.normalY);
    // For a None decision the index is -1 and this picks shape B, but that case uses neither
    // pointer.
    platform::PhysicsShape* shape = decision.shape == 0 ? contact.shapeA : contact.shapeB;
    platform::PhysicsShape* other = decision.shape == 0 ? contact.shapeB : contact.shapeA;
    switch (decision.kind) {
        case BeginKind::ObstacleHit: {
            // One map body holds many obstacles, so the shape tells them apart.
            pressing_.insert(shape);
            HitObstacle(shape);
            break;
        }
        case BeginKind::PickUp: {
            // A thrown ingredient is known by its body, a map pick-up by its shape; both stay in the
            // world until after the step, so a second toucher in the same step must not count again.
            const void* key = shape->GetBody() && shape->GetBody()->IsDynamic()
                                  ? static_cast<const void*>(shape->GetBody())
                                  : static_cast<const void*>(shape);
            // A failed insert means this pick-up already counted in this step; the break skips
            // sound and score, yet the script hook still runs.
            if (!picked_.insert(key).second) break;
            const bool basket = shape->GetCategory() == kCategoryBasket;
            target_.PlaySound(basket ? "data/game/sounds/achievement.mp3"
                                     : "data/game/sounds/ingredient.mp3");
            if (basket) CountBasket(tally_);
            const int score = target_.AddScore(basket ? 10 : 1);
            target_.AnimateBasket(score);
            target_.PickedUp(*shape, basket);
            break;
        }
        case BeginKind::Ball:
            Log("ball");
            target_.PlaySound("data/game/sounds/ball.mp3");
            target_.KickBall(*shape, *other);
            break;
        case BeginKind::None:
            break;
    }
    target_.ScriptContactBegin(contact);
    return true;
}

void RaceContacts::PostSolve(const platform::PhysicsContact& contact) {
    // A runner that climbed onto the obstacle it ran into stands on it now; that presses nothing.
    if (!pressing_.empty() && contact.shapeA && contact.shapeB &&
        ClassifyBegin(contact.shapeA->GetCategory(), contact.shapeB->GetCategory(), contact.normalY).kind !=
            BeginKind::ObstacleHit) {
        // Either shape may be the obstacle. Erasing the runner's own shape does nothing, as only
        // obstacles are inserted.
        pressing_.erase(contact.shapeA);
        pressing_.erase(contact.shapeB);
    }
    if (contact.shapeA && contact.shapeB &&
        IsStanding(contact.shapeA->GetCategory(), contact.shapeB->GetCategory(), contact.normalY) &&
        !target_.PlayerRising())
        onGround_ = true;
    target_.ScriptContactPostSolve(contact);
}

bool RaceContacts::Separate(const platform::PhysicsContact& contact) {
    pressing_.erase(contact.shapeA);
    pressing_.erase(contact.shapeB);
    if (contact.shapeA && contact.shapeB &&
        IsRunnerOnSurfacePair(contact.shapeA->GetCategory(), contact.shapeB->GetCategory())) {
        target_.OnAir();
        // Leaving one surface clears the flag even if the runner still touches another; the next
        // PostSolve of a standing pair sets it again, unless the player is rising.
        onGround_ = false;
    }
    target_.ScriptContactSeparate(contact);
    return false;
}

}  // namespace Vesk
