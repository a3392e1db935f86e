#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/race/RaceContacts.h"
#include "game/runs/RunFile.h"

namespace Vesk {
// One runner as the race drives it: the local player or an opponent replaying a run. The race
// tells runners apart by this object, never by name or character.
class RaceRunner {
public:
    virtual ~RaceRunner() = default;

    virtual const std::string& GetName() const = 0;
    virtual std::string GetCharacterId() const = 0;
    virtual bool IsOpponent() const = 0;
    // One frame: the phase ("preRace", "race", "postRace") and the race clock in ms.
    virtual void Update(const std::string& phase, double raceTimeMs) = 0;
    virtual double GetX() const = 0;
    virtual double GetY() const = 0;
    virtual void SetY(double y) = 0;
    // Walks to x over `ms` of frame time.
    virtual void WalkTo(double x, double ms) = 0;
    virtual bool IsWalking() const = 0;

    // The player's side (opponents ignore these).
    virtual void Jump() {}
    virtual void ResetJumping() {}
    virtual void OnAir() {}
    // Moving up (a jump that has just lifted it off still touches the ground in that step).
    virtual bool IsRising() const { return false; }
    virtual bool Boost(int cost) { return cost < 0; }
    virtual int GetScore() const { return 0; }
    virtual int AddScore(int points) { return points; }
    // False while a hit would be ignored (hurt, or immune just after a hit).
    virtual bool CanTakeAHit() const { return true; }
    virtual RaceContactTarget::HitResult TakeAHit(const std::optional<RaceContactTarget::Point>&) {
        return {0, GetScore()};
    }

    // Finishing: an opponent knows when it is in; the player is marked by the race.
    virtual bool HasFinished() const = 0;
    virtual double GetFinishTime() const = 0;
    virtual int GetFinishScore() const = 0;
    virtual void SetFinished(double timeMs, int score) = 0;
    // Takes the recorded result at once (skip after the player's finish).
    virtual void SetFinishedBySaved() {}
    // Tells the other players of an online race the local player's result (nothing offline).
    virtual void SetGpgsFinished() {}
    // On the walk to the start line an opponent's name over its head fades out.
    virtual void HideNameLabel() {}
    // Its card is shown: a runner with a body leaves the physics world (the results move it).
    virtual void DisableBody() {}
    // The frames it recorded this race (the local player's runner); null when it records none.
    virtual std::shared_ptr<RunFrames> RecordedRun() const { return nullptr; }
};
using RaceRunnerPtr = std::shared_ptr<RaceRunner>;

}  // namespace Vesk
