/*
 * Creates a ball as a sprite with a physics body and keeps the two together. Make and HoldAt place
 * the node and then move the body to it, while Follow goes the other way once the simulation has
 * moved the body. Until Make succeeds, the other instance methods do nothing or answer zero, null
 * or false.
 */
#include "game/race/RaceBall.h"

#include "engine/tween/Transition.h"
#include "game/physics/Physics.h"
#include "game/tracks/Layer.h"
#include "game/tracks/Track.h"
#include "platform/physics/PhysicsWorldBody.h"

namespace Vesk {

bool RaceBall::HasBall(const std::string& areaUid, const std::string& trackUid, const TablePtr& data,
                       const TablePtr& guids) {
    if (areaUid == "Beach" && trackUid == "Track2") return true;
    if (!data || !guids) return false;
    // Area "Beach" and track "Track3" look up "Beach_Track3_ballUnlock"; if its guid is "abc", the
    // flag "guid_abc" in the saved unlocks decides.
    TablePtr entry = guids->GetTable(areaUid + "_" + trackUid + "_ballUnlock");
    if (!entry || !entry->Get("guid").IsText()) return false;
    TablePtr saved = data->GetTable("guids");
    TablePtr unlock = saved ? saved->GetTable("unlock") : nullptr;
    return unlock && unlock->GetBool("guid_" + entry->GetText("guid"));
}

bool RaceBall::Make(Track& track, double x, double y) {
    auto gameplay = track.GetLayer("Gameplay");
    if (!gameplay) return false;
    SpriteParams p;
    p.id = "ball";
    p.texture = "beach-ball.png";
    p.cameraMask = Physics::kTrackCameraFlag;
    p.parent = NodePtr(gameplay);
    p.x = x;
    p.y = y;
    auto sprite = Sprite::Create(p);
    if (track.GetCharactersNode()) {
        sprite->SetScale(track.GetCharactersScale());
        sprite->SetLocalZ(track.GetCharactersLocalZ());
    }
    Physics::CreateBeachBall(sprite);
    // Its centre on the point, and the body with it.
    sprite->SetX(x);
    sprite->SetY(y);
    Physics::PlaceBody(*sprite);
    // `ball_` is set only after this check, so a failed call leaves no half-made ball behind.
    if (!Physics::WorldBody(*sprite)) {
        sprite->RemoveFromParent();
        return false;
    }
    ball_ = sprite;
    return true;
}

std::shared_ptr<platform::PhysicsWorldBody> RaceBall::GetBody() const {
    return ball_ ? Physics::WorldBody(*ball_) : nullptr;
}

double RaceBall::GetX() const {
    return ball_ ? ball_->GetX() : 0;
}

double RaceBall::GetY() const {
    return ball_ ? ball_->GetY() : 0;
}

void RaceBall::HoldAt(double y) {
    if (!ball_) return;
    ball_->SetY(y);
    Physics::PlaceBody(*ball_);
    if (auto body = GetBody()) body->SetVelocity(0, 0);
}

void RaceBall::StopAhead(double runnerX, double distance) {
    // For a runner at 10 and a distance of 20, a ball at 30 rolls on and one at 31 is stopped.
    if (!ball_ || !(ball_->GetX() > runnerX + distance)) return;
    // The vertical speed is kept, so a ball in the air still falls.
    if (auto body = GetBody()) body->SetVelocity(0, body->GetVelocityY());
}

void RaceBall::Follow() {
    if (ball_) Physics::FollowBodies(*ball_);
}

bool RaceBall::IsIn(double finishX, double playerX) const {
    return ball_ && (ball_->GetX() >= finishX || ball_->GetX() >= playerX);
}

void RaceBall::Hide(TaskTable& tasks) {
    // The node is kept after shrinking, so Exists stays true.
    if (ball_) Transition::EaseInOutQuad(tasks, kHideTask, ball_, "scale", 0.01, 800);
}

}  // namespace Vesk
