#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::ScoreMetadata {

// The longest metadata text the game reads from the service or hands to it.
inline constexpr std::size_t kMaxBytes = 64;

// The first `maxBytes` bytes of `text`, moved back to the start of a UTF-8 character so that no
// character is cut in two.
std::string CutUtf8(std::string_view text, std::size_t maxBytes);

// `text` as plain text: control characters and bytes that are not UTF-8 are dropped, then the
// result is cut to `maxBytes` at a character's start. Metadata comes from other players.
std::string PlainText(std::string_view text, std::size_t maxBytes = kMaxBytes);

// The fields of a metadata text: the maximal runs of characters other than "~", in order.
std::vector<std::string> Fields(std::string_view metadata);

// "<name>~<score>": a "~" in the name would split it into more fields, so it is taken out.
std::string Compose(std::string_view name, std::string_view score);

}  // namespace Vesk::ScoreMetadata
