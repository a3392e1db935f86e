/*
 * Overwrites one pose with another's values and leaves it unkeyed, with one zeroed mark per copied
 * slot.
 */
#include "platform/skeleton/SkeletonPose.h"

#include <algorithm>

namespace Vesk::platform {

void SkeletonPose::CopyValuesFrom(const SkeletonPose& other) {
    bones = other.bones;
    slots = other.slots;
    drawOrder = other.drawOrder;
    attachmentKeyed.assign(slots.size(), 0);
    drawOrderKeyed = false;
}

}  // namespace Vesk::platform
