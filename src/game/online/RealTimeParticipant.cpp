/*
 * Holds two separate lists of run frames: those set here are appended and stay, while received
 * ones are read by 1-based position and dropped from the front once used.
 */
#include "game/online/RealTimeParticipant.h"

namespace Vesk {

RealTimeParticipant::RealTimeParticipant(std::string id, std::string displayName)
    : id_(std::move(id)), displayName_(std::move(displayName)) {}

void RealTimeParticipant::SetPreRaceData(const std::string& characterId) {
    preRaceCharacter_ = characterId;
}

void RealTimeParticipant::SetInRaceData(double x, double y, double t, int a, double aF) {
    sent_.push_back(RunFrame{x, y, t, a, aF, RunFrame::All});
}

std::optional<RunFrame> RealTimeParticipant::GetInRaceData(int n) const {
    if (n < 1 || n > GetInRaceDataCount()) return std::nullopt;
    return received_[static_cast<std::size_t>(n - 1)];
}

// Later frames move down: after popping 2, the former frame 3 is frame 1.
void RealTimeParticipant::PopInRaceData(int n) {
    for (int i = 0; i < n && !received_.empty(); ++i) received_.pop_front();
}

}  // namespace Vesk
