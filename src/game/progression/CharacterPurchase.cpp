/*
 * Prices a jam character in either currency, compares the price with the saved balance, and
 * carries out the payment on the save table. Price rests on JamPrice, and CanPay, Banner,
 * StartCountdown and Pay all rest on Price, so a character without a valid jam price can't be
 * bought through any of them. Nothing is cached: balances are read from the save table at each
 * call. StartCountdown therefore has to be called before Pay if the counter is to start from the
 * unpaid balance. GiveCharacter is the shared last step of both Pay and the ruby unlock.
 */
#include "game/progression/CharacterPurchase.h"

#include <cmath>

#include "engine/core/Error.h"
#include "game/progression/CharacterData.h"
#include "platform/Log.h"

namespace Vesk {

CharacterPurchase::CharacterPurchase(Def def) : def_(std::move(def)) {
    // The other methods use both pointers without checking them, so they are required here.
    // `writeSave` may be empty, in which case GiveCharacter answers false.
    if (!def_.character) throw Error("CharacterPurchase needs a `character`");
    if (!def_.data) throw Error("CharacterPurchase needs the save data");
}

const char* CharacterPurchase::KeyOf(Currency currency) {
    return currency == Currency::Jam ? "jam" : "ingredients";
}

std::optional<long long> CharacterPurchase::JamPrice(const CharacterData& character) {
    if (character.GetUnlockMethod() != std::optional<std::string>("jam")) return std::nullopt;
    double n = 0;
    // Only whole prices from 0 to 1e12 pass; "12.5" or "-3" means not for sale. The upper limit
    // keeps the price times 500 well inside a long long, and exact when converted to double.
    if (!character.GetPrice() || !ParseNumber(*character.GetPrice(), n) || !std::isfinite(n) || n < 0 ||
        n != std::floor(n) || n > 1e12)
        return std::nullopt;
    return static_cast<long long>(n);
}

std::optional<long long> CharacterPurchase::Price(Currency currency) const {
    std::optional<long long> jam = JamPrice(*def_.character);
    if (!jam) return std::nullopt;
    // A price of 20 jam is 10000 ingredients.
    return currency == Currency::Jam ? *jam : *jam * kIngredientJamMultiplier;
}

double CharacterPurchase::Balance(Currency currency) const {
    TablePtr player = def_.data->GetTable("player");
    return player ? player->GetNumber(KeyOf(currency), 0) : 0;
}

bool CharacterPurchase::CanPay(Currency currency) const {
    std::optional<long long> price = Price(currency);
    return price && static_cast<double>(*price) <= Balance(currency);
}

CharacterPurchase::BannerTexts CharacterPurchase::Banner(Currency currency, const std::string& unlockWord,
                                                         const std::string& remainingWord) const {
    const double price = static_cast<double>(Price(currency).value_or(0));
    const double left = Balance(currency) - price;
    if (currency == Currency::Jam)
        return {unlockWord + ":   " + FormatNumber(price),
                remainingWord + ": " + FormatNumber(left > 0 ? left : 0)};
    return {unlockWord + ": " + FormatNumber(price), remainingWord + ": " + FormatNumber(left)};
}

CharacterPurchase::Countdown::Countdown(double start, double amount) : start_(start), amount_(amount) {}

int CharacterPurchase::Countdown::Advance(double frameMs) {
    // The negated comparison ignores zero, negative and NaN frame times, any of which would upset
    // the running sum.
    if (Done() || !(frameMs > 0)) return 0;
    elapsed_ += frameMs;
    // Clamping makes a late last frame land on the full amount. With 100 to pay, 400 ms gives 50,
    // and any time from 800 ms on gives 100.
    const double clamped = std::min(elapsed_, kDurationMs);
    const long long shown = static_cast<long long>(std::floor(amount_ * clamped / kDurationMs));
    int sounds = 0;
    if (amount_ > 5) {
        // Many units: a steady tick, the time beyond each tick carried into the next.
        sinceSound_ += frameMs;
        // A loop rather than a single test, because one long frame can span several ticks: 150 ms
        // gives two sounds and carries 10 ms over.
        while (sinceSound_ >= kSoundEveryMs) {
            sinceSound_ -= kSoundEveryMs;
            ++sounds;
        }
    } else if (shown != counted_) {
        // With few units the sound follows the number: 3 units sound at about 267, 533 and 800 ms.
        // A frame that skips over several units still gives one sound.
        sounds = 1;
    }
    // Must come after the comparison above, which needs the count of the previous frame.
    counted_ = shown;
    return sounds;
}

double CharacterPurchase::Countdown::Shown() const {
    return start_ - static_cast<double>(counted_);
}

CharacterPurchase::Countdown CharacterPurchase::StartCountdown(Currency currency) const {
    return Countdown(Balance(currency), static_cast<double>(Price(currency).value_or(0)));
}

bool CharacterPurchase::Pay(Currency currency) {
    std::optional<long long> price = Price(currency);
    if (!price) {
        Log("CharacterPurchase: " + def_.character->GetId() + " has no price; nothing bought");
        return false;
    }
    // A second confirm (or a purchase racing the hat's gift) must not take the price again.
    if (IsOwnedIn(*def_.character, def_.data)) {
        Log("CharacterPurchase: " + def_.character->GetId() + " is owned already; nothing bought");
        return false;
    }
    if (!CanPay(currency)) {
        Log("CharacterPurchase: " + FormatNumber(Balance(currency)) + " " + KeyOf(currency) +
            " is short of " + FormatNumber(static_cast<double>(*price)) + " for " + def_.character->GetId() +
            "; nothing bought");
        return false;
    }
    // All refusals are behind this point. The price is taken before GiveCharacter runs, so the
    // single write there holds both the lower balance and the new character.
    TablePtr player = def_.data->Ensure("player");
    player->Set(KeyOf(currency), Balance(currency) - static_cast<double>(*price));
    return GiveCharacter(*def_.character, def_.data, def_.writeSave);
}

bool CharacterPurchase::IsOwnedIn(const CharacterData& character, const TablePtr& data) {
    TablePtr guids = data ? data->GetTable("guids") : nullptr;
    TablePtr owned = guids ? guids->GetTable("pc") : nullptr;
    // The key must match the one GiveCharacter sets, or bought characters would show as locked.
    return owned && owned->Get("guid_" + character.GetGuid()).Truthy();
}

std::string CharacterPurchase::RubyCount(const TablePtr& data) {
    TablePtr player = data ? data->GetTable("player") : nullptr;
    return FormatNumber(player ? player->GetNumber("ruby", 0) : 0) + "/1";
}

bool CharacterPurchase::GiveCharacter(const CharacterData& character, const TablePtr& data,
                                      const std::function<bool(const TablePtr&)>& writeSave) {
    if (!data) return false;
    // The table is changed before the write, so a false answer tells of the write and not of
    // ownership in memory.
    data->Ensure("guids")->Ensure("pc")->Set("guid_" + character.GetGuid(), true);
    return writeSave ? writeSave(data) : false;
}

bool CharacterPurchase::UnlockWithRuby(const CharacterData& character, const TablePtr& data,
                                       const std::function<bool(const TablePtr&)>& writeSave) {
    // This check and the ruby check below come before any value is set, so a refusal spends
    // nothing.
    if (!data || character.GetUnlockMethod() != std::optional<std::string>("ruby")) return false;
    TablePtr player = data->Ensure("player");
    if (!(player->GetNumber("ruby", 0) > 0)) return false;
    // The count is set to 0 rather than lowered by one, so every ruby held is spent.
    player->Set("ruby", 0);
    player->Set("rubyEarned", true);
    return GiveCharacter(character, data, writeSave);
}

}  // namespace Vesk
