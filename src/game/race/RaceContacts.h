#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "platform/physics/PhysicsContact.h"

namespace Vesk {

class AchievementManager;
class Node;

// Where the baskets caught on a track are counted: the save data's map `baskets` under `guids`,
// keyed by the track's guid key; the first one on a track is an achievement step.
struct BasketTally {
    TablePtr data;
    TablePtr guids;
    std::string trackKey;  // the identifier "<area>_<track>"
    AchievementManager* achievements = nullptr;
    std::function<void()> save;  // writes the whole save data
};
// Counts one basket; true when it was the first on the track. A track without an identifier (or
// without save data) counts nothing.
bool CountBasket(const BasketTally& tally);

// What the race does about the contacts its handlers decide on. The race state implements it
// with the player, the race interface, its task table and the track script's hooks.
class RaceContactTarget {
public:
    struct Point {
        double x = 0;
        double y = 0;
    };
    struct HitResult {
        int lost = 0;
        int score = 0;
    };
    virtual ~RaceContactTarget() = default;

    // The player's position in normalized units (the teleport target is taken from it).
    virtual Point PlayerPosition() const = 0;
    // The player moves up: Box2D still solves the ground contact in the step in which a jump
    // lifts it off, which must not count as standing.
    virtual bool PlayerRising() const { return false; }
    // The player takes a hit; the target, when given, is where a stuck runner is put.
    virtual HitResult TakeAHit(const std::optional<Point>& teleport) = 0;
    // False while a hit would be ignored (the runner is still hurt, or briefly immune after it).
    virtual bool CanTakeAHit() const { return true; }
    virtual int AddScore(int points) = 0;
    virtual void AnimateBasket(int score) = 0;
    // Throws `lost` ingredients from where the player was hit.
    virtual void ThrowIngredients(int lost, Point from) = 0;
    // A pick-up was collected: hide its node, disable its body, count a basket.
    virtual void PickedUp(platform::PhysicsShape& shape, bool basket) = 0;
    // The ball was touched by the other shape of the pair.
    virtual void KickBall(platform::PhysicsShape& ball, platform::PhysicsShape& other) = 0;
    virtual void OnAir() = 0;
    virtual void PlaySound(const std::string& file) = 0;
    // The track script's own hooks, after the race's handling.
    virtual void ScriptContactBegin(const platform::PhysicsContact&) {}
    virtual void ScriptContactPostSolve(const platform::PhysicsContact&) {}
    virtual void ScriptContactSeparate(const platform::PhysicsContact&) {}
};

// What a begin event is about, decided from the two categories and the normal alone.
enum class BeginKind { None, ObstacleHit, PickUp, Ball };
struct BeginDecision {
    BeginKind kind = BeginKind::None;
    int shape = -1;  // 0: shape A, 1: shape B (the obstacle, the pick-up or the ball)
};
BeginDecision ClassifyBegin(std::uint32_t categoryA, std::uint32_t categoryB, double normalY);
// Whether a colliding pair is the runner standing on ground or an obstacle; the normal points from
// shape A to shape B.
bool IsStanding(std::uint32_t categoryA, std::uint32_t categoryB, double normalY);
// Whether the pair is the runner's body and ground or an obstacle.
bool IsRunnerOnSurfacePair(std::uint32_t categoryA, std::uint32_t categoryB);

// Repeated hits on the same one or two obstacles: the third counted hit asks for a teleport.
class RepeatHits {
public:
    // Counts a hit on the obstacle; true when the runner should be put ahead.
    bool Hit(const void* obstacle);
    int Count() const { return count_; }
    void Reset();

private:
    const void* last_ = nullptr;
    const void* last2nd_ = nullptr;
    int count_ = 0;
};

// The race's contact handlers: ground detection, hits, pick-ups and ball kicks. A pick-up shape is
// counted once, even when two shapes of the runner's side touch it in the same step.
class RaceContacts {
public:
    explicit RaceContacts(RaceContactTarget& target) : target_(target) {}

    bool Begin(const platform::PhysicsContact& contact);
    void PostSolve(const platform::PhysicsContact& contact);
    bool Separate(const platform::PhysicsContact& contact);

    // Called before every physics step: pick-ups taken in the last step are settled by now. A
    // runner still pressed against an obstacle it hit (the first hit came while it was immune, or
    // it was put back right onto it) takes the hit again as soon as it can: no obstacle holds a
    // runner for good, and the repeats end in the teleport past it.
    void NewStep();

    // The baskets are counted in the save data from now on.
    void SetBasketTally(BasketTally tally) { tally_ = std::move(tally); }

    // A collected pick-up flies up and away, shrinking, and is hidden after 1500 ms; the task
    // `name` in `tasks` (a new one under the same name replaces it). Without a node: nothing.
    static void AnimatePickUp(TaskTable& tasks, const std::shared_ptr<Node>& node, const std::string& name);
    static constexpr double kPickUpHideMs = 1500;

    bool OnGround() const { return onGround_; }
    void SetOnGround(bool onGround) { onGround_ = onGround; }
    const RepeatHits& Hits() const { return hits_; }

    // Offsets of the teleport target from the player, normalized units.
    static constexpr double kTeleportX = 6;
    static constexpr double kTeleportY = 4;

private:
    static Task PickUpTask(std::weak_ptr<Node> node, std::string name, TaskTable* tasks);

    RaceContactTarget& target_;
    BasketTally tally_;
    RepeatHits hits_;
    std::set<const void*> picked_;  // shapes and bodies collected in this step
    // Obstacles the runner ran into and has not left yet; only compared, never dereferenced.
    std::set<const void*> pressing_;
    void HitObstacle(const void* obstacle);
    bool onGround_ = false;
};

}  // namespace Vesk
