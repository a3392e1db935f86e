/*
 * Keeps race time and text refresh time as separate sums, so Advance must run before RefreshText
 * for the text to include the current frame.
 */
#include "game/race/RaceClock.h"

#include <cmath>

#include "engine/system/Util.h"

namespace Vesk {

namespace {
bool Usable(double ms) {
    return std::isfinite(ms) && ms > 0;
}
}  // namespace

void RaceClock::Advance(double ms) {
    if (Usable(ms)) time_ += ms;
}

bool RaceClock::RefreshText(double ms) {
    if (Usable(ms)) sinceText_ += ms;
    if (sinceText_ <= kTextRefreshMs) return false;
    text_ = Util::SecondsToTimeString(time_ / 1000);
    sinceText_ = 0;
    return true;
}

}  // namespace Vesk
