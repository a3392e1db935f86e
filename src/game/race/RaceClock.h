#pragma once

#include <string>

namespace Vesk {

// The one time base of a race: milliseconds of frame time since the race phase began. Everything
// that times, records or replays a runner reads it. Its text is rebuilt only when more than
// kTextRefreshMs have gathered, so a frame never formats it twice.
class RaceClock {
public:
    static constexpr double kTextRefreshMs = 10;

    // Adds one frame (ignored when negative or not finite).
    void Advance(double ms);
    double GetTime() const { return time_; }

    // Gathers frame time for the text; true when the text was rebuilt from the clock.
    bool RefreshText(double ms);
    const std::string& GetText() const { return text_; }

private:
    double time_ = 0;
    double sinceText_ = 0;
    std::string text_ = "0:00:00";
};

}  // namespace Vesk
