#pragma once

#include <utility>
#include <vector>

namespace Vesk {

// One finger (or the mouse) in scene pixels: origin at the bottom left of the scene, y up.
struct TouchEvent {
    int id = 0;
    double x = 0;
    double y = 0;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Keys the game reacts to; everything else arrives as Other with the platform's code.
enum class KeyCode { Other, Escape, Back, Enter, Space, Left, Right, Up, Down, Backspace, F1 };

struct KeyEvent {
    KeyCode key = KeyCode::Other;
    int platformCode = 0;
};

// What the dispatcher needs of a scene node that owns a listener.
class SceneEventTarget {
public:
    virtual ~SceneEventTarget() = default;
    // Whether the node is drawn now: visible, with every node above it, in a tree marked as a scene.
    virtual bool IsShownInScene() const = 0;
    // The node's place in the draw order: one (local z, order of arrival) pair per level from the
    // root down, ending with (0, -infinity) for the node itself. A larger key draws later (on top).
    virtual std::vector<std::pair<double, double>> DrawKey() const = 0;
};

}  // namespace Vesk
