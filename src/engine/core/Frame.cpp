#include "engine/core/Frame.h"

namespace Vesk {

namespace {
double& DeltaMs() {
    static double delta = 0;
    return delta;
}
}  // namespace

double Delta() { return DeltaMs(); }
void SetDelta(double ms) { DeltaMs() = ms; }

Task WaitMs(double ms) {
    double passed = 0;
    while (passed < ms) {
        co_await Yield();
        passed += Delta();
    }
}

}  // namespace Vesk
