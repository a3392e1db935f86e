/*
 * Walks a cursor through the steps in enum order as frame time adds up; Advance returns the steps
 * taken and leaves showing them to its caller.
 */
#include "game/race/Countdown.h"

#include <cmath>

namespace Vesk {

bool Countdown::IsDue(Step step, double t) {
    switch (step) {
        case Step::HideGetSet:
            return t > kHideGetSetAfter;
        case Step::Three:
            return t > kThreeAfter;
        case Step::Two:
            return t > kTwoAfter;
        case Step::One:
            return t >= kOneAt;
        case Step::Start:
            return t >= kStartAt;
    }
    return false;
}

const char* Countdown::Word(Step step) {
    switch (step) {
        case Step::Three:
            return "3";
        case Step::Two:
            return "2";
        case Step::One:
            return "1";
        default:
            return "";
    }
}

// One call with 6000 ms returns HideGetSet and Three; the next three calls return Two, One and
// Start, even with 0 ms.
std::vector<Countdown::Step> Countdown::Advance(double ms, bool skip) {
    std::vector<Step> taken;
    if (Started()) return taken;
    // A NaN added here would make every later comparison false and stall the count for good.
    if (std::isfinite(ms) && ms > 0) elapsed_ += ms;
    // The target is 1001 because HideGetSet needs more than 1000.
    if (skip && elapsed_ < kHideGetSetAfter) elapsed_ = kSkipTo;
    bool numberShown = false;
    while (!Started()) {
        const auto step = static_cast<Step>(next_);
        if (!IsDue(step, elapsed_)) break;
        const bool isNumber = step == Step::Three || step == Step::Two || step == Step::One;
        // The start word replaces the last number, so it too waits for a frame of its own.
        if ((isNumber || step == Step::Start) && numberShown) break;
        taken.push_back(step);
        ++next_;
        if (isNumber) numberShown = true;
    }
    return taken;
}

}  // namespace Vesk
