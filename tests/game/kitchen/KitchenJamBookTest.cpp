/*
 * Checks how the jam book turns leaderboard data and saved values into text for display: cleaned
 * names, page rows, the choice of board and the hint about jars. The functions under test are
 * static and get everything through arguments, with callbacks in place of the network and the
 * reward lookup, so no clock or kitchen is needed. Fetch produces the kind of board that Page lays
 * out, and Board builds such boards for both tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/progression/KitchenJamBook.h"
#include "support/TestSupport.h"

namespace Vesk::testing {
namespace {

// The lead byte gives the length of a sequence: 0xe6 >> 4 is 14, so three bytes. Each following
// byte must have the form 10xxxxxx. Only this structure is checked; overlong forms and surrogates
// are covered by the exact texts expected below.
bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Refuses a stray continuation byte, and a sequence that runs past the end before the loop
        // below could read there.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The limit counts bytes, and a character that does not fit whole is left out: three two-byte
// letters with a limit of 5 give two letters, 4 bytes. Broken sequences and control characters
// vanish, while a newline or tab becomes a space that is trimmed at the end.
TEST(KitchenJamBook, NamesArePlainTextCutBetweenCharacters) {
    struct Case {
        std::string raw;
        std::size_t max;
        std::string plain;
    };
    // Some literals are split in two because a hex escape swallows every hex digit after it:
    // "\xfe" followed directly by "byte" would take the b as well.
    const std::vector<Case> cases = {
        {"Player", 24, "Player"},
        {"abcdefghijklmnopqrstuvwxyz", 24, "abcdefghijklmnopqrstuvwx"},
        {"\xc3\xa4\xc3\xa4\xc3\xa4", 5, "\xc3\xa4\xc3\xa4"},  // ä is two bytes: never half of one
        {"ab\xe6\x97\xa5\xe6\x9c\xac", 4, "ab"},              // 日 is three bytes
        {"a\xf0\x9f\x8d\x93", 4, "a"},                        // a strawberry is four
        {"a\xf0\x9f\x8d\x93", 5, "a\xf0\x9f\x8d\x93"},
        {"bad\xff\xfe"
         "byte",
         24, "badbyte"},
        {"cut\xe6\x97", 24, "cut"},  // a sequence cut short
        {"over\xc0\xaflong", 24, "overlong"},
        {"sur\xed\xa0\x80rogate", 24, "surrogate"},
        {"two\nlines\tand\x01"
         "bell\x7f",
         24, "two lines andbell"},
        {"trailing\n", 24, "trailing"},
        {"", 24, ""},
    };
    for (const auto& c : cases) {
        const std::string got = KitchenJamBook::PlainName(c.raw, c.max);
        EXPECT_EQ(got, c.plain) << c.raw;
        EXPECT_LE(got.size(), c.max);
        EXPECT_TRUE(ValidUtf8(got)) << c.raw;
    }
}

// Row i is named cook(i + 1) and holds 100 - i jars, so the tenth row is cook10 with 91. Rank and
// score belong to the player and are independent of the rows.
MostJamBoard Board(int rows, int rank, double score) {
    MostJamBoard b;
    b.label = "Most jam";
    for (int i = 0; i < rows; ++i) b.rows.push_back({"cook" + std::to_string(i + 1), 100.0 - i});
    b.rank = rank;
    b.score = score;
    return b;
}

// Covers a ranked player, a player without a rank, and an empty board both signed out and signed
// in. An empty board always shows a message, and being signed in decides which one.
TEST(KitchenJamBook, Pages) {
    JamBookPage p = KitchenJamBook::Page(Board(10, 3, 98), true, "You", "Sign in", "No scores");
    ASSERT_EQ(p.holders.size(), 10u);
    EXPECT_EQ(p.holders[0], "1. cook1");
    EXPECT_EQ(p.jams[9], "91");
    EXPECT_EQ(p.highlightRow, 3);
    EXPECT_EQ(p.you, "3. You");
    EXPECT_EQ(p.yourJam, "98");
    EXPECT_FALSE(p.showNoData);

    // Rank 0 means that the player has no place: no number before the name and no highlighted row.
    p = KitchenJamBook::Page(Board(12, 0, 4), true, "You", "Sign in", "No scores");
    EXPECT_EQ(p.holders.size(), 10u) << "at most ten rows";
    EXPECT_EQ(p.you, "You");
    EXPECT_EQ(p.highlightRow, 0);

    p = KitchenJamBook::Page(Board(0, 0, 0), false, "You", "Sign in", "No scores");
    EXPECT_TRUE(p.showNoData);
    EXPECT_TRUE(p.showLogin);
    EXPECT_EQ(p.noData, "Sign in");

    p = KitchenJamBook::Page(Board(0, 0, 0), true, "You", "Sign in", "No scores");
    EXPECT_TRUE(p.showNoData);
    EXPECT_FALSE(p.showLogin);
    EXPECT_EQ(p.noData, "No scores");

    MostJamBoard hostile = Board(1, 1, 5);
    // Only the escape byte is removed, so the four visible characters "[31m" stay and count
    // towards the limit, leaving room for kMaxNameBytes - 4 of the 60 letters.
    hostile.rows[0].name = std::string("\x1b[31m") + std::string(60, 'x');
    p = KitchenJamBook::Page(hostile, true, "You", "", "");
    EXPECT_EQ(p.holders[0], "1. [31m" + std::string(KitchenJamBook::kMaxNameBytes - 4, 'x'));
}

// A short board is fetched again only while the player's score on it lags behind the jars cooked.
// One row with score 10 of 10 is accepted, but one row with 3 of 10 asks for a refresh. The second
// refresh passes different flags from the first, and after it the board is taken as it is.
TEST(KitchenJamBook, FetchRefreshesAtMostTwice) {
    struct Case {
        std::vector<int> rowsPerFetch;  // rows of each successive fetch
        double score, cooked;
        std::vector<std::pair<bool, bool>> refreshes;
        int shownRows;
    };
    const std::vector<Case> cases = {
        {{5}, 0, 10, {}, 5},                                     // enough rows
        {{1}, 10, 10, {}, 1},                                    // the player's score is current
        {{1, 4}, 3, 10, {{false, true}}, 4},                     // one refresh helps
        {{0, 1, 1}, 3, 10, {{false, true}, {false, false}}, 1},  // two refreshes and no more
        {{0, 0, 0, 9}, 0, 10, {{false, true}, {false, false}}, 0},
    };
    for (const auto& c : cases) {
        std::size_t fetches = 0;
        std::vector<std::pair<bool, bool>> refreshes;
        MostJamBoard b = KitchenJamBook::Fetch(
            [&] {
                // Once the list is used up its last entry repeats, so an unexpected extra fetch
                // fails the count below and does not read out of range.
                const int rows = c.rowsPerFetch[std::min(fetches, c.rowsPerFetch.size() - 1)];
                ++fetches;
                return Board(rows, 0, c.score);
            },
            [&](bool a, bool b2) { refreshes.emplace_back(a, b2); }, c.cooked);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(static_cast<int>(b.rows.size()), c.shownRows);
        // There is one fetch at the start and one after each refresh. In the last case the fourth
        // entry, with 9 rows, is therefore never reached.
        EXPECT_EQ(fetches, c.refreshes.size() + 1);
    }
}

// Reading from an empty table gives "public", and saving creates the nested tables it needs. A
// stored number or an unknown word also reads back as "public".
TEST(KitchenJamBook, BoardType) {
    auto data = Table::Make();
    EXPECT_EQ(KitchenJamBook::BoardType(data), "public");
    KitchenJamBook::SaveBoardType(data, "social");
    EXPECT_EQ(KitchenJamBook::BoardType(data), "social");
    EXPECT_EQ(data->GetTable("guids")->GetTable("leaderboardType")->GetText("guid_TotalJam"), "social");
    data->GetTable("guids")->GetTable("leaderboardType")->Set("guid_TotalJam", 7);
    EXPECT_EQ(KitchenJamBook::BoardType(data), "public");
    KitchenJamBook::SaveBoardType(data, "anything");
    EXPECT_EQ(KitchenJamBook::BoardType(data), "public");
}

TEST(KitchenJamBook, TheJarHintAndItsOffer) {
    auto guids = Table::Make();
    guids->Set("achievement_100_jars_of_jam", Table::Make({{"guid", "ach100JarsOfJam"}}));
    auto data = Table::Make();
    auto player = data->Ensure("player");
    // Knows a single achievement name, so the character appears only if Hint asks for exactly that
    // one.
    auto reward = [](const std::string& name) -> std::optional<std::string> {
        if (name == "achievement_100_jars_of_jam") return std::string("mamma");
        return std::nullopt;
    };
    struct Case {
        double total, bought;
        std::string current;
        bool reached;
    };
    // Bought jars do not count: 150 - 60 = 90. The result never drops below zero, as with 10 - 50,
    // and from 100 on the "/100" disappears.
    for (const Case& c :
         {Case{150, 60, "90/100", false}, Case{160, 60, "100", true}, Case{0, 0, "0/100", false},
          Case{10, 50, "0/100", false}, Case{1234, 0, "1234", true}}) {
        player->Set("totalJam", c.total);
        player->Set("boughtJam", c.bought);
        const MammaHint h = KitchenJamBook::Hint(data, guids, true, reward);
        EXPECT_EQ(h.current, c.current);
        EXPECT_EQ(h.reached, c.reached);
        EXPECT_EQ(h.rewardCharacter, c.reached ? "mamma" : "");
        EXPECT_EQ(h.offerKey, c.reached ? "ach100JarsOfJam" : "");
    }

    // 160 - 60 = 100 just reaches the goal, so from here on a missing offer can only come from the
    // argument that each check changes.
    player->Set("totalJam", 160);
    player->Set("boughtJam", 60);
    LogCapture log;
    EXPECT_EQ(KitchenJamBook::Hint(data, guids, false, reward).rewardCharacter, "") << "no manager yet";
    EXPECT_EQ(KitchenJamBook::Hint(data, guids, true, [](const std::string&) { return std::nullopt; })
                  .rewardCharacter,
              "")
        << "no definition";
    EXPECT_EQ(KitchenJamBook::Hint(data, guids, true, [](const std::string&) { return std::string(); })
                  .rewardCharacter,
              "")
        << "a definition without a reward";
    EXPECT_TRUE(log.Contains("KitchenInterface: no reward for achievement_100_jars_of_jam, no offer"));
    // Without an identifier there is nothing to offer, but the jar count does not depend on the
    // offer and is still filled in.
    EXPECT_EQ(KitchenJamBook::Hint(data, Table::Make(), true, reward).rewardCharacter, "") << "no identifier";
    EXPECT_EQ(KitchenJamBook::Hint(data, Table::Make(), true, reward).current, "100")
        << "the number still shows";
}

}  // namespace
}  // namespace Vesk::testing
