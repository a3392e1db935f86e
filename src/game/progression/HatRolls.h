#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/core/TaskTable.h"
#include "engine/core/Value.h"
#include "game/progression/HatHub.h"

namespace Vesk {

class CharacterData;

// One prize handed out by a roll.
struct HatPrize {
    enum class Kind { Character, Ruby, Track, Emerald, Ingredients };
    Kind kind = Kind::Ingredients;
    std::string id;          // character id or track uid
    int amount = 0;          // ingredients; 1 for the others
    bool firstRoll = false;  // the gift of the first roll ever
    bool operator==(const HatPrize&) const = default;
};

// The won counts the hat screen shows.
struct HatCounts {
    int characters = 0;
    int charactersTotal = 0;
    int tracks = 0;
    int tracksTotal = 0;
    std::string charactersText;  // "3/7"
    std::string tracksText;      // "4/11"
    std::string rubyText;        // "0/1", "1/1"
};

// The hat's rolls and prizes: paying, the draws steered by the three roll counters, and the won
// counts. A screen drives it and shows what it reports through HatHub.
class HatRolls {
public:
    // Where draws come from; empty members: the game's seeded generator. `draw(lo, hi)` is a
    // uniform whole number with both bounds included; `shuffle` reorders a list in place.
    struct Random {
        std::function<int(int, int)> draw;
        std::function<void(std::vector<std::size_t>&)> shuffle;
    };
    struct Def {
        TablePtr data;                                           // the save data (required)
        TablePtr guids;                                          // GUIDS (required)
        std::vector<std::shared_ptr<CharacterData>> characters;  // the catalogue
        TaskTable* tasks = nullptr;                              // the hub's task table (required)
        HatHub* hub = nullptr;                                   // null: nothing shown
        Random random;
        std::function<bool(const TablePtr&)> write;  // empty: WriteSaveData
    };

    static constexpr int kJamPrice = 5;
    static constexpr int kEmeraldPrice = 1;
    static constexpr const char* kRollTask = "Make-a-hat-roll";
    static constexpr const char* kEmeraldRollTask = "buying-emerald-roll";

    explicit HatRolls(Def def);
    ~HatRolls();
    HatRolls(const HatRolls&) = delete;
    HatRolls& operator=(const HatRolls&) = delete;

    // The eleven hat tracks in their fixed order, without guids.
    static const std::vector<HatTrack>& TrackTable();

    // The "jam" and "emerald" buttons: pay and roll; false (and nothing paid) when the price is
    // not held or a roll is running.
    bool PayWithJam();
    bool PayWithEmerald();
    bool CanPayWithJam() const;
    bool CanPayWithEmerald() const;

    // Starts the roll task: the hat's animation, the draw after 500 ms, 2000 ms of show.
    void Roll();
    // The draw of one roll at once (what the roll task does after its first wait); answers the
    // prizes won, in the order won, and writes the save data.
    std::vector<HatPrize> Draw();

    // The emerald prize (also the reward of a video): +1 emerald and its pop-up.
    void AddEmerald();
    // Recounts what has been won; sets allDone once every prize is won.
    HatCounts UpdateUnlockLabels();
    bool AllDone() const { return allDone_; }
    int RollsMade() const { return number_; }

    // Where the hat is, for the pop-ups that start there.
    void SetHatPosition(double x, double y) {
        hatX_ = x;
        hatY_ = y;
    }

    const std::vector<std::string>& CommonCharacters() const { return common_; }
    const std::vector<std::string>& RareCharacters() const { return rare_; }
    const std::vector<std::string>& EpicCharacters() const { return epic_; }
    const std::vector<HatTrack>& Tracks() const { return tracks_; }
    // "guid_" and the character's guid.
    std::string CharacterKey(const std::string& id) const;

private:
    bool RollCharacter();
    bool RubyChance();
    bool RollTracksOrIngredients();
    bool Unlock(std::vector<std::string>& list, std::vector<std::string>* fallback = nullptr);
    bool UnlockTrack();
    void RolledIngredients();
    int UnlockedCharacters(const std::vector<std::string>& list) const;
    int UnlockedTracks() const;

    Task RollTask();
    Task EmeraldRollTask();
    int Draw(int lo, int hi);
    template <class T>
    void Shuffle(std::vector<T>& list);
    double Counter(const char* name);
    void SetCounter(const char* name, double value);
    TablePtr Player() const;
    TablePtr Hat() const;
    bool Write();

    Def def_;
    std::vector<std::string> common_, rare_, epic_;
    std::vector<std::pair<std::string, std::string>> characterKeys_;  // id, "guid_..."
    std::vector<HatTrack> tracks_;
    std::vector<HatPrize>* won_ = nullptr;  // the running draw's prizes
    int number_ = 0;
    bool allDone_ = false;
    double hatX_ = 0.5, hatY_ = 0.5;
};

}  // namespace Vesk
