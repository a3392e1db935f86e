#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Vesk {

// One result card of a race: the runner it belongs to and what the finish handling wrote on it.
struct FinishCard {
    static constexpr double kUnfinishedTime = 666000.0;

    const void* runner = nullptr;  // the runner object itself; null: a free card
    std::string name;
    std::string character;
    bool isEnemy = false;
    bool remote = false;        // a remote player of a room
    bool disconnected = false;  // a remote player who left the race
    bool grey = false;
    double time = kUnfinishedTime;
    int ingredients = 0;
    bool finished = false;
    bool visible = false;
    double referenceTime = 0;  // the fastest time when the card was shown
};

// Hands the result cards to the runners and handles every finisher: who cuts the tape, the order
// of the cards and when the results start. Runners are told apart by the runner object, never by
// name or character, so two runners sharing a character still keep their own cards.
class FinishHandling {
public:
    // What the finish handling asks of the race interface around it; any may be empty.
    struct Listener {
        std::function<void()> showSkipLabel;
        std::function<void()> hideSkipLabel;
        std::function<void()> startResults;
        std::function<void(const FinishCard&)> cardShown;
    };

    explicit FinishHandling(int places, Listener listener = {});

    // Gives the runner the first free card; the index of that card, or -1 when none is free (or
    // the runner has one already).
    int AddParticipant(const void* runner, std::string name, std::string character, bool isEnemy,
                       bool remote = false);
    // Removes every card without a runner, walking from the end.
    void RemoveEmptyScoreInterfaces();
    // The cards sorted by time, slowest first (equal times keep their order).
    std::vector<FinishCard> GetTimeSortedGameInterfaces() const;

    // The local player has crossed the finish line; true when every card has finished.
    bool DisplayScore(const void* player, double time, int ingredients, bool singleGame,
                      const std::function<void()>& cutTape);
    // An opponent has finished; true when every card has finished.
    bool EnemyReachedGoal(const void* opponent, double time, int ingredients,
                          const std::function<void()>& cutTape);
    // A remote player has left the race: its card turns grey with no time; nothing when the
    // runner has no card. A dropped runner never cuts the tape.
    std::optional<bool> DropScoreInterface(const void* opponent);
    // Marks the runner of a room as gone (it no longer keeps the player from cutting the tape).
    void SetDisconnected(const void* runner);

    const std::vector<FinishCard>& Cards() const { return cards_; }
    const FinishCard* CardOf(const void* runner) const;
    bool PlayerInFinishLine() const { return playerInFinishLine_; }
    bool AllEnemiesFinished() const { return allEnemiesFinished_; }
    bool AllFinished() const;
    // 1-based place of the runner among the finished cards by time; 0 when not finished.
    int PlaceOf(const void* runner) const;

    // A name for the HUD: longer than 18 bytes shows its first 15 bytes and "...", never cutting
    // a character in two.
    static std::string LabelName(const std::string& name);

private:
    FinishCard* Find(const void* runner);
    void Order();
    void ShowCard(FinishCard& card, double reference);

    std::vector<FinishCard> cards_;
    Listener listener_;
    const void* player_ = nullptr;
    bool playerInFinishLine_ = false;
    bool allEnemiesFinished_ = false;
};

}  // namespace Vesk
