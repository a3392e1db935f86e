#pragma once

#include <string>

namespace Vesk {

// What the race interface reads of a runner. The player and the opponents implement it; the race
// interface never needs to know their classes. Runners are told apart by their object, never by
// their name or character: two runners may share either.
class RaceRunnerView {
public:
    virtual ~RaceRunnerView() = default;

    // The name shown for the runner (a bot's is its character's name key).
    virtual std::string GetName() const = 0;
    // The character id.
    virtual std::string GetCharacter() const = 0;
    // "Player" for the local runner, "Enemy" for opponents.
    virtual std::string GetParticipantType() const = 0;
    // The runner's colour: the id of its progress dot and, for an opponent, of its name label.
    virtual std::string GetIndicatorColor() const = 0;
    // Horizontal position in normalized units (the progress strip measures it).
    virtual double GetX() const = 0;
    // The animation state; kKnockedDown makes the runner's dot blink.
    virtual int GetAnimationState() const = 0;
    // Race time in ms and carried ingredients.
    virtual double GetTime() const = 0;
    virtual int GetScore() const = 0;
    // A remote player who has left the room.
    virtual bool IsDisconnected() const { return false; }
    // A player of the room on another device.
    virtual bool IsRemote() const { return false; }

    static constexpr int kKnockedDown = 5;
};

}  // namespace Vesk
