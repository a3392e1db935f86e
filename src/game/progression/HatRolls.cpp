/*
 * Runs the hat's prize draws on the save data: a payment takes jam or an emerald and starts a
 * timed task, and that task makes one draw that marks characters or tracks as won or adds a ruby,
 * an emerald or ingredients. Three counters kept in the save, goodRoll, reRoll and missedRoll,
 * steer the odds from one draw to the next. The prize methods change the save tables, append to
 * the list behind won_ and tell the hub if there is one. Draw sets won_ before calling them and
 * writes the save after them.
 */
#include "game/progression/HatRolls.h"

#include <cmath>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/system/Util.h"
#include "game/progression/CharacterData.h"
#include "game/save/DataTable.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

// RolledIngredients picks one of these with equal chance; its draw bounds of 1 to 5 must match the
// number of entries.
constexpr int kIngredientAmounts[] = {525, 550, 600, 650, 700};
// How far above the hat its pop-ups start.
constexpr double kPopUpRise = 0.16;

}  // namespace

const std::vector<HatTrack>& HatRolls::TrackTable() {
    static const std::vector<HatTrack> table = {
        {"Cloud1", "auvn8n", "ec95lh", "Hat_Cloud1", "fennokHatTrack", ""},
        {"Cloud2", "b8hiit", "ec95lh", "Hat_Cloud2", "fennokHatTrack", ""},
        {"Pumpkin", "bnggaf", "ec95lh", "Hat_Pumpkin", "fennokHatTrack", ""},
        {"River", "dlball", "ec95lh", "Hat_River", "fennokHatTrack", ""},
        {"PineWood", "h1m094", "ec95lh", "Hat_PineWood", "fennokHatTrack", ""},
        {"Hat1", "shqznz", "w7u84y", "ZappelsIslandHat_Hat1", "zappelHatTrack", ""},
        {"Hat2", "ray0hg", "w7u84y", "ZappelsIslandHat_Hat2", "zappelHatTrack", ""},
        {"Hat3", "ig0655", "w7u84y", "ZappelsIslandHat_Hat3", "zappelHatTrack", ""},
        {"Hat4", "1qepdf", "w7u84y", "ZappelsIslandHat_Hat4", "zappelHatTrack", ""},
        {"Hat5", "tzeuv2", "w7u84y", "ZappelsIslandHat_Hat5", "zappelHatTrack", ""},
        {"Hat6", "aygrba", "w7u84y", "ZappelsIslandHat_Hat6", "zappelHatTrack", ""},
    };
    return table;
}

HatRolls::HatRolls(Def def) : def_(std::move(def)) {
    if (!def_.data) throw Error("Missing parameter: `data` required by hat interface.");
    if (!def_.guids) throw Error("Missing parameter: `guids` required by hat interface.");
    if (!def_.tasks) throw Error("Missing parameter: `menuState` required by hat interface.");
    for (const auto& c : def_.characters) {
        // Null entries are skipped. A price other than "rare" or "epic", or no price at all, puts
        // the character in the common list.
        if (!c || c->GetUnlockMethod().value_or("") != "hat") continue;
        const std::string price = c->GetPrice().value_or("");
        (price == "rare" ? rare_ : price == "epic" ? epic_ : common_).push_back(c->GetId());
        // Unlock and the counts look up ownership through this key, so every id in the three lists
        // needs its pair here.
        characterKeys_.emplace_back(c->GetId(), "guid_" + c->GetGuid());
    }
    // Each track is copied, so the static table keeps its empty guids.
    for (HatTrack t : TrackTable()) {
        TablePtr entry = def_.guids->GetTable(t.guidName);
        Value guid = entry ? entry->Get("guid") : Value();
        // A guid held as a number becomes text, because the save keys are built as "guid_" plus
        // text.
        if (guid.IsNumber()) guid = FormatNumber(guid.AsNumber());
        if (!guid.IsText() || guid.AsText().empty()) {
            // Without a guid the track could never be marked won; it is left out of the prizes.
            Log("HatInterface: no identifier " + t.guidName + ", the track is not a prize");
            continue;
        }
        t.guid = guid.AsText();
        tracks_.push_back(std::move(t));
    }
    TablePtr player = Player();
    // A ruby in hand counts as earned, so RubyChance will not give a second one after this one is
    // spent.
    if (player->GetNumber("ruby") > 0 && !player->GetBool("rubyEarned")) {
        player->Set("rubyEarned", true);
        Write();
    }
    // Sets allDone_ from the save at once; otherwise CanPayWithJam would accept jam with nothing
    // left to win until the next draw.
    UpdateUnlockLabels();
}

HatRolls::~HatRolls() {
    // The roll tasks refer to this object; they must not outlive it in the hub's table.
    if (def_.tasks) {
        def_.tasks->Remove(kRollTask);
        def_.tasks->Remove(kEmeraldRollTask);
    }
}

TablePtr HatRolls::Player() const {
    return def_.data->Ensure("player");
}

TablePtr HatRolls::Hat() const {
    return Player()->Ensure("hat");
}

bool HatRolls::Write() {
    return def_.write ? def_.write(def_.data) : WriteSaveData(def_.data);
}

int HatRolls::Draw(int lo, int hi) {
    const int r = def_.random.draw ? def_.random.draw(lo, hi) : Util::RandomInt(lo, hi);
    // A scripted source that strays outside the bounds must not index past a table.
    return r < lo ? lo : r > hi ? hi : r;
}

// Shuffles a list of indices and rebuilds the list from it, so one scripted shuffle serves
// character ids and tracks alike. Without a script it goes from the last place down to the second
// and swaps each with a drawn place from 1 to i; the minus one turns places into indices. An index
// past the end is dropped, and the size check then leaves the list as it was.
template <class T>
void HatRolls::Shuffle(std::vector<T>& list) {
    std::vector<std::size_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (def_.random.shuffle) {
        def_.random.shuffle(order);
    } else {
        for (std::size_t i = order.size(); i >= 2; --i) {
            const std::size_t j = static_cast<std::size_t>(Draw(1, static_cast<int>(i)));
            std::swap(order[i - 1], order[j - 1]);
        }
    }
    std::vector<T> shuffled;
    shuffled.reserve(list.size());
    for (std::size_t i : order)
        if (i < list.size()) shuffled.push_back(list[i]);
    // A shuffle that lost or doubled entries keeps the old order.
    if (shuffled.size() == list.size()) list = std::move(shuffled);
}

// A counter as a whole number of 0 or more; anything else in the save counts as 0.
double HatRolls::Counter(const char* name) {
    // A missing counter is normal and reads as 0 without a log entry. A fraction is cut, so 2.7
    // reads as 2.
    const Value v = Hat()->Get(name);
    if (v.IsNil()) return 0;
    const double n = v.AsNumber(-1);
    if (!std::isfinite(n) || n < 0) {
        Log(std::string("HatInterface: damaged roll counter ") + name + " read as 0");
        Hat()->Set(name, 0);
        return 0;
    }
    return std::floor(n);
}

void HatRolls::SetCounter(const char* name, double value) {
    Hat()->Set(name, value < 0 ? 0 : value);
}

std::string HatRolls::CharacterKey(const std::string& id) const {
    for (const auto& [cid, key] : characterKeys_)
        if (cid == id) return key;
    return "";
}

// allDone_ closes only the jam payment. An emerald is still accepted when everything is won, and
// such a roll ends in an emerald or ingredients.
bool HatRolls::CanPayWithJam() const {
    return !allDone_ && Player()->GetNumber("jam") >= kJamPrice;
}

bool HatRolls::CanPayWithEmerald() const {
    return Player()->GetNumber("emerald") >= kEmeraldPrice;
}

bool HatRolls::PayWithJam() {
    // The roll task stays in the table until its show ends, so a second touch during that time
    // pays nothing.
    if (!CanPayWithJam() || def_.tasks->Has(kRollTask)) return false;
    TablePtr player = Player();
    player->Set("jam", player->GetNumber("jam") - kJamPrice);
    if (def_.hub) {
        def_.hub->UpdateLabels();
        def_.hub->AddJamRibbons();
    }
    Roll();
    return true;
}

bool HatRolls::PayWithEmerald() {
    if (!CanPayWithEmerald() || def_.tasks->Has(kRollTask) || def_.tasks->Has(kEmeraldRollTask)) return false;
    def_.tasks->Start(kEmeraldRollTask, EmeraldRollTask());
    return true;
}

// Pays inside a task of its own, so the payment can come later than the touch. The roll task is
// looked up again too, since PayWithJam does not check for this task and may have started a roll
// meanwhile; then no emerald is taken.
Task HatRolls::EmeraldRollTask() {
    TablePtr player = Player();
    // The price is checked again: the emerald may have gone since the touch.
    if (player->GetNumber("emerald") >= kEmeraldPrice && !def_.tasks->Has(kRollTask)) {
        player->Set("emerald", player->GetNumber("emerald") - kEmeraldPrice);
        if (def_.hub) {
            def_.hub->UpdateLabels();
            def_.hub->AddJamRibbons();
        }
        Roll();
    }
    def_.tasks->Remove(kEmeraldRollTask);
    // Nothing here awaits, so this co_return is what makes the function a coroutine.
    co_return;
}

void HatRolls::Roll() {
    ++number_;
    def_.tasks->Start(kRollTask, RollTask());
}

// Holds kRollTask for about 2500 ms, which is what blocks further payments. The draw comes before
// the long wait, so the prizes are already saved if the task is removed during the show.
Task HatRolls::RollTask() {
    if (def_.hub) def_.hub->PlayHatAnimation("unlock", false);
    co_await WaitMs(500);
    Draw();
    co_await WaitMs(2000);
    Log("Rolled times: " + std::to_string(number_));
    if (def_.hub) def_.hub->PlayHatAnimation("idle", true);
    def_.tasks->Remove(kRollTask);
}

std::vector<HatPrize> HatRolls::Draw() {
    std::vector<HatPrize> won;
    won_ = &won;
    // Every counter is read once up front, so a damaged one is mended whichever way the roll goes.
    for (const char* name : {"goodRoll", "reRoll", "missedRoll"}) SetCounter(name, Counter(name));
    TablePtr player = Player();
    bool firstRollPrize = false;
    TablePtr tutorials = player->GetTable("tutorials");
    // The gift needs a tutorials table in the save. The flag is set even when no common or rare
    // character was left to give, so the gift is tried once.
    if (tutorials && !tutorials->Get("firstRoll").Truthy()) {
        firstRollPrize = Unlock(common_, &rare_);
        // Unlock appends its prize before it returns true, so back() has an entry here.
        if (firstRollPrize) won.back().firstRoll = true;
        tutorials->Set("firstRoll", true);
        UpdateUnlockLabels();
        Write();
    }
    const int r1 = Draw(1, 200);
    const int r2 = Draw(3, 4);
    // Luck gives a character roll for r1 from 146 to 200, 55 chances in 200, but not once goodRoll
    // has reached 2, until ingredients reset it. Misses force one: with missedRoll at 3 not yet,
    // at 4 when r2 is 3, at 5 for certain. The force also applies after a first-roll gift, which
    // is otherwise the only prize.
    if ((!firstRollPrize && r1 > 145 && Counter("goodRoll") < 2) || r2 < Counter("missedRoll")) {
        if (!RollCharacter()) RollTracksOrIngredients();
    } else if (!firstRollPrize) {
        RollTracksOrIngredients();
    }
    UpdateUnlockLabels();
    Write();
    // The list is a local of this call, so the pointer must not outlive it. AddEmerald can also
    // run outside a draw and relies on null then.
    won_ = nullptr;
    return won;
}

// Epic has 20 chances in 100, rare 30 and common 50. Epic falls back to rare, rare to common, and
// both then to the ruby. Common falls back to rare only when every track is won; before that, an
// exhausted common list fails here and Draw goes on to tracks, emerald or ingredients.
bool HatRolls::RollCharacter() {
    const int r = Draw(1, 100);
    bool won = false;
    if (r > 80) {
        Log("epic character");
        won = Unlock(epic_, &rare_) || RubyChance();
    } else if (r > 50) {
        Log("rare character");
        won = Unlock(rare_, &common_) || RubyChance();
    } else if (UnlockedTracks() == static_cast<int>(tracks_.size())) {
        won = Unlock(common_, &rare_);
    } else {
        won = Unlock(common_);
    }
    if (won) SetCounter("missedRoll", 0);
    return won;
}

// Reached when an epic or rare roll finds no character left. The odds are 3 in 20, for 18, 19 and
// 20, and rubyEarned stays set after the ruby is spent, so it is not won again.
bool HatRolls::RubyChance() {
    TablePtr player = Player();
    if (player->GetNumber("ruby") > 0) {
        player->Set("rubyEarned", true);
        Write();
        return false;
    }
    const int r = Draw(1, 20);
    if (r > 17 && !player->GetBool("rubyEarned")) {
        player->Set("ruby", player->GetNumber("ruby") + 1);
        player->Set("rubyEarned", true);
        Write();
        if (won_) won_->push_back({HatPrize::Kind::Ruby, "ruby", 1, false});
        if (def_.hub) {
            def_.hub->EnableItem("ruby", "1", hatX_, hatY_ + kPopUpRise, HatItemTarget::Banner);
            def_.hub->GuideToMagrel();
            def_.hub->UpdateLabels();
        }
        return true;
    }
    return false;
}

// Takes the first id not yet owned from the shuffled list, so owned characters are passed over and
// the missing ones are equally likely. The fallback counts only when the list has none left; false
// means that neither had one. The save is not written here but by Draw.
bool HatRolls::Unlock(std::vector<std::string>& list, std::vector<std::string>* fallback) {
    Shuffle(list);
    if (fallback) Shuffle(*fallback);
    TablePtr owned = def_.data->Ensure("guids")->Ensure("pc");
    auto firstMissing = [&](const std::vector<std::string>& from) -> std::string {
        for (const auto& id : from)
            if (!owned->Get(CharacterKey(id)).Truthy()) return id;
        return "";
    };
    std::string id = firstMissing(list);
    if (id.empty() && fallback) id = firstMissing(*fallback);
    if (id.empty()) return false;
    owned->Set(CharacterKey(id), true);
    if (won_) won_->push_back({HatPrize::Kind::Character, id, 1, false});
    if (def_.hub) def_.hub->EnableCharacter(id, id + "hat-unlock", hatX_, hatY_ + kPopUpRise);
    SetCounter("goodRoll", Counter("goodRoll") + 1);
    SetCounter("reRoll", 0);
    return true;
}

// Values 1 to 139 try a track, 181 to 200 an emerald, and the rest give ingredients. Ingredients
// also stand in when no track is left or reRoll is already 1, so a second rolled emerald needs a
// character or ingredients in between; a track does not clear reRoll. False means a miss, and both
// kinds of miss raise missedRoll.
bool HatRolls::RollTracksOrIngredients() {
    const int r = Draw(1, 200);
    if (r < 140 && UnlockTrack()) {
        UpdateUnlockLabels();
        SetCounter("missedRoll", 0);
        return true;
    }
    if (r > 180 && Counter("reRoll") < 1) {
        SetCounter("reRoll", Counter("reRoll") + 1);
        SetCounter("missedRoll", Counter("missedRoll") + 1);
        AddEmerald();
    } else {
        RolledIngredients();
    }
    return false;
}

bool HatRolls::UnlockTrack() {
    Shuffle(tracks_);
    TablePtr won = def_.data->Ensure("guids")->Ensure("hat");
    // Tracks without a guid were left out by the constructor; they would all share the bare key
    // "guid_" here.
    for (const HatTrack& t : tracks_) {
        const std::string key = "guid_" + t.guid;
        Log("Hat guide: " + key);
        if (won->Get(key).Truthy()) continue;
        won->Set(key, true);
        Write();
        if (won_) won_->push_back({HatPrize::Kind::Track, t.uid, 1, false});
        if (def_.hub) def_.hub->EnableTrack(t, hatX_, hatY_ + kPopUpRise);
        return true;
    }
    return false;
}

// Does not write the save; the caller has to.
void HatRolls::AddEmerald() {
    TablePtr player = Player();
    player->Set("emerald", player->GetNumber("emerald") + 1);
    if (won_) won_->push_back({HatPrize::Kind::Emerald, "emerald", 1, false});
    if (def_.hub) {
        def_.hub->EnableItem("emerald", "1", hatX_, hatY_ + kPopUpRise, HatItemTarget::Counter);
        def_.hub->UpdateLabels();
    }
}

void HatRolls::RolledIngredients() {
    SetCounter("goodRoll", 0);
    SetCounter("reRoll", 0);
    // Draw clamps to its bounds, so the index stays within 0 to 4; a draw of 3 gives 600.
    const int amount = kIngredientAmounts[Draw(1, 5) - 1];
    TablePtr player = Player();
    player->Set("ingredients", player->GetNumber("ingredients") + amount);
    if (won_) won_->push_back({HatPrize::Kind::Ingredients, "ingredients", amount, false});
    if (def_.hub) def_.hub->UpdateLabels();
    SetCounter("missedRoll", Counter("missedRoll") + 1);
    if (def_.hub)
        def_.hub->EnableItem("ingredients", std::to_string(amount), hatX_, hatY_ + kPopUpRise,
                             HatItemTarget::Default);
}

int HatRolls::UnlockedCharacters(const std::vector<std::string>& list) const {
    // A null table on the way means that nothing is won yet, and the count stays 0.
    TablePtr owned = def_.data->GetTable("guids") ? def_.data->GetTable("guids")->GetTable("pc") : nullptr;
    int n = 0;
    for (const auto& id : list)
        if (owned && owned->Get(CharacterKey(id)).Truthy()) ++n;
    return n;
}

int HatRolls::UnlockedTracks() const {
    TablePtr won = def_.data->GetTable("guids") ? def_.data->GetTable("guids")->GetTable("hat") : nullptr;
    int n = 0;
    for (const auto& t : tracks_)
        if (won && won->Get("guid_" + t.guid).Truthy()) ++n;
    return n;
}

HatCounts HatRolls::UpdateUnlockLabels() {
    HatCounts c;
    c.tracks = UnlockedTracks();
    c.tracksTotal = static_cast<int>(tracks_.size());
    c.characters = UnlockedCharacters(common_) + UnlockedCharacters(rare_) + UnlockedCharacters(epic_);
    c.charactersTotal = static_cast<int>(common_.size() + rare_.size() + epic_.size());
    TablePtr player = Player();
    const double ruby = player->GetNumber("ruby");
    const bool rubyEarned = player->GetBool("rubyEarned");
    // allDone_ is set here and not cleared again. An empty prize list counts as complete, since 0
    // equals 0.
    if ((ruby > 0 || rubyEarned) && c.tracks == c.tracksTotal && c.characters == c.charactersTotal)
        allDone_ = true;
    c.charactersText = std::to_string(c.characters) + "/" + std::to_string(c.charactersTotal);
    c.tracksText = std::to_string(c.tracks) + "/" + std::to_string(c.tracksTotal);
    // A spent ruby still shows as won: none held gives "1/1" with rubyEarned and "0/1" without it.
    c.rubyText = (rubyEarned && ruby <= 0) ? "1/1" : FormatNumber(ruby) + "/1";
    return c;
}

}  // namespace Vesk
