/*
 * Runs a two-phase handshake, one frame at a time, through the time values the runners show each
 * other. Phase one waits until the needed peers show zero or more; phase two trades client clocks
 * for the host's stamp and waits it out. Each Step checks the peers and the room before going on.
 * Nothing latches an outcome, so the caller stops stepping once it has one.
 */
#include "game/online/rooms/StartSynchronizer.h"

#include <algorithm>

#include "engine/core/Value.h"
#include "platform/Log.h"

namespace Vesk {

StartSynchronizer::StartSynchronizer(RoomService& service, SyncRunner player, std::vector<SyncRunner> others)
    : StartSynchronizer(service, std::move(player), std::move(others), Limits{}) {}

StartSynchronizer::StartSynchronizer(RoomService& service, SyncRunner player, std::vector<SyncRunner> others,
                                     Limits limits)
    : service_(service), player_(std::move(player)), others_(std::move(others)), limits_(limits) {
    const std::string hostId = service_.GetHostParticipantId();
    host_ = !hostId.empty() && hostId == service_.GetOwnParticipantId();
    // The pointer aims into the stored vector, not the argument, so that vector must not change
    // afterwards.
    for (const SyncRunner& r : others_)
        if (r.participant && r.participant->GetGpgId() == hostId) hostRunner_ = &r;
}

std::optional<StartSynchronizer::Result> StartSynchronizer::Fail(const std::string& error,
                                                                 const std::string& why) {
    Log("GameSharingService:SynchronizeStartTiming failed (" + error + "): " + why);
    return Result{false, error, 0, 0, 0};
}

int StartSynchronizer::ConnectedOthers() const {
    int n = 0;
    for (const SyncRunner& r : others_)
        if (r.participant && r.participant->IsConnected()) ++n;
    return n;
}

// Once this passes on a client, the host's runner and its participant are not null, which lets
// later code use them unchecked.
std::optional<StartSynchronizer::Result> StartSynchronizer::CommonFailures(int connected) {
    // A client that cannot see its host (none among the runners, or one that left) has no stamp
    // to wait for.
    if (!host_ && (!hostRunner_ || !hostRunner_->participant->IsConnected()))
        return Fail("host_disconnected", hostRunner_ ? "the host left" : "no runner is the host");
    if (host_ && connected == 0) return Fail("not_enough_players", "no other runner is connected");
    if (!service_.IsUsable()) return Fail("unknown", "the room is no longer usable");
    return std::nullopt;
}

std::optional<StartSynchronizer::Result> StartSynchronizer::Step(double deltaMs) {
    phaseMs_ += deltaMs;
    const int connected = ConnectedOthers();
    if (phase_ == 1) {
        if (auto f = CommonFailures(connected)) return f;
        bool complete = true;
        if (host_) {
            for (const SyncRunner& r : others_)
                if (r.participant && r.participant->IsConnected() && r.getTime() < 0) complete = false;
        } else {
            // The client shows zero first, because the host shows its own only after every
            // connected peer has; if both waited, neither would move.
            player_.setTime(0);
            complete = hostRunner_->getTime() >= 0;
        }
        if (!complete) {
            if (phaseMs_ > limits_.phaseTimeoutMs) return Fail("unknown", "the first phase took too long");
            return std::nullopt;
        }
        player_.setTime(0);
        phase_ = 2;
        phaseMs_ = 0;
        // A provisional deadline; phase two runs in this same frame and normally replaces it.
        deadline_ = service_.GetNetworkTimeMs() + limits_.marginMs;
        published_ = 0;
    }
    if (auto f = CommonFailures(connected)) return f;
    // Tested before the clock is read, so a network time that stays unknown still ends in a
    // timeout.
    if (phaseMs_ > limits_.phaseTimeoutMs) return Fail("unknown", "the second phase took too long");
    const double now = service_.GetNetworkTimeMs();
    // Without a network time there is nothing to agree on; the phase waits (and times out).
    if (now <= 0) return std::nullopt;
    return PhaseTwo(now);
}

std::optional<StartSynchronizer::Result> StartSynchronizer::PhaseTwo(double now) {
    if (host_) {
        // Delays are counted by runner key, so keys must differ: two peers sharing one would keep
        // the count short until the phase times out.
        if (static_cast<int>(delays_.size()) < ConnectedOthers()) {
            int connected = 0;
            double largest = 0;
            for (const SyncRunner& r : others_) {
                if (!r.participant || !r.participant->IsConnected()) continue;
                ++connected;
                const double time = r.getTime();
                // Zero is only the phase-one signal, not yet a clock reading.
                if (time <= 0) continue;
                double delay = now - time;
                if (delay < 0) continue;
                if (delay > limits_.maxDelayMs) {
                    Log("GameSharingService:SynchronizeStartTiming delay of " + r.key + " (" +
                        FormatNumber(delay) + " ms) taken as " + FormatNumber(limits_.maxDelayMs) + " ms");
                    delay = limits_.maxDelayMs;
                }
                delays_[r.key] = delay;
                largest = std::max(largest, delay);
            }
            if (static_cast<int>(delays_.size()) >= connected) {
                // With now at 100000 and a largest delay of 200, the default margin gives a stamp
                // of 101700.
                deadline_ = now + largest + limits_.marginMs;
                published_ = deadline_;
            } else {
                // Moves ahead with every frame, so the host cannot start while a peer is
                // unmeasured.
                deadline_ = now + limits_.marginMs;
            }
        } else {
            // Also reached when an unmeasured peer leaves and the count suffices; the previous
            // frame's deadline then becomes the stamp.
            published_ = deadline_;
        }
    } else if (!haveStamp_) {
        // Until the host shows a positive stamp the client shows its running clock; afterwards its
        // last shown value stays.
        const double time = hostRunner_->getTime();
        if (time <= 0) {
            published_ = now;
            deadline_ = now + limits_.marginMs;
        } else {
            if (time > now + limits_.maxStampAheadMs)
                return Fail("unknown", "the start stamp " + FormatNumber(time) + " is too far ahead of " +
                                           FormatNumber(now));
            deadline_ = time;
            haveStamp_ = true;
        }
    }
    player_.setTime(published_);
    if (deadline_ <= now) {
        Log("GameSharingService:SynchronizeStartTiming  timeToSetInRace: " + FormatNumber(deadline_) +
            "  local time: " + FormatNumber(now));
        // The last field is 0 if the stamp is met in the first frame that gets this far.
        return Result{true, "", deadline_, now, lastNow_};
    }
    lastNow_ = now;
    return std::nullopt;
}

}  // namespace Vesk
