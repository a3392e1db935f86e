#pragma once

#include <string>

namespace Vesk {

// The player's own line under a records board: the better of the local record and the service's
// entry of the player, with the player's rank on the service.
struct OwnRecordLine {
    bool shown = false;
    bool fromService = false;
    std::string time, score;
    int rank = 0;

    // "00:00:00" and "0:00:00" are the service's "no time"; equal times keep the local record.
    static OwnRecordLine Choose(const std::string& localTime, const std::string& localScore,
                                const std::string& serviceTime, const std::string& serviceScore, int rank);
    // The caption: "<rank>. " (only for a rank above 0) and the words.
    std::string Caption(const std::string& yourBest) const;
};

// Cuts a text to at most `maxBytes` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

}  // namespace Vesk
