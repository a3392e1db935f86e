#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>

namespace Vesk {

// What the desktop game service keeps between runs: every player's best score on every board
// (all time and in the current week) and every player's unlocked achievements. It is written to
// one file in the save folder; the file is outside input and is checked entry by entry when read.
struct ServiceStore {
    struct Entry {
        double best = 0;
        std::string metadata;
        long long week = 0;  // the week of weekBest (weeks since the epoch, starting on Mondays)
        double weekBest = 0;
        std::string weekMetadata;
    };
    // board id -> player id -> entry
    std::map<std::string, std::map<std::string, Entry>> boards;
    // player id -> unlocked achievement ids
    std::map<std::string, std::set<std::string>> achievements;

    // Limits of what a file may hold; longer texts and larger counts are refused when read.
    static constexpr std::size_t kMaxIdBytes = 128;
    static constexpr std::size_t kMaxMetadataBytes = 128;
    static constexpr std::size_t kMaxEntriesPerBoard = 10000;
    static constexpr std::size_t kMaxBoards = 1000;
    static constexpr std::size_t kMaxFileBytes = 8u * 1024u * 1024u;

    // Reads the file at `path` (":" names the save folder). A missing file is an empty store. A
    // damaged file (too large, not well-formed, another root) is refused with a logged line and
    // kept aside as "<path>.damaged"; the copy "<path>.bak" of the last write is read instead. A bad
    // board or entry is refused with a logged line and the others are kept. False when the main
    // file had to be refused.
    static bool Read(const std::string& path, ServiceStore& out);
    // Writes the whole store atomically, then the same again as "<path>.bak".
    static bool Write(const std::string& path, const ServiceStore& store);
};

}  // namespace Vesk
