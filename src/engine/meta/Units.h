#pragma once

namespace Vesk {

class View;

// The game's units as scene code reads them. The game points this at its one View; tests set the
// numbers directly, so logic tests run without a window.
class Units {
public:
    // Reads every value from the view from now on (null: back to the set numbers).
    static void UseView(const View* view);
    // Fixed numbers for tests and tools: one normalized unit in design pixels, the top of the screen,
    // the resolution coefficient. The aspect coefficient follows from the top.
    static void Set(double normalizedUnit, double top, double coefficient);

    static double ToPixels(double normalized);
    static double ToNormalized(double pixels);
    static double GetTop();
    static double GetCoefficient();
    static double GetAspectCoefficient();
};

}  // namespace Vesk
