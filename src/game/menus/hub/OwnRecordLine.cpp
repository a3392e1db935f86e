/*
 * Picks which of two records to show under a board, builds its caption, and cuts text at a byte
 * limit.
 */
#include "game/menus/hub/OwnRecordLine.h"

#include "engine/system/Util.h"

namespace Vesk {

namespace {
// Does not cover the empty text, which callers test separately.
bool NoTime(const std::string& t) {
    return t == "00:00:00" || t == "0:00:00";
}
}  // namespace

OwnRecordLine OwnRecordLine::Choose(const std::string& localTime, const std::string& localScore,
                                    const std::string& serviceTime, const std::string& serviceScore,
                                    int rank) {
    OwnRecordLine line;
    line.time = localTime;
    line.score = localScore;
    line.rank = rank;
    if (!NoTime(serviceTime) && !serviceTime.empty()) {
        // Without a usable local time the service's entry wins outright, whatever the comparison
        // says; otherwise it must be the smaller time. Time and score are replaced together so
        // that they stay from one run.
        const bool noLocal = localTime.empty() || NoTime(localTime);
        const auto smaller = Util::GetSmallerTimeString(serviceTime, localTime);
        if (noLocal || (smaller && *smaller == serviceTime)) {
            line.time = serviceTime;
            line.score = serviceScore;
            line.fromService = true;
        }
    }
    line.shown = !line.time.empty() && !NoTime(line.time);
    return line;
}

std::string OwnRecordLine::Caption(const std::string& yourBest) const {
    // Rank 3 puts "3. " before the words; rank 0 leaves them alone.
    return (rank > 0 ? std::to_string(rank) + ". " : std::string()) + yourBest;
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // For "aé" (3 bytes) and a limit of 2, byte 2 is a continuation byte, so the end steps back to
    // 1 and "a" remains.
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the sequence that would be split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace Vesk
