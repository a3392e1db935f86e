/*
 * Runs endless back-and-forth animations of a single numeric property. RotateObject and
 * ScaleObject only settle the task name and limits; the motion itself is the Oscillate coroutine
 * they start in the table, which takes one step per resume. The coroutine keeps a plain pointer to
 * the table, so the table must outlive it.
 */
#include "engine/tween/NodeAnimations.h"

#include <cstdlib>

#include "engine/core/Frame.h"

namespace Vesk {

namespace {

// Moves one property back and forth between two limits; shared by rocking and pulsing.
Task Oscillate(TaskTable* tasks, std::string name, std::weak_ptr<PropertyObject> object, std::string field,
               double firstTarget, double low, double high, double slowness) {
    bool upwards = true;
    double target = firstTarget;
    for (;;) {
        {
            // The strong reference lives only in this block; held across the yield, it would keep
            // the object alive.
            auto o = object.lock();
            if (!o) {
                tasks->Remove(name);
                co_return;
            }
            double value = o->GetProperty(field).AsNumber(0);
            // For example, Delta() 14 with slowness 700 moves 0.02; slowness must be above zero.
            double step = Delta() / slowness;
            if (upwards) {
                value += step;
                // The value is not clamped: it passes the limit by up to one step and turns on the
                // next frame.
                if (value > target) {
                    upwards = false;
                    target = low;
                }
            } else {
                value -= step;
                if (value < target) {
                    upwards = true;
                    target = high;
                }
            }
            o->SetProperty(field, value);
        }
        co_await Yield();
    }
}

// A null object or an id that is not text leaves just the suffix, so such objects share one task
// name.
std::string DefaultName(const std::shared_ptr<PropertyObject>& object, const char* suffix) {
    Value id = object ? object->GetProperty("id") : Value();
    return (id.IsText() ? id.AsText() : std::string()) + suffix;
}

}  // namespace

void RotateObject(TaskTable& tasks, const std::shared_ptr<PropertyObject>& object,
                  std::optional<std::string> name, std::optional<double> firstLimit, double low, double high,
                  double slowness) {
    std::string taskName = name ? *name : DefaultName(object, "-rotate");
    double first = firstLimit ? *firstLimit : static_cast<double>(std::rand() % 3 + 1);
    tasks.Start(taskName, Oscillate(&tasks, taskName, object, "rotation", first, low, high, slowness));
}

void ScaleObject(TaskTable& tasks, const std::shared_ptr<PropertyObject>& object,
                 std::optional<std::string> name, double minimum, double maximum, double slowness) {
    std::string taskName = name ? *name : DefaultName(object, "-scale");
    tasks.Start(taskName, Oscillate(&tasks, taskName, object, "scale", maximum, minimum, maximum, slowness));
}

}  // namespace Vesk
