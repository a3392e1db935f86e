#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace Vesk {

class CharacterData;

// Buying a locked character: the price in jam or in ingredients, whether the player can pay, the
// banner's texts, the count-down of the paid amount and the payment itself, which takes the
// currency and gives the character in one write of the save data. Also the ruby's unlock of the
// one ruby character.
class CharacterPurchase {
public:
    enum class Currency { Jam, Ingredients };

    // Ingredients asked for each jar of a jam price.
    static constexpr long long kIngredientJamMultiplier = 500;

    struct Def {
        std::shared_ptr<const CharacterData> character;
        TablePtr data;  // the save data
        // Writes the whole save data; true when written.
        std::function<bool(const TablePtr&)> writeSave;
    };
    explicit CharacterPurchase(Def def);

    // The jam price of a character bought with jam: its price text read as a whole number.
    static std::optional<long long> JamPrice(const CharacterData& character);
    // The price in the currency; nothing when the character is not sold for jam.
    std::optional<long long> Price(Currency currency) const;
    // What the player holds of the currency.
    double Balance(Currency currency) const;
    // Whether the player holds at least the price (the buy buttons are active only then).
    bool CanPay(Currency currency) const;

    struct BannerTexts {
        std::string banner;
        std::string banner2;
    };
    // The banner over a chosen currency: the price after the unlock word and what remains.
    BannerTexts Banner(Currency currency, const std::string& unlockWord,
                       const std::string& remainingWord) const;

    // The paid amount counted down on the currency's counter over 800 ms of frame time.
    class Countdown {
    public:
        Countdown(double start, double amount);
        // One frame; answers how many count sounds to play in it.
        int Advance(double frameMs);
        // What the counter shows now.
        double Shown() const;
        bool Done() const { return elapsed_ >= kDurationMs; }
        static constexpr double kDurationMs = 800;
        static constexpr double kSoundEveryMs = 70;

    private:
        double start_;
        double amount_;
        double elapsed_ = 0;
        double sinceSound_ = 0;
        long long counted_ = 0;
    };
    Countdown StartCountdown(Currency currency) const;

    // Takes the price and gives the character, written at once. The balance is checked again
    // here: a short balance (spent meanwhile) or a character owned already pays nothing, gives
    // nothing, writes nothing and answers false.
    bool Pay(Currency currency);

    // Whether the save data holds the character as owned.
    static bool IsOwnedIn(const CharacterData& character, const TablePtr& data);
    // The ruby banner's count: the rubies held over the one needed, such as "0/1".
    static std::string RubyCount(const TablePtr& data);
    // Marks the character owned and writes; true when written.
    static bool GiveCharacter(const CharacterData& character, const TablePtr& data,
                              const std::function<bool(const TablePtr&)>& writeSave);
    // With a ruby in hand: the ruby character owned, the ruby spent and noted as earned, in one
    // write. False (nothing changed) without a ruby or when `character` is not the ruby's.
    static bool UnlockWithRuby(const CharacterData& character, const TablePtr& data,
                               const std::function<bool(const TablePtr&)>& writeSave);

private:
    static const char* KeyOf(Currency currency);
    Def def_;
};

}  // namespace Vesk
