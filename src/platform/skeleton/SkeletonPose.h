#pragma once

#include <cstdint>
#include <vector>

namespace Vesk::platform {

// A bone's pose relative to its parent: degrees, skeleton units, factors.
struct BoneLocal {
    float rotation = 0;
    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    float shearX = 0, shearY = 0;
};

// A slot's colour (0..1 each) and the interned name of its attachment (-1: none).
struct SlotState {
    float r = 1, g = 1, b = 1, a = 1;
    int attachment = -1;
};

// Everything an animation can change: the local pose of every bone and slot and the draw order.
// The keyed marks say which discrete values an animation set, so that a cross-fade knows whose
// attachment to show.
struct SkeletonPose {
    std::vector<BoneLocal> bones;
    std::vector<SlotState> slots;
    std::vector<int> drawOrder;  // slot indices, back to front
    std::vector<std::uint8_t> attachmentKeyed;
    bool drawOrderKeyed = false;

    // Copies the values of `other` and clears the keyed marks.
    void CopyValuesFrom(const SkeletonPose& other);
};

}  // namespace Vesk::platform
