#pragma once

#include <memory>
#include <string>

#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "engine/meta/PropertyObject.h"
#include "engine/tween/Easing.h"

namespace Vesk {

// Easing tweens of one named numeric property. Each tween is a task kept in the given table under
// `id` (replacing a task of that name) and advanced by the table's owner once per frame: the first
// resume reads the start value, every resume adds Delta() and writes the curve's value while the
// elapsed time before the step is at most the duration, and the resume after that writes the
// target exactly and removes the entry. The tween holds its object weakly: once the object is gone
// the tween writes nothing and removes its entry.
//
// Bad arguments raise "Parameter `transitionId` must be a string, got type: `<kind>`",
// "Parameter `targetValue` must be a number, got type: `<kind>`" or
// "Parameter `duration` can't be zero or below it, got: `<duration>`" and store nothing.
namespace Transition {

void Start(Easing curve, TaskTable& tasks, const Value& id, const std::shared_ptr<PropertyObject>& object,
           const std::string& field, const Value& target, const Value& duration);

#define VESK_TRANSITION_CURVE(Name)                                                                    \
    inline void Name(TaskTable& tasks, const Value& id, const std::shared_ptr<PropertyObject>& object, \
                     const std::string& field, const Value& target, const Value& duration) {           \
        Start(Easing::Name, tasks, id, object, field, target, duration);                               \
    }
VESK_TRANSITION_CURVE(Linear)
VESK_TRANSITION_CURVE(EaseInQuad)
VESK_TRANSITION_CURVE(EaseOutQuad)
VESK_TRANSITION_CURVE(EaseInOutQuad)
VESK_TRANSITION_CURVE(EaseInCubic)
VESK_TRANSITION_CURVE(EaseOutCubic)
VESK_TRANSITION_CURVE(EaseInOutCubic)
VESK_TRANSITION_CURVE(EaseInQuart)
VESK_TRANSITION_CURVE(EaseOutQuart)
VESK_TRANSITION_CURVE(EaseInOutQuart)
VESK_TRANSITION_CURVE(EaseInQuint)
VESK_TRANSITION_CURVE(EaseOutQuint)
VESK_TRANSITION_CURVE(EaseInOutQuint)
VESK_TRANSITION_CURVE(EaseInSine)
VESK_TRANSITION_CURVE(EaseOutSine)
VESK_TRANSITION_CURVE(EaseInOutSine)
VESK_TRANSITION_CURVE(EaseInExpo)
VESK_TRANSITION_CURVE(EaseOutExpo)
VESK_TRANSITION_CURVE(EaseInOutExpo)
#undef VESK_TRANSITION_CURVE

}  // namespace Transition

}  // namespace Vesk
