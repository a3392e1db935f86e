#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "game/online/rooms/RaceDataService.h"
#include "game/online/rooms/RoomService.h"
#include "game/online/rooms/StartSynchronizer.h"
#include "game/race/PlayerEntry.h"

namespace Vesk {

class CharacterData;

// The game service's real-time part as the game uses it: forms rooms (quick match, friends, an
// accepted invitation), runs the players handshake one pass per frame, agrees the start moment of
// a race and streams the local runner's frames. It stands on a room service (the broker's client,
// or anything else that forms rooms).
class RealTimeRooms : public RaceDataService {
public:
    using Characters = std::vector<std::shared_ptr<const CharacterData>>;
    struct Callbacks {
        std::function<void(const std::string& errorType)> onFail;
        std::function<void()> onSuccessIsHost;
        std::function<void()> onSuccessNotHost;
        std::function<void()> onPass;
        std::function<void(bool isHost)> onAllConnected;
    };
    // A quick game gives up on a participant's character or its ready message after this long.
    static constexpr double QUICK_WAIT_LIMIT_MS = 60000;

    // `frameMs` gives the last frame's duration (default: the engine's); `ownCharacter` the
    // player's selected character (default: the save data's `selectedCharacterId`).
    explicit RealTimeRooms(std::shared_ptr<RoomService> service, std::function<double()> frameMs = {},
                           std::function<std::string()> ownCharacter = {});

    RoomService& Service() { return *service_; }
    const std::shared_ptr<RoomService>& GetService() const { return service_; }
    // Once per frame: the room service's own poll.
    void Update() { service_->Update(); }

    // Automatic matching with 1 .. maxPlayers - 1 others; a variant above 2147483647 raises.
    void QuickGame(int maxPlayers = 2, double variant = 1);
    // A room for 1 .. 3 invited friends; a variant above 2147483647 raises.
    void FriendsGame(double variant = 1);
    // Accepts a waiting invitation.
    void InvitationGame();
    // Starts a handshake afresh.
    void ClearFriendRoom();
    // One pass of the players handshake; true only when the room has failed (after `onFail`).
    bool SetGamePlayers(std::vector<PlayerEntry>& players, const Characters& characters,
                        std::map<std::string, bool>& usedCharacters, const Callbacks& callbacks,
                        const std::string& gameType);
    bool IsAllFullyConnected() const { return allFullyConnected_; }
    bool IsRoomReady() const { return roomReady_; }
    const std::string& GetRoomErrorType() const { return roomErrorType_; }

    // Agrees the start moment, yielding once per frame; `count` is how many of `others` have a
    // participant. A failure's type is kept as the room error type.
    static BasicTask<StartSynchronizer::Result> SynchronizeStartTiming(RealTimeRooms* self, int count,
                                                                       SyncRunner player,
                                                                       std::vector<SyncRunner> others);
    StartSynchronizer::Limits syncLimits;

    // RaceDataService
    void UpdateInRaceData(RealTimeParticipant& participant, double x, double y, double timeMs, int animation,
                          double animationFactor) override;
    double GetSetDataTimer() const override { return setDataTimer_; }
    void SetSetDataTimer(double ms) override { setDataTimer_ = ms; }
    double GetTimeNowCacheMilliseconds() const override { return service_->GetNetworkTimeMs(); }

    // The first character of `characters` that no connected entry runs and that may run as a
    // bot; when none is free, the first that may run as a bot; null only for a list without one.
    static std::shared_ptr<const CharacterData> FreeBotCharacter(const Characters& characters,
                                                                 const std::map<std::string, bool>& used);

private:
    static std::uint32_t CheckVariant(double variant, const char* operation);
    void FailRoom(const std::string& type);
    int FindEntry(std::vector<PlayerEntry>& players, const RealTimeParticipant& p, bool own,
                  std::map<std::string, bool>& used, bool& pass);
    void CharacterStage(const RealTimeParticipant& p, PlayerEntry& e, const Characters& characters,
                        std::map<std::string, bool>& used, bool quick, bool& pass);
    void ReadyStage(const RealTimeParticipant& p, PlayerEntry& e, bool isHost, const std::string& hostId,
                    bool quick, bool& pass);

    std::shared_ptr<RoomService> service_;
    std::function<double()> frameMs_;
    std::function<std::string()> ownCharacter_;
    double setDataTimer_ = 0;
    bool allFullyConnected_ = false;
    bool roomReady_ = false;
    std::string roomErrorType_ = "unknown";
    bool failedThisPass_ = false;
};

}  // namespace Vesk
