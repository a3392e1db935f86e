#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/online/rooms/RoomService.h"

namespace Vesk {

// A runner of the race as the start synchronisation sees it: its participant (null for a bot)
// and its runner time, which the local runner publishes in its pre-race frames and a remote
// runner takes from the frames it receives.
struct SyncRunner {
    std::string key;
    std::shared_ptr<RealTimeParticipant> participant;
    std::function<double()> getTime;
    std::function<void(double)> setTime;
};

// Agrees one start moment in network time between the devices of a room, one step per frame.
// The clients publish 0, then their network time every frame; the host measures how far each
// client's time is behind its own and publishes the start stamp: its now, plus the largest delay,
// plus a margin. Every device waits until its network time reaches the stamp.
class StartSynchronizer {
public:
    struct Limits {
        double marginMs = 1500;
        // A peer whose time is further behind than this is taken as this far behind.
        double maxDelayMs = 5000;
        // A stamp further ahead of the client's clock than this is refused.
        double maxStampAheadMs = 8000;
        // Each of the two phases gives up after this much frame time.
        double phaseTimeoutMs = 20000;
    };
    struct Result {
        bool ok = false;
        std::string error;  // "unknown", "host_disconnected" or "not_enough_players"
        double startStamp = 0;
        // The network time of the frame that reached the stamp, and of the frame before it.
        double reachedAt = 0;
        double frameBefore = 0;
    };

    StartSynchronizer(RoomService& service, SyncRunner player, std::vector<SyncRunner> others);
    StartSynchronizer(RoomService& service, SyncRunner player, std::vector<SyncRunner> others, Limits limits);

    // One frame of `deltaMs`; the outcome once there is one.
    std::optional<Result> Step(double deltaMs);

    bool IsHost() const { return host_; }
    int GetPhase() const { return phase_; }
    double GetDeadline() const { return deadline_; }
    // The delays measured by the host, by runner key.
    const std::map<std::string, double>& GetDelays() const { return delays_; }

private:
    std::optional<Result> Fail(const std::string& error, const std::string& why);
    std::optional<Result> CommonFailures(int connected);
    int ConnectedOthers() const;
    std::optional<Result> PhaseTwo(double now);

    RoomService& service_;
    SyncRunner player_;
    std::vector<SyncRunner> others_;
    Limits limits_;
    bool host_ = false;
    const SyncRunner* hostRunner_ = nullptr;
    int phase_ = 1;
    double phaseMs_ = 0;
    double deadline_ = 0;
    double published_ = 0;
    double lastNow_ = 0;
    bool haveStamp_ = false;
    std::map<std::string, double> delays_;
};

}  // namespace Vesk
