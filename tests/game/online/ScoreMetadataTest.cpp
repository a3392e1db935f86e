/*
 * Pins down how a score's metadata text is cut, cleaned, split and joined: a name and a number
 * with a tilde between them. The expectations are plain tables and literals, and the last test
 * feeds Compose into Fields to show that the two agree on the separator.
 */
#include <gtest/gtest.h>

#include "game/online/ScoreMetadata.h"

namespace Vesk {
namespace {

// The limit counts bytes. Fourteen letters and a two-byte letter make 16 bytes; a cut at 15 would
// fall inside the last letter, so 14 remain.
TEST(ScoreMetadata, CutUtf8MovesBackToACharactersStart) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string want;
    } cases[] = {
        {"Pia", 15, "Pia"},
        {"ABCDEFGHIJKLMNOPQRST", 15, "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMN\xc3\xa4", 15, "ABCDEFGHIJKLMN"},         // two-byte letter at bytes 15-16
        {"ABCDEFGHIJKLM\xc3\xa4x", 15, "ABCDEFGHIJKLM\xc3\xa4"},  // fits exactly
        {"ABCDEFGHIJKL\xf0\x9f\x98\x80", 15, "ABCDEFGHIJKL"},     // four-byte character
        {"\xe3\x81\x82\xe3\x81\x84", 4, "\xe3\x81\x82"},
        {"", 15, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ScoreMetadata::CutUtf8(c.text, c.max), c.want) << c.text;
}

// Bad bytes are dropped one by one while their neighbours stay, and the cap keeps characters
// whole: three two-byte letters capped at 5 leave 4 bytes. The split literals stop a hex escape
// from swallowing the character after it.
TEST(ScoreMetadata, PlainTextDropsWhatIsNotTextAndCaps) {
    struct Case {
        std::string text;
        std::size_t max;
        std::string want;
    } cases[] = {
        {"Pia~31", 64, "Pia~31"},
        {"P\x01i\ta\r\n~3\x7f"
         "1",
         64, "Pia~31"},
        {"P\xff"
         "i\xc3"
         "a",
         64, "Pia"},                 // stray and cut-off bytes
        {"\xc0\xafx", 64, "x"},      // an overlong slash
        {"\xed\xa0\x80y", 64, "y"},  // a surrogate
        {"\xc2\x85z", 64, "z"},      // a C1 control character
        {"\xc3\xa4\xc3\xa4\xc3\xa4", 5, "\xc3\xa4\xc3\xa4"},
        {std::string(65, 'a'), 64, std::string(64, 'a')},
        {std::string(64, 'a'), 64, std::string(64, 'a')},
    };
    for (const Case& c : cases) EXPECT_EQ(ScoreMetadata::PlainText(c.text, c.max), c.want) << c.text;
}

TEST(ScoreMetadata, FieldsAreTheRunsBetweenTildes) {
    using V = std::vector<std::string>;
    // Empty runs yield no field, so with an empty name the number becomes the first field.
    EXPECT_EQ(ScoreMetadata::Fields("Anna~37"), (V{"Anna", "37"}));
    EXPECT_EQ(ScoreMetadata::Fields("~37"), (V{"37"}));
    EXPECT_EQ(ScoreMetadata::Fields("Bo~b~~9~"), (V{"Bo", "b", "9"}));
    EXPECT_EQ(ScoreMetadata::Fields(""), V{});
}

TEST(ScoreMetadata, ComposeTakesTheTildeOutOfTheName) {
    EXPECT_EQ(ScoreMetadata::Compose("Pia", "31"), "Pia~31");
    EXPECT_EQ(ScoreMetadata::Compose("~P~ia~", "31"), "Pia~31");
    EXPECT_EQ(ScoreMetadata::Fields(ScoreMetadata::Compose("Bo~b", "9")),
              (std::vector<std::string>{"Bob", "9"}));
}

}  // namespace
}  // namespace Vesk
