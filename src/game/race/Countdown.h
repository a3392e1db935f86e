#pragma once

#include <vector>

namespace Vesk {

// The count before a race: the get-set text leaves after 1 s, then 3, 2 and 1 appear after 2, 3
// and 4 s, and the start word at 5 s of frame time. A skip seen in the first second moves the
// count to 1001 ms at once.
//
// However long a frame is, no step is lost and none comes out of order: a step that is due is
// taken in the frame it falls due, at most one number per frame, so every number is on screen for
// at least one frame and the get-set text is always sent away. A countdown held back that way
// starts the race as soon as its last number has been shown.
class Countdown {
public:
    enum class Step { HideGetSet, Three, Two, One, Start };

    static constexpr double kHideGetSetAfter = 1000;
    static constexpr double kThreeAfter = 2000;
    static constexpr double kTwoAfter = 3000;
    static constexpr double kOneAt = 4000;
    static constexpr double kStartAt = 5000;
    static constexpr double kSkipTo = 1001;

    // One frame of `ms` milliseconds; the steps this frame takes, in order.
    std::vector<Step> Advance(double ms, bool skip);

    double Elapsed() const { return elapsed_; }
    bool Started() const { return next_ > static_cast<int>(Step::Start); }
    bool GetSetHidden() const { return next_ > static_cast<int>(Step::HideGetSet); }

    // The number a step shows ("3", "2", "1"); "" for the others.
    static const char* Word(Step step);

private:
    static bool IsDue(Step step, double elapsed);

    double elapsed_ = 0;
    int next_ = 0;  // the next step to take
};

}  // namespace Vesk
