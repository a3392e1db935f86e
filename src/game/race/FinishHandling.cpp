/*
 * Keeps one card per runner and updates it as runners finish or drop out. DisplayScore records the
 * local player and reveals the cards finished so far; EnemyReachedGoal records an opponent and
 * reveals its card only once the player is in. Both re-sort the cards slowest first, so the
 * fastest time is at the back, and both ask for the results when no card is left unfinished.
 * Sorting replaces the card storage, so card pointers and indices do not outlast it.
 */
#include "game/race/FinishHandling.h"

#include <algorithm>

#include "platform/Log.h"

namespace Vesk {

FinishHandling::FinishHandling(int places, Listener listener) : listener_(std::move(listener)) {
    cards_.resize(places > 0 ? static_cast<std::size_t>(places) : 0);
}

int FinishHandling::AddParticipant(const void* runner, std::string name, std::string character, bool isEnemy,
                                   bool remote) {
    // A null runner marks a free card, so it can't be registered, and a runner that already has a
    // card gets no second one.
    if (!runner || Find(runner)) return -1;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        FinishCard& card = cards_[i];
        if (card.runner) continue;
        card.runner = runner;
        card.name = std::move(name);
        card.character = std::move(character);
        card.isEnemy = isEnemy;
        card.remote = remote;
        return static_cast<int>(i);
    }
    return -1;
}

// A free card counts as unfinished, so one left in the list would keep AllFinished false. Walking
// from the end keeps the indices still to be visited valid after an erase.
void FinishHandling::RemoveEmptyScoreInterfaces() {
    for (std::size_t i = cards_.size(); i-- > 0;) {
        if (!cards_[i].runner) cards_.erase(cards_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::vector<FinishCard> FinishHandling::GetTimeSortedGameInterfaces() const {
    std::vector<FinishCard> sorted = cards_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const FinishCard& a, const FinishCard& b) { return a.time > b.time; });
    return sorted;
}

void FinishHandling::Order() {
    cards_ = GetTimeSortedGameInterfaces();
}

FinishCard* FinishHandling::Find(const void* runner) {
    if (!runner) return nullptr;
    for (FinishCard& card : cards_)
        if (card.runner == runner) return &card;
    return nullptr;
}

const FinishCard* FinishHandling::CardOf(const void* runner) const {
    return const_cast<FinishHandling*>(this)->Find(runner);
}

bool FinishHandling::AllFinished() const {
    // An empty list answers true.
    return std::all_of(cards_.begin(), cards_.end(), [](const FinishCard& c) { return c.finished; });
}

int FinishHandling::PlaceOf(const void* runner) const {
    const FinishCard* card = CardOf(runner);
    if (!card || !card->finished) return 0;
    int place = 1;
    // Only strictly faster times count, so equal times share a place: 50000, 50000 and 60000 give
    // places 1, 1 and 3.
    for (const FinishCard& other : cards_)
        if (&other != card && other.finished && other.time < card->time) ++place;
    return place;
}

void FinishHandling::ShowCard(FinishCard& card, double reference) {
    // Both fields are written before the listener is called, because it reads them from the card.
    card.visible = true;
    card.referenceTime = reference;
    if (listener_.cardShown) listener_.cardShown(card);
}

bool FinishHandling::DisplayScore(const void* player, double time, int ingredients, bool singleGame,
                                  const std::function<void()>& cutTape) {
    player_ = player;
    playerInFinishLine_ = true;
    FinishCard* mine = Find(player);
    if (mine) {
        mine->time = time;
        mine->ingredients = ingredients;
        mine->finished = true;
    }
    // A runner who left the room does not keep the player from cutting the tape.
    bool first = true;
    for (const FinishCard& card : cards_) {
        if (&card == mine || !card.finished) continue;
        if (card.remote && card.disconnected) continue;
        first = false;
    }
    if (first && cutTape) cutTape();
    Order();
    if (!cards_.empty()) {
        // Times 52000, 666000 (unfinished) and 48000 are sorted to 666000, 52000, 48000; the back
        // gives 48000 as the reference, and the cards are shown from there upwards, skipping the
        // unfinished one.
        const double fastest = cards_.back().time;
        for (std::size_t i = cards_.size(); i-- > 0;)
            if (cards_[i].finished) ShowCard(cards_[i], fastest);
    }
    const bool all = AllFinished();
    if (all) {
        if (listener_.startResults) listener_.startResults();
    } else if (singleGame && listener_.showSkipLabel) {
        listener_.showSkipLabel();
    }
    return all;
}

bool FinishHandling::EnemyReachedGoal(const void* opponent, double time, int ingredients,
                                      const std::function<void()>& cutTape) {
    bool first = true;
    FinishCard* mine = Find(opponent);
    // A runner reported in twice keeps its first result and starts nothing again.
    if (mine && mine->finished && !mine->grey) return AllFinished();
    for (const FinishCard& card : cards_)
        if (&card != mine && card.finished) first = false;
    if (mine) {
        mine->time = time;
        mine->ingredients = ingredients;
        mine->finished = true;
        // Before the player is in, the result is only stored; DisplayScore shows it later.
        if (playerInFinishLine_) {
            Order();
            // The card is looked up again because Order has replaced the storage that the earlier
            // pointer referred to.
            if (FinishCard* shown = Find(opponent)) ShowCard(*shown, cards_.back().time);
        }
    }
    if (first && cutTape) cutTape();
    allEnemiesFinished_ = std::all_of(cards_.begin(), cards_.end(), [this](const FinishCard& c) {
        // The null check on player_ matters until DisplayScore has set it, as free cards have a
        // null runner too.
        return c.finished || (player_ && c.runner == player_) || !c.isEnemy;
    });
    const bool all = AllFinished();
    if (all) {
        if (listener_.hideSkipLabel) listener_.hideSkipLabel();
        if (listener_.startResults) listener_.startResults();
    }
    return all;
}

void FinishHandling::SetDisconnected(const void* runner) {
    // The card stays unfinished here, so AllFinished goes on waiting for it; DropScoreInterface is
    // what also closes the card.
    if (FinishCard* card = Find(runner)) card->disconnected = true;
}

std::optional<bool> FinishHandling::DropScoreInterface(const void* opponent) {
    FinishCard* card = nullptr;
    for (std::size_t i = cards_.size(); i-- > 0;)
        if (cards_[i].runner == opponent && opponent) {
            card = &cards_[i];
            break;
        }
    if (!card) return std::nullopt;
    Log("drop: " + card->character);
    // Grey must be set before the call below, or a card already finished would be turned away as a
    // repeated report.
    card->grey = true;
    card->disconnected = true;
    return EnemyReachedGoal(opponent, FinishCard::kUnfinishedTime, 0, nullptr);
}

std::string FinishHandling::LabelName(const std::string& name) {
    if (name.size() <= 18) return name;
    // 15 bytes and three dots make up the 18 allowed. If bytes 14 and 15 form one character, the
    // cut moves back to 14 and the label has 17 bytes.
    std::size_t cut = 15;
    // Step back over continuation bytes so a character of several bytes stays whole.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "...";
}

}  // namespace Vesk
