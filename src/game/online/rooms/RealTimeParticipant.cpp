/*
 * Keeps one player's room record: frames handed over locally go both into a kept history and into
 * an outbox, while frames from a peer go into an inbox that the race reads from its old end.
 * ReceiveInRaceData and ReceiveFinish refuse non-finite numbers and clamp the rest before storing.
 * When a list is full its oldest frame makes room for the new one, so the memory held stays
 * bounded.
 */
#include "game/online/rooms/RealTimeParticipant.h"

#include <algorithm>
#include <cmath>

namespace Vesk {

RealTimeParticipant::RealTimeParticipant(std::string id, std::string displayName)
    : id_(std::move(id)), displayName_(std::move(displayName)) {}

void RealTimeParticipant::SetDisconnected(bool v) {
    disconnected_ = v;
    // One way only: clearing the flag does not connect the participant again, SetConnected must do
    // that.
    if (v) connected_ = false;
}

void RealTimeParticipant::SetPreRaceData(const std::string& characterId) {
    preRaceCharacter_ = characterId;
}

void RealTimeParticipant::SetInRaceData(double x, double y, double t, int a, double aF) {
    const RunFrame frame{x, y, t, a, aF, RunFrame::All};
    if (static_cast<int>(sent_.size()) >= MAX_SENT_KEPT) sent_.erase(sent_.begin());
    sent_.push_back(frame);
    // A service that never sends (no room) must not let the outbox grow for ever.
    if (static_cast<int>(outgoing_.size()) >= MAX_QUEUED_FRAMES) outgoing_.erase(outgoing_.begin());
    outgoing_.push_back(frame);
}

std::vector<RunFrame> RealTimeParticipant::TakeOutgoingInRaceData() {
    std::vector<RunFrame> out;
    out.swap(outgoing_);
    return out;
}

std::optional<RunFrame> RealTimeParticipant::GetInRaceData(int n) const {
    if (n < 1 || n > GetInRaceDataCount()) return std::nullopt;
    return received_[static_cast<std::size_t>(n - 1)];
}

void RealTimeParticipant::PopInRaceData(int n) {
    for (int i = 0; i < n && !received_.empty(); ++i) received_.pop_front();
}

bool RealTimeParticipant::ReceiveInRaceData(const RunFrame& frame) {
    // std::clamp would let a NaN through, because ordered comparisons with it are false, so this
    // test has to come first.
    if (!std::isfinite(frame.x) || !std::isfinite(frame.y) || !std::isfinite(frame.t) ||
        !std::isfinite(frame.aF))
        return false;
    if (frame.a < 0 || frame.a > 8) return false;
    RunFrame f = frame;
    f.fields = RunFrame::All;
    f.x = std::clamp(f.x, -MAX_COORDINATE, MAX_COORDINATE);
    f.y = std::clamp(f.y, -MAX_COORDINATE, MAX_COORDINATE);
    // -1 is the "no time yet" of a runner; nothing below it means anything.
    f.t = std::clamp(f.t, -1.0, MAX_FRAME_TIME);
    f.aF = std::clamp(f.aF, 0.0, MAX_ANIMATION_FACTOR);
    if (static_cast<int>(received_.size()) >= MAX_QUEUED_FRAMES) received_.pop_front();
    received_.push_back(f);
    return true;
}

bool RealTimeParticipant::ReceiveFinish(double timeMs, double ingredients) {
    if (!std::isfinite(timeMs) || !std::isfinite(ingredients)) return false;
    time_ = std::clamp(timeMs, 0.0, MAX_RACE_TIME_MS);
    // 12.7 counts as 12, and -0.5 floors to -1 and is then raised to 0. Clamping before the cast
    // keeps the value within long long.
    ingredients_ = static_cast<long long>(std::clamp(std::floor(ingredients), 0.0, double(MAX_INGREDIENTS)));
    finished_ = true;
    return true;
}

}  // namespace Vesk
