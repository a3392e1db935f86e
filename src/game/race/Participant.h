#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "game/progression/CharacterData.h"
#include "game/ui/Rect.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"

namespace Vesk {

class RealTimeParticipant;

// What every runner is built from, beside the node and skeleton parameters. The node parameter
// `id` is the runner's name here (shown, and part of its task names); the node id is set by the
// kind of runner.
struct ParticipantParams : SkeletonParams {
    // The real-time participant of an online race; null for a local runner.
    std::shared_ptr<RealTimeParticipant> gssParticipant;
    std::string characterId;
};

// A runner of a race: the local player or an opponent. A skeletal animation node that carries the
// name, character, animation state and speed, carried ingredients, race time, finished flag, the
// slides that walk it to a place before and after the race, and the finish and victory flags.
class Participant : public SkeletonAnimation {
public:
    // Animation states; the numbers are stored in recorded runs and sent to other players.
    enum Animation : int {
        IDLE = 0,
        RUN = 1,
        JUMP = 2,
        DOUBLEJUMP = 3,
        FALL = 4,
        FALLDOWN = 5,
        VICTORY = 6,
        FINISH = 7,
        TRIP = 8,
    };
    static constexpr int ANIMATION_COUNT = 9;
    static constexpr std::array<const char*, ANIMATION_COUNT> ANIMATION_NAMES = {
        "idle", "run", "jump", "doubleJump", "fall", "fallDown", "victory", "finish", "trip"};

    enum Type : int { TYPE_LOCAL = 0, TYPE_GSS = 1 };

    static constexpr int START_SCORE = 4;
    static constexpr double DEFAULT_SLIDE_MS = 2000;

    explicit Participant(std::string boundClass);
    ~Participant() override;

    // The name of an animation state; "" outside IDLE .. TRIP.
    static std::string AnimationName(int state);

    int GetAnimationState() const { return animationState_; }
    double GetAnimationFactor() const { return animationFactor_; }
    const std::string& GetCharacter() const { return character_; }
    const std::shared_ptr<RealTimeParticipant>& GetGssParticipant() const { return gssParticipant_; }
    const std::string& GetName() const { return name_; }
    int GetType() const { return type_; }
    long long GetScore() const { return score_; }
    void SetScore(long long score) { score_ = score; }
    double GetTime() const { return time_; }
    void SetTime(double ms) { time_ = ms; }
    bool IsFinished() const { return finished_; }
    // Marks the runner finished; there is no way back, whatever the flag says.
    void SetFinished(bool ignored = true);

    // Walks the runner to x (normalized units) over `durationMs`, showing "run" at a time scale
    // that rises from 0.5 to 1 in the first third and sinks towards 0.7 in the last third. The
    // slide's tasks live in `tasks` and carry the character id in their names.
    void SetTransitionTo(TaskTable& tasks, double x, double durationMs = DEFAULT_SLIDE_MS);
    bool IsInTransition() const { return transitionAnimationState_ >= 0; }
    // Ends a slide where the runner stands.
    void StopTransition(TaskTable& tasks);

    void SetVictoryAnimation();
    bool IsVictoryAnimation() const { return showVictoryAnimation_; }
    void SetFinishAnimation();
    bool IsFinishAnimation() const { return showFinishAnimation_; }

    // Drops the link to the remote player for good.
    void ChangeToLocal();
    bool IsChangedToLocal() const { return changedToLocalOnFly_; }

    // "Player" or "Enemy".
    virtual std::string GetParticipantType() const = 0;

    // The runner's marker ("indicator") and the colour its marker is known by.
    const std::shared_ptr<Sprite>& GetIndicator() const { return indicator_; }
    std::string GetIndicatorColor() const;

    // The names of a slide's tasks for a character.
    static std::string SlideMoveTaskName(const std::string& character);
    static std::string SlideFactorTaskName(int which, const std::string& character);
    static std::string SlideWatchdogTaskName(const std::string& character);

protected:
    // Builds the node and the runner's part of it from the parameters; `nodeId` replaces `id`.
    void ApplyParticipantParameters(const ParticipantParams& params, const std::string& nodeId);
    // Shows state S at time scale F unless a slide forces its own (the last step of every update).
    void Present(int state, double factor);
    // Makes the marker child: anchor (0.5, 1), "items.png", at the indicator coordinates.
    void CreateIndicator(const Rect& rect, const std::string& color, IndicatorCoordinates at,
                         std::optional<std::uint32_t> cameraMask);

    Value ReadProperty(const std::string& name) const override;
    bool WriteProperty(const std::string& name, const Value& value) override;

    std::string name_;
    std::string character_;
    std::shared_ptr<RealTimeParticipant> gssParticipant_;
    int type_ = TYPE_LOCAL;
    bool changedToLocalOnFly_ = false;
    int animationState_ = IDLE;
    double animationFactor_ = 1;
    int transitionAnimationState_ = -1;
    double transitionAnimationFactor_ = -1;
    bool showVictoryAnimation_ = false;
    bool showFinishAnimation_ = false;
    bool finished_ = false;
    long long score_ = START_SCORE;
    double time_ = -1;
    std::shared_ptr<Sprite> indicator_;

private:
    static Task SlideWatchdog(std::weak_ptr<Node> self, TaskTable* tasks, std::string character,
                              double targetX, double durationMs);
};

}  // namespace Vesk
