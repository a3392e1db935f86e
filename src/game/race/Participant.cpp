/*
 * Drives a runner's animation and its timed slides to a place. Present passes state and speed on
 * to the skeleton, and a slide overrides either one by holding a value of 0 or more in its
 * transition fields; -1 hands control back to the caller's values. SetTransitionTo starts one
 * tween for x, one for the speed and a watchdog that adds the slowing tween and tidies up at the
 * end. The tweens address the speed by name, which ReadProperty and WriteProperty make possible.
 * Their tasks are found again by names built from the character id.
 */
#include "game/race/Participant.h"

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/online/rooms/RealTimeParticipant.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

// A pair has a direction: "idle" to "run" takes 0.2 seconds, "run" to "idle" 0.3.
struct Mix {
    const char* from;
    const char* to;
    double seconds;
};

// Cross-fades between the runner's animations.
constexpr Mix kMixes[] = {
    {"jump", "fall", 0.3},       {"run", "fall", 0.3},        {"fall", "run", 0.1},
    {"run", "jump", 0.1},        {"run", "fallDown", 0.1},    {"fallDown", "run", 0.1},
    {"jump", "doubleJump", 0.1}, {"doubleJump", "fall", 0.3}, {"doubleJump", "run", 0.1},
    {"idle", "run", 0.2},        {"run", "idle", 0.3},        {"run", "finish", 0.4},
    {"idle", "finish", 0.4},     {"idle", "victory", 0.1},    {"finish", "victory", 0.1},
    {"jump", "victory", 0.1},
};

}  // namespace

Participant::Participant(std::string boundClass) : SkeletonAnimation(std::move(boundClass)) {}

Participant::~Participant() {
    Log("~~~~~~~~~ Participant.__destructor ~~~~~~~~~");
}

std::string Participant::AnimationName(int state) {
    if (state < 0 || state >= ANIMATION_COUNT) return "";
    return ANIMATION_NAMES[static_cast<std::size_t>(state)];
}

void Participant::ApplyParticipantParameters(const ParticipantParams& params, const std::string& nodeId) {
    ApplySkeletonParameters(params);
    // The name falls back to the element's attributes like a node id does.
    ApplyNodeParameters(params);
    // An id in the parameters wins even when it is empty; only without one are the element's
    // "name" and then its "id" attribute tried.
    name_ = params.id ? *params.id : std::string();
    if (!params.id && params.xml) {
        std::string text;
        if (xmlattr::Text(params.xml, "name", text) || xmlattr::Text(params.xml, "id", text)) name_ = text;
    }
    // Set after the node parameters, whose id is the runner's name, so that the node ends up with
    // nodeId.
    SetId(nodeId);
    gssParticipant_ = params.gssParticipant;
    type_ = gssParticipant_ ? TYPE_GSS : TYPE_LOCAL;
    character_ = params.characterId;
    for (const Mix& m : kMixes) SetMix(m.from, m.to, m.seconds);
    Log("Participant.__constructor");
}

void Participant::SetFinished(bool) {
    finished_ = true;
}

void Participant::SetVictoryAnimation() {
    // The two flags exclude each other; each setter clears the other one.
    showFinishAnimation_ = false;
    showVictoryAnimation_ = true;
}

void Participant::SetFinishAnimation() {
    showVictoryAnimation_ = false;
    showFinishAnimation_ = true;
}

void Participant::ChangeToLocal() {
    gssParticipant_ = nullptr;
    type_ = TYPE_LOCAL;
    // Tells a runner that lost its remote link during play from one that was local from the start,
    // since both have TYPE_LOCAL.
    changedToLocalOnFly_ = true;
}

std::string Participant::GetIndicatorColor() const {
    if (!indicator_) return "";
    // The colour is kept as a property on the marker itself, where CreateIndicator puts it.
    const Property* p = indicator_->GetProperties().GetElementById("indiColor");
    return p ? p->GetValue().ToString() : "";
}

std::string Participant::SlideMoveTaskName(const std::string& character) {
    return "movingTransitionCoroutine" + character;
}

std::string Participant::SlideFactorTaskName(int which, const std::string& character) {
    return "Participant:SetTransitionTo(animationFactor_)" + std::to_string(which) + character;
}

std::string Participant::SlideWatchdogTaskName(const std::string& character) {
    return "Participant:SetTransitionToWatchdog" + character;
}

void Participant::SetTransitionTo(TaskTable& tasks, double x, double durationMs) {
    const double third = durationMs / 3;
    transitionAnimationState_ = RUN;
    transitionAnimationFactor_ = 0.5;
    // Needs the runner to be owned by a shared_ptr already, so a slide can't be started from a
    // constructor.
    auto self = shared_from_this();
    Transition::EaseOutQuad(tasks, SlideMoveTaskName(character_), self, "x", x, durationMs);
    Transition::EaseOutExpo(tasks, SlideFactorTaskName(1, character_), self, "transitionAnimationFactor_", 1,
                            third);
    // Started after the move, because the watchdog takes a missing move task as the end of the
    // slide.
    tasks.Start(SlideWatchdogTaskName(character_), SlideWatchdog(self, &tasks, character_, x, durationMs));
}

Task Participant::SlideWatchdog(std::weak_ptr<Node> weak, TaskTable* tasks, std::string character,
                                double targetX, double durationMs) {
    const double third = durationMs / 3;
    double counter = 0;
    for (;;) {
        auto self = std::static_pointer_cast<Participant>(weak.lock());
        if (!self) co_return;
        if (tasks->Has(SlideMoveTaskName(character))) {
            counter += Delta();
            // For a slide of 2000 ms the slowing starts once about 1333 ms have passed and lasts
            // the remaining 667.
            if (counter > durationMs - third) {
                Transition::EaseInExpo(*tasks, SlideFactorTaskName(2, character), self,
                                       "transitionAnimationFactor_", 0.7, third);
                // Counting on from -2000, the threshold of 1333 is more than 3300 ms away, long
                // after the slide has ended.
                counter = -durationMs;  // once per slide
            }
        } else {
            self->transitionAnimationState_ = -1;
            tasks->Remove(SlideFactorTaskName(1, character));
            tasks->Remove(SlideFactorTaskName(2, character));
            tasks->Remove(SlideMoveTaskName(character));
            // Puts the runner exactly on the target, whatever position the last tween step left.
            self->SetProperty("x", targetX);
            self->transitionAnimationFactor_ = -1;
            tasks->Remove(SlideWatchdogTaskName(character));
            co_return;
        }
        // Releases the runner before suspending; a strong pointer held across the yield would keep
        // it alive for as long as the slide runs.
        self.reset();
        co_await Yield();
    }
}

void Participant::StopTransition(TaskTable& tasks) {
    transitionAnimationState_ = -1;
    transitionAnimationFactor_ = -1;
    tasks.Remove(SlideMoveTaskName(character_));
    tasks.Remove(SlideFactorTaskName(1, character_));
    tasks.Remove(SlideFactorTaskName(2, character_));
    // The watchdog has to go as well, or it would find the move task missing and put the runner on
    // the target.
    tasks.Remove(SlideWatchdogTaskName(character_));
}

void Participant::Present(int state, double factor) {
    if (transitionAnimationState_ >= 0) state = transitionAnimationState_;
    // A state from a damaged run or a peer that is no state at all leaves the shown one.
    if (state != animationState_ && state >= 0 && state < ANIMATION_COUNT) {
        animationState_ = state;
        // Set only when the state changes, so an animation in progress is not restarted at every
        // update. FALLDOWN is the one state that does not loop.
        SetAnimation(0, ANIMATION_NAMES[static_cast<std::size_t>(state)], state != FALLDOWN);
    }
    if (transitionAnimationFactor_ >= 0) factor = transitionAnimationFactor_;
    // A slide's factor replaces the caller's, so a runner sliding at 0.5 keeps that speed even if
    // 1 is passed in.
    if (factor != animationFactor_) {
        animationFactor_ = factor;
        SetTimeScale(factor);
    }
}

void Participant::CreateIndicator(const Rect& rect, const std::string& color, IndicatorCoordinates at,
                                  std::optional<std::uint32_t> cameraMask) {
    const double a = Units::GetAspectCoefficient();
    SpriteParams p;
    p.id = "indicator";
    p.anchor = Vec2{0.5, 1};
    p.file = "items.png";
    p.rect = rect;
    // The coordinates are divided by the aspect coefficient to become normalized units: 300 at a
    // coefficient of 2 becomes 150.
    p.x = at.x / a;
    p.y = at.y / a;
    p.cameraMask = cameraMask;
    indicator_ = Sprite::Create(p);
    indicator_->GetProperties().Assign("indiColor", color);
    AddChild(indicator_);
}

Value Participant::ReadProperty(const std::string& name) const {
    if (name == "transitionAnimationFactor_") return transitionAnimationFactor_;
    return SkeletonAnimation::ReadProperty(name);
}

bool Participant::WriteProperty(const std::string& name, const Value& value) {
    // A value that is not a number falls through to the base class and leaves the factor
    // unchanged.
    if (name == "transitionAnimationFactor_" && value.IsNumber()) {
        transitionAnimationFactor_ = value.AsNumber();
        return true;
    }
    return SkeletonAnimation::WriteProperty(name, value);
}

}  // namespace Vesk
