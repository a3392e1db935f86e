/*
 * Prepares what the most-jam book displays, as static functions that keep no state between calls.
 * Fetch obtains a board through the caller's callbacks and Page turns one into label texts,
 * cleaning the board's label and the players' names with PlainName. BoardType and SaveBoardType
 * read and store which board is chosen, and Hint works out the jar count and a possible reward
 * from the save data.
 */
#include "game/progression/KitchenJamBook.h"

#include <cmath>

#include "platform/Log.h"

namespace Vesk {

namespace {

constexpr const char* kTypeKey = "guid_TotalJam";
constexpr const char* kRewardAchievement = "achievement_100_jars_of_jam";

// Length of the UTF-8 sequence that starts with `c`, or 0 when `c` cannot start one.
std::size_t SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) return 2;
    if (c >= 0xe0 && c <= 0xef) return 3;
    if (c >= 0xf0 && c <= 0xf4) return 4;
    return 0;
}

// Whether bytes [i, i + n) of `s` form one well-formed character (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
bool WellFormed(const std::string& s, std::size_t i, std::size_t n) {
    if (i + n > s.size()) return false;
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // fail the comparisons.
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    for (std::size_t k = 1; k < n; ++k)
        if ((b(k) & 0xc0) != 0x80) return false;
    if (n == 3) {
        // The second byte decides these cases: after 0xe0 a low one would encode a value that fits
        // two bytes, and after 0xed a high one would be a surrogate, beginning at U+D800.
        if (b(0) == 0xe0 && b(1) < 0xa0) return false;
        if (b(0) == 0xed && b(1) >= 0xa0) return false;
    }
    if (n == 4) {
        if (b(0) == 0xf0 && b(1) < 0x90) return false;
        if (b(0) == 0xf4 && b(1) >= 0x90) return false;
    }
    return true;
}

std::string Number(double n) {
    // Casting NaN or infinity to an integer is undefined, so they are shown as 0. Other values
    // round down: 12.9 gives "12".
    if (!std::isfinite(n)) return "0";
    return std::to_string(static_cast<long long>(std::floor(n)));
}

}  // namespace

std::string KitchenJamBook::BoardType(const TablePtr& data) {
    TablePtr guids = data ? data->GetTable("guids") : nullptr;
    TablePtr types = guids ? guids->GetTable("leaderboardType") : nullptr;
    return types && types->GetText(kTypeKey) == "social" ? "social" : "public";
}

void KitchenJamBook::SaveBoardType(const TablePtr& data, const std::string& type) {
    // Anything but "social" is stored as "public", matching how BoardType reads it. `data` must
    // not be null here, whereas BoardType accepts null.
    data->Ensure("guids")->Ensure("leaderboardType")->Set(kTypeKey, type == "social" ? "social" : "public");
}

MostJamBoard KitchenJamBook::Fetch(const std::function<MostJamBoard()>& fetch,
                                   const std::function<void(bool, bool)>& refresh, double cooked) {
    MostJamBoard board = fetch();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // One row and a score of 90 with 120 cooked asks for a refresh; a second row, or a score
        // of 120, ends the loop. After two refreshes the last board is returned even if it still
        // lags.
        if (!(board.rows.size() <= 1 && board.score < cooked)) break;
        if (attempt == 0)
            refresh(false, true);
        else
            refresh(false, false);
        board = fetch();
    }
    return board;
}

std::string KitchenJamBook::PlainName(const std::string& raw, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        const auto c = static_cast<unsigned char>(raw[i]);
        const std::size_t n = SequenceLength(c);
        if (n == 0 || !WellFormed(raw, i, n)) {
            // Skipping one byte instead of the whole expected sequence keeps a valid character
            // that follows a broken lead byte.
            ++i;  // a broken byte is dropped
            continue;
        }
        if (n == 1 && (c < 0x20 || c == 0x7f)) {
            if (c == '\t' || c == '\n' || c == '\r') {
                // A run of tabs and line breaks becomes one space, and none is put at the start:
                // "a", two newlines and "b" give "a b".
                if (!out.empty() && out.back() != ' ' && out.size() + 1 <= maxBytes) out += ' ';
            }
            ++i;
            continue;
        }
        // Stops instead of trying shorter characters further on, so the result is an unbroken
        // beginning of the name. With 23 bytes used of 24, a two-byte character ends it.
        if (out.size() + n > maxBytes) break;
        out.append(raw, i, n);
        i += n;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

JamBookPage KitchenJamBook::Page(const MostJamBoard& board, bool signedIn, const std::string& yourBest,
                                 const std::string& toSeeTop, const std::string& notTopScore) {
    JamBookPage page;
    page.head = PlainName(board.label, 64);
    const int rows = std::min<int>(kRows, static_cast<int>(board.rows.size()));
    for (int i = 0; i < rows; ++i) {
        const auto& row = board.rows[static_cast<std::size_t>(i)];
        page.holders.push_back(std::to_string(i + 1) + ". " + PlainName(row.name));
        page.jams.push_back(Number(row.totalJam));
        // A player ranked below the shown rows gets no highlight, but the rank still appears on
        // the player's own line below.
        if (board.rank == i + 1) page.highlightRow = i + 1;
    }
    page.you = (board.rank > 0 ? std::to_string(board.rank) + ". " : "") + yourBest;
    page.yourJam = Number(board.score);
    if (rows == 0) {
        page.showNoData = true;
        page.showLogin = !signedIn;
        page.noData = signedIn ? notTopScore : toSeeTop;
    }
    return page;
}

MammaHint KitchenJamBook::Hint(const TablePtr& data, const TablePtr& guids, bool built,
                               const std::function<std::optional<std::string>(const std::string&)>& reward) {
    MammaHint hint;
    TablePtr player = data ? data->GetTable("player") : nullptr;
    double n = player ? player->GetNumber("totalJam") - player->GetNumber("boughtJam") : 0;
    if (!std::isfinite(n) || n < 0) n = 0;
    n = std::floor(n);
    // With 42 cooked jars the text is "42/100" and no reward is looked up.
    if (n < kMammaUnlockCost) {
        hint.current = Number(n) + "/" + Number(kMammaUnlockCost);
        return hint;
    }
    hint.current = Number(n);
    hint.reached = true;
    // The goal is still reported as reached, only without an offer; `reward` is not called before
    // the manager is in place.
    if (!built) return hint;
    TablePtr entry = guids ? guids->GetTable(kRewardAchievement) : nullptr;
    const std::string guid = entry ? entry->GetText("guid") : "";
    const std::optional<std::string> character = reward ? reward(kRewardAchievement) : std::nullopt;
    // Without the identifier or a definition with a reward there is nothing to offer.
    if (guid.empty() || !character || character->empty()) {
        Log(std::string("KitchenInterface: no reward for ") + kRewardAchievement + ", no offer");
        return hint;
    }
    hint.rewardCharacter = *character;
    hint.offerKey = guid;
    return hint;
}

}  // namespace Vesk
