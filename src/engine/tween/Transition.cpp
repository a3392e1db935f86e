/*
 * Checks the arguments of a tween, then starts a coroutine that eases the property frame by frame.
 * Start hands the same id to the table and to RunTween, because the coroutine removes its own
 * entry by that name on each way out.
 */
#include "engine/tween/Transition.h"

#include "engine/core/Error.h"
#include "engine/core/Frame.h"

namespace Vesk {

namespace {

Task RunTween(TaskTable* tasks, std::string id, std::weak_ptr<PropertyObject> object, std::string field,
              double target, double duration, Easing curve) {
    double start = 0;
    {
        auto o = object.lock();
        if (!o) {
            tasks->Remove(id);
            co_return;
        }
        start = o->GetProperty(field).AsNumber(0);
    }
    const double change = target - start;
    double elapsed = 0;
    // With duration 100 and steps of 30 the writes fall at 30, 60, 90 and 120. The last lies past
    // the end, so the exact target is written after the loop.
    while (elapsed <= duration) {
        elapsed += Delta();
        {
            auto o = object.lock();
            if (!o) {
                tasks->Remove(id);
                co_return;
            }
            o->SetProperty(field, Ease(curve, elapsed, start, change, duration));
        }
        co_await Yield();
    }
    if (auto o = object.lock()) {
        Value now = o->GetProperty(field);
        if (!(now.IsNumber() && now.AsNumber() == target)) o->SetProperty(field, target);
    }
    tasks->Remove(id);
}

}  // namespace

namespace Transition {

void Start(Easing curve, TaskTable& tasks, const Value& id, const std::shared_ptr<PropertyObject>& object,
           const std::string& field, const Value& target, const Value& duration) {
    if (!id.IsText())
        throw Error(std::string("Parameter `transitionId` must be a string, got type: `") + id.TypeName() +
                    "`");
    if (!target.IsNumber())
        throw Error(std::string("Parameter `targetValue` must be a number, got type: `") + target.TypeName() +
                    "`");
    // The type test comes first so that only a number is compared; Ease later divides by this
    // value.
    if (!duration.IsNumber() || duration.AsNumber() <= 0)
        throw Error("Parameter `duration` can't be zero or below it, got: `" + duration.ToString() + "`");
    tasks.Start(id.AsText(),
                RunTween(&tasks, id.AsText(), object, field, target.AsNumber(), duration.AsNumber(), curve));
}

}  // namespace Transition

}  // namespace Vesk
