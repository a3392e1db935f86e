/*
 * Checks how characters are unlocked: the lock state, badge and hint a character shows, what it
 * costs, and how a payment or the ruby changes the save data. Most tests build a character from
 * one XML element and pair it with a small save table, so whatever a purchase changes can be read
 * back from that table. A payment goes from the price through a count-down, which is for show, to
 * Pay, which looks at the balance again and hands the save to a write function. The last two tests
 * cover loading a character list and checking button names.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/core/Error.h"
#include "game/progression/CharacterCatalogue.h"
#include "game/progression/CharacterData.h"
#include "game/progression/CharacterLockRules.h"
#include "game/progression/CharacterPurchase.h"

using Vesk::CharacterData;
using Vesk::CharacterLockRules;
using Vesk::CharacterPurchase;
using Vesk::Table;
using Vesk::TablePtr;
using Currency = Vesk::CharacterPurchase::Currency;

namespace {

// Builds the identifier table with guids that can be predicted from the names: the prefix is cut
// off and a letter put in front, so pc_pirra gets "Gpirra" (n + 3) and map_police gets "Mpolice"
// (n + 4). The expected keys below, such as guid_Gpirra, depend on this. The seven map names are
// also the 7 in the gorsel hint, so adding one here changes that total.
TablePtr Guids() {
    auto g = Table::Make();
    for (const char* n : {"pc_pirra", "pc_sulo", "pc_gorsel", "pc_whimpet", "pc_fennokmamma", "pc_tobrick",
                          "pc_magrel", "pc_wandrel", "pc_ruska", "pc_odd", "pc_free"})
        g->Set(n, Table::Make({{"guid", std::string("G") + (n + 3)}}));
    for (const char* n : {"map_police", "map_gorsel1", "map_gorsel2", "map_gorsel3", "map_gorsel4",
                          "map_gorsel5", "map_gorsel6"})
        g->Set(n, Table::Make({{"guid", std::string("M") + (n + 4)}}));
    return g;
}

// Parses a single element into a character. The XML document is local and gone on return, so the
// tests use the character without its source. A parse failure is reported but does not stop the
// test, because EXPECT is used in a function that returns a value.
std::shared_ptr<CharacterData> Character(const std::string& element) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(element.c_str()));
    return std::make_shared<CharacterData>(nullptr, doc.document_element(), Guids());
}

// The smallest save the rules need: balances, no ruby, and an empty table of owned characters. The
// selected character is "free", which is what makes the <free> element come out as Selected.
// Tables for found map characters and tent parts are left out, so a test that needs them calls
// Ensure first.
TablePtr Save(double jam, double ingredients) {
    return Table::Make({{"selectedCharacterId", "free"},
                        {"player", Table::Make({{"jam", jam}, {"ingredients", ingredients}, {"ruby", 0}})},
                        {"guids", Table::Make({{"pc", Table::Make()}})}});
}

std::string Tr(const std::string& key) {
    return "<" + key + ">";
}

// Counts the writes of the save data and keeps what was written.
struct Writes {
    int count = 0;
    TablePtr last;
    // The returned function holds a pointer to this object, so the Writes must outlive the
    // purchase that calls it. It returns true to report the write as successful.
    std::function<bool(const TablePtr&)> Fn() {
        return [this](const TablePtr& t) {
            ++count;
            // A deep copy freezes the save as it was at the moment of writing. Keeping the pointer
            // would let later changes to the live table show up in the checks.
            last = t->DeepCopy();
            return true;
        };
    }
};

}  // namespace

// Ownership is a flag in the save, while the lock state also looks at the unlock method and the
// selection. The free character is not owned, yet is Selected because the save names it. An unlock
// method the rules do not know leaves the character Locked rather than open.
TEST(CharacterLockRules, StatesFollowOwnershipMethodAndSelection) {
    struct Case {
        const char* element;
        bool owned;
        CharacterLockRules::State state;
    } cases[] = {
        {R"(<pirra unlock="jam" price="3" guidName="pc_pirra"/>)", false, CharacterLockRules::State::Locked},
        {R"(<pirra unlock="jam" price="3" guidName="pc_pirra"/>)", true,
         CharacterLockRules::State::Available},
        {R"(<free guidName="pc_free"/>)", false, CharacterLockRules::State::Selected},
        {R"(<odd unlock="bought-elsewhere" guidName="pc_odd"/>)", false, CharacterLockRules::State::Locked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto ch = Character(c.element);
        auto data = Save(0, 0);
        // Ownership is stored under "guid_" plus the character's guid, not under its id: pirra is
        // owned through guid_Gpirra.
        if (c.owned) data->GetTable("guids")->GetTable("pc")->Set("guid_" + ch->GetGuid(), true);
        EXPECT_EQ(CharacterLockRules::IsOwned(*ch, data), c.owned);
        EXPECT_EQ(CharacterLockRules::StateOf(*ch, data), c.state);
    }
}

TEST(CharacterLockRules, EachOfTheFiveMethodsHasItsBadgeAndLock) {
    struct Case {
        const char* method;
        Vesk::TextureCell badge, lock;
    } cases[] = {
        {"jam", {0.6875, 0.5, 0.124, 0.125}, {0.9375, 0.5, 0.0625, 0.0625}},
        {"achievement", {0.8125, 0.5, 0.124, 0.125}, {0.9375, 0.5625, 0.0625, 0.0625}},
        {"found", {0.5625, 0.5, 0.124, 0.125}, {0.9375, 0.625, 0.0625, 0.0625}},
        {"hat", {0.4375, 0.5, 0.124, 0.125}, {0.875, 0.626, 0.0625, 0.062}},
        {"ruby", {0.3135, 0.5, 0.12, 0.125}, {0.5, 0.626, 0.0625, 0.062}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        auto look = CharacterLockRules::LookFor(c.method);
        // ASSERT rather than EXPECT, since the next lines dereference the result and it is empty
        // for an unknown method.
        ASSERT_TRUE(look);
        EXPECT_EQ(look->badge, c.badge);
        EXPECT_EQ(look->lock, c.lock);
    }
    // A method outside the five has no look at all, so callers must test the result before drawing
    // from it.
    EXPECT_FALSE(CharacterLockRules::LookFor("bought-elsewhere"));
}

// The hint is the translated price text, followed by a progress line for some characters. Gorsel
// counts true flags among the seven map names in the identifiers: police and gorsel3 make 2, while
// fisher is not among them. Whimpet counts all four entries of the map table, the false one
// included. Fennokmamma takes jam collected less jam bought, 150 - 110 = 40. Tobrick counts two
// tent parts of 6. Wandrel has no progress line.
TEST(CharacterLockRules, ProgressHints) {
    auto data = Save(0, 0);
    auto player = data->GetTable("player");
    player->Set("totalJam", 150);
    player->Set("boughtJam", 110);
    auto map = data->GetTable("guids")->Ensure("map");
    map->Set("guid_Mpolice", true);
    map->Set("guid_Mgorsel3", true);
    map->Set("guid_Mgorsel4", false);  // not found: only true counts for gorsel
    map->Set("guid_Mfisher", true);
    auto parts = data->GetTable("guids")->Ensure("tentParts");
    parts->Set("guid_tentPart1", true);
    parts->Set("guid_tentPart2", true);
    struct Case {
        const char* element;
        std::string hint;
    } cases[] = {
        {R"(<gorsel unlock="found" price="kqhkkh" guidName="pc_gorsel"/>)", "<kqhkkh>\n<eqrgqj>: 2 / 7"},
        {R"(<whimpet unlock="achievement" price="xigiuz" guidName="pc_whimpet"/>)",
         "<xigiuz>\n<eqrgqj>: 4 / 32"},
        {R"(<fennokmamma unlock="achievement" price="ndjcbw" guidName="pc_fennokmamma"/>)",
         "<ndjcbw>\n<6i9a5w> 40 / 100"},
        {R"(<tobrick unlock="achievement" price="dl9sh2" guidName="pc_tobrick"/>)",
         "<dl9sh2>\n<eqrgqj>: 2 / 6"},
        {R"(<wandrel unlock="found" price="lmqr18" guidName="pc_wandrel"/>)", "<lmqr18>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(CharacterLockRules::ProgressHint(*Character(c.element), data, Guids(), Tr), c.hint);
    }
    // Counts are shown as they are, beyond the total too.
    player->Set("boughtJam", 0);
    // cases[2] is fennokmamma, so reordering the table above breaks this check. With nothing
    // bought, all 150 jars count.
    EXPECT_EQ(CharacterLockRules::ProgressHint(*Character(cases[2].element), data, Guids(), Tr),
              "<ndjcbw>\n<6i9a5w> 150 / 100");
}

TEST(CharacterLockRules, ScrollTargetStaysInsideTheRow) {
    // 12 buttons a quarter screen wide on a 16:9 display: span 0.25 * (12 - 1.5) = 2.625.
    const double span = 0.25 * (12 - 0.25 * 12 / 2);
    // Worked through: 0.25 / 2.625 is about 0.095, so the offset is 0.41 - 0.095 = 0.315, and (1.0
    // - 0.315) / 2.625 gives about 26.1 percent.
    EXPECT_NEAR(CharacterLockRules::ScrollPercent(1.0, 0.25, 1, 12),
                (1.0 - (0.41 - 0.25 / span)) / span * 100, 1e-9);
    // The same formula gives about -12 for position 0 and about 121 for 3.5, so both ends of the
    // clamp are really reached.
    EXPECT_EQ(CharacterLockRules::ScrollPercent(0, 0.25, 1, 12), 0);      // would be below 0
    EXPECT_EQ(CharacterLockRules::ScrollPercent(3.5, 0.25, 1, 12), 100);  // would be above 100
    // No length to scroll over: w * N / 2 == N.
    EXPECT_EQ(CharacterLockRules::ScrollPercent(1.0, 2.0, 1, 12), 0);
    // No buttons, or a zero third argument, must also give 0 instead of a division by zero.
    EXPECT_EQ(CharacterLockRules::ScrollPercent(1.0, 0.25, 1, 0), 0);
    EXPECT_EQ(CharacterLockRules::ScrollPercent(1.0, 0.25, 0, 12), 0);
}

// One price serves both currencies: 30 jam costs 30 * 500 = 15000 ingredients. The save holds
// exactly enough jam and one ingredient too few, which puts both balances right at the limit.
TEST(CharacterPurchase, PricesBalancesAndBanners) {
    auto ch = Character(R"(<sulo unlock="jam" price="30" guidName="pc_sulo"/>)");
    auto data = Save(30, 14999);
    // No write function is given, because this part only reads prices and banners and never pays.
    CharacterPurchase buy({ch, data, nullptr});
    EXPECT_EQ(buy.Price(Currency::Jam), 30);
    EXPECT_EQ(buy.Price(Currency::Ingredients), 15000);
    EXPECT_TRUE(buy.CanPay(Currency::Jam));  // jam equal to the price
    EXPECT_FALSE(buy.CanPay(Currency::Ingredients));
    auto jam = buy.Banner(Currency::Jam, "Unlock", "Left");
    EXPECT_EQ(jam.banner, "Unlock:   30");
    EXPECT_EQ(jam.banner2, "Left: 0");
    auto ing = buy.Banner(Currency::Ingredients, "Unlock", "Left");
    EXPECT_EQ(ing.banner, "Unlock: 15000");
    // The banner is worked out even when the balance is too small, so what is left can be
    // negative: 14999 - 15000 = -1. Whether the player can pay has to be asked through CanPay.
    EXPECT_EQ(ing.banner2, "Left: -1");

    // A price must be a whole number that is not negative, and the method must be jam. The save
    // below is rich enough for any of these, so a refusal can come only from the price or the
    // method.
    for (const char* element : {R"(<a unlock="jam" price="lots" guidName="pc_pirra"/>)",
                                R"(<a unlock="jam" price="-2" guidName="pc_pirra"/>)",
                                R"(<a unlock="jam" price="2.5" guidName="pc_pirra"/>)",
                                R"(<a unlock="hat" price="3" guidName="pc_pirra"/>)"}) {
        SCOPED_TRACE(element);
        CharacterPurchase none({Character(element), Save(100, 100000), nullptr});
        EXPECT_FALSE(none.Price(Currency::Jam));
        EXPECT_FALSE(none.CanPay(Currency::Jam));
        EXPECT_FALSE(none.Pay(Currency::Jam));
    }
}

// Advance returns how many sounds are due for the frame. A small amount gives one per unit, while
// larger amounts are held to one every 70 ms, so 15000 sounds no more often than 50. With 30 ms
// frames, dropping the time beyond 70 ms would mean a sound every third frame, at most 9 instead
// of 11.
TEST(CharacterPurchase, CountdownSounds) {
    struct Case {
        double amount;
        double frameMs;
        int sounds;
    } cases[] = {
        {3, 25, 3},                                 // one sound a unit
        {3, 16, 3},      {5, 25, 5}, {50, 25, 11},  // every 70 ms: 800 / 70
        {50, 30, 11},                               // the time beyond 70 ms carried over
        {15000, 25, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        CharacterPurchase::Countdown countdown(100000, c.amount);
        int sounds = 0, frames = 0;
        double lastShown = countdown.Shown();
        EXPECT_EQ(lastShown, 100000);
        // The frame limit makes a count-down that never ends fail the checks below instead of
        // hanging the test run.
        while (!countdown.Done() && frames < 1000) {
            sounds += countdown.Advance(c.frameMs);
            // The shown number may stand still for a frame but must not go back up.
            EXPECT_LE(countdown.Shown(), lastShown);
            lastShown = countdown.Shown();
            ++frames;
        }
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(countdown.Shown(), 100000 - c.amount);
        // Further frames after the end are harmless and silent.
        EXPECT_EQ(countdown.Advance(c.frameMs), 0);
    }
}

// With a price of 3, jam goes from 5 to 2, or ingredients from 7000 to 7000 - 3 * 500 = 5500, and
// the other currency stays untouched. Balance and ownership are checked in the same written copy,
// so no save can hold the payment without the character.
TEST(CharacterPurchase, PayingTakesThePriceAndGivesTheCharacterInOneWrite) {
    struct Case {
        Currency currency;
        double jamAfter, ingredientsAfter;
    } cases[] = {{Currency::Jam, 2, 7000}, {Currency::Ingredients, 5, 5500}};
    for (const auto& c : cases) {
        auto ch = Character(R"(<pirra unlock="jam" price="3" guidName="pc_pirra"/>)");
        auto data = Save(5, 7000);
        Writes writes;
        CharacterPurchase buy({ch, data, writes.Fn()});
        // The count-down only drives the display. If it also took from the balance, the price
        // would be charged twice by the time Pay has run.
        auto countdown = buy.StartCountdown(c.currency);
        while (!countdown.Done()) countdown.Advance(25);
        EXPECT_TRUE(buy.Pay(c.currency));
        EXPECT_EQ(writes.count, 1);
        ASSERT_TRUE(writes.last);
        EXPECT_EQ(writes.last->GetTable("player")->GetNumber("jam"), c.jamAfter);
        EXPECT_EQ(writes.last->GetTable("player")->GetNumber("ingredients"), c.ingredientsAfter);
        EXPECT_TRUE(writes.last->GetTable("guids")->GetTable("pc")->GetBool("guid_Gpirra"));
        // The number the counter stops on must match the balance after payment, or the display
        // would jump when it is refreshed.
        EXPECT_EQ(countdown.Shown(), c.currency == Currency::Jam ? c.jamAfter : c.ingredientsAfter);
        // A second confirm takes nothing more.
        EXPECT_FALSE(buy.Pay(c.currency));
        EXPECT_EQ(writes.count, 1);
        EXPECT_EQ(data->GetTable("player")->GetNumber("jam"), c.jamAfter);
        EXPECT_EQ(data->GetTable("player")->GetNumber("ingredients"), c.ingredientsAfter);
    }
}

// Pay may not rely on an earlier CanPay, since the balance can change while the count-down runs. A
// refused payment leaves no trace: no write, no partial charge and no ownership entry, not even a
// false one.
TEST(CharacterPurchase, ABalanceSpentMeanwhileAbortsThePayment) {
    auto ch = Character(R"(<sulo unlock="jam" price="12" guidName="pc_sulo"/>)");
    auto data = Save(12, 0);
    Writes writes;
    CharacterPurchase buy({ch, data, writes.Fn()});
    ASSERT_TRUE(buy.CanPay(Currency::Jam));
    data->GetTable("player")->Set("jam", 11);  // spent elsewhere during the count-down
    EXPECT_FALSE(buy.Pay(Currency::Jam));
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(data->GetTable("player")->GetNumber("jam"), 11);
    EXPECT_FALSE(data->GetTable("guids")->GetTable("pc")->Has("guid_Gsulo"));
    // What the counter goes back to.
    EXPECT_EQ(buy.Balance(Currency::Jam), 11);
}

TEST(CharacterPurchase, TheRubyUnlocksItsCharacterInOneWrite) {
    auto magrel = Character(R"(<magrel unlock="ruby" guidName="pc_magrel"/>)");
    auto data = Save(0, 0);
    Writes writes;
    // Having no ruby is an ordinary refusal, and the write function is not called.
    EXPECT_FALSE(CharacterPurchase::UnlockWithRuby(*magrel, data, writes.Fn()));  // no ruby
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(CharacterPurchase::RubyCount(data), "0/1");
    data->GetTable("player")->Set("ruby", 1);
    EXPECT_EQ(CharacterPurchase::RubyCount(data), "1/1");
    // A ruby in hand does not open a character with another unlock method. The ruby is not used up
    // by the attempt, as the unlock of magrel right after still succeeds.
    EXPECT_FALSE(CharacterPurchase::UnlockWithRuby(
        *Character(R"(<pirra unlock="jam" price="3" guidName="pc_pirra"/>)"), data, writes.Fn()));
    EXPECT_TRUE(CharacterPurchase::UnlockWithRuby(*magrel, data, writes.Fn()));
    EXPECT_EQ(writes.count, 1);
    EXPECT_EQ(writes.last->GetTable("player")->GetNumber("ruby"), 0);
    // The ruby count falls back to 0 when it is spent, so this flag is what still tells that one
    // was earned.
    EXPECT_TRUE(writes.last->GetTable("player")->GetBool("rubyEarned"));
    EXPECT_TRUE(writes.last->GetTable("guids")->GetTable("pc")->GetBool("guid_Gmagrel"));
}

// Both rules are enforced while the list loads, so a bad file gives an error instead of a partial
// list. In the last case the two pirra entries have different guids, which shows that the element
// name is what must be unique.
TEST(CharacterData, OnlyMagrelIsARubyCharacterAndIdsAreUnique) {
    struct Case {
        const char* file;
        const char* error;  // null: loads
    } cases[] = {
        {R"(<c><magrel unlock="ruby" guidName="pc_magrel"/><pirra guidName="pc_pirra"/></c>)", nullptr},
        {R"(<c><pirra unlock="ruby" guidName="pc_pirra"/></c>)",
         "character data: pirra is unlocked with the ruby; only magrel is"},
        {R"(<c><pirra guidName="pc_pirra"/><pirra guidName="pc_sulo"/></c>)",
         "character data: pirra is listed twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.file));
        if (!c.error) {
            EXPECT_EQ(CharacterData::ListFromXml(doc.document_element(), Guids()).size(), 2u);
            continue;
        }
        try {
            CharacterData::ListFromXml(doc.document_element(), Guids());
            // Reached only when loading did not throw; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const Vesk::Error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// Find answers an unknown id with an empty result, while CheckButtons throws.
TEST(CharacterCatalogue, AButtonThatNamesNoCharacterFailsNamingIt) {
    Vesk::CharacterCatalogue catalogue({Character(R"(<pirra unlock="jam" price="3" guidName="pc_pirra"/>)"),
                                        Character(R"(<magrel unlock="ruby" guidName="pc_magrel"/>)")});
    EXPECT_EQ(catalogue.Size(), 2u);
    ASSERT_TRUE(catalogue.Find("magrel"));
    EXPECT_EQ(catalogue.At("pirra")->GetGuid(), "Gpirra");
    EXPECT_FALSE(catalogue.Find("sulo"));
    EXPECT_NO_THROW(catalogue.CheckButtons({"pirra", "magrel"}));
    try {
        // Two names are unknown here, and the message tells of the first in list order, sulo, not
        // ghost.
        catalogue.CheckButtons({"pirra", "sulo", "ghost"});
        ADD_FAILURE() << "accepted";
    } catch (const Vesk::Error& e) {
        EXPECT_STREQ(e.what(), "Character button sulo names no character of the catalogue");
    }
}
