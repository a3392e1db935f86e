#pragma once

namespace Vesk {

class RealTimeParticipant;

// What the local runner of an online race needs of the game service to stream its run: sending a
// frame, the network clock and the time of the last pre-race send.
class RaceDataService {
public:
    virtual ~RaceDataService() = default;
    // Sends one run frame; x and y are multiplied by the view's aspect coefficient first.
    virtual void UpdateInRaceData(RealTimeParticipant& participant, double x, double y, double timeMs,
                                  int animation, double animationFactor) = 0;
    virtual double GetSetDataTimer() const = 0;
    virtual void SetSetDataTimer(double ms) = 0;
    // The network time in ms; 0 while none is known.
    virtual double GetTimeNowCacheMilliseconds() const = 0;
};

}  // namespace Vesk
