/*
 * Checks how a finish time is compared with the earlier record, and that the shared text follows
 * from that comparison. The first test covers the comparison by values, the second the choice and
 * joining of texts through a replaced translator, and the last looks up the keys in the
 * translation files on disk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/results/PostRaceShare.h"
#include "game/results/PostRaceSharePrompt.h"
#include "game/ui/SceneServices.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

TEST(RecordOutcome, TheRaceAgainstTheRecordAsThePlayerSeesIt) {
    // Times are compared as rounded hundredths: 44296 and 44303 both become 44.30 and tie with
    // 44300, whereas cutting off the last digit would turn 44296 into 44.29 and a new record. A
    // negative record means none, while 0 is a real time that can be equalled.
    struct Case {
        double previousMs, timeMs;
        RecordOutcome expected;
    } cases[] = {
        {-1, 44300, RecordOutcome::NewRecord},     // no record yet: the first finish is one
        {44300, 44290, RecordOutcome::NewRecord},  // a hundredth faster
        {44300, 44300, RecordOutcome::Equalled},   // a tie is no new record
        {44300, 44303, RecordOutcome::Equalled},   // the same hundredths on the clock
        {44300, 44296, RecordOutcome::Equalled},  {44300, 44310, RecordOutcome::Slower},
        {44300, 90000, RecordOutcome::Slower},    {0, 0, RecordOutcome::Equalled},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareWithRecord(c.previousMs, c.timeMs), c.expected) << c.previousMs << " " << c.timeMs;
}

TEST(RecordOutcome, TheSharedTextSaysWhatHappened) {
    ResetServices();
    // Being static, the map needs no capture and outlives the translator stored in Services().
    static const std::map<std::string, std::string> texts = {{PostRaceShare::kNewRecordKey, "record"},
                                                             {PostRaceShare::kEqualledKey, "tie"},
                                                             {PostRaceShare::kSlowerKey, "raced"},
                                                             {"t4foul", "Shop:"},
                                                             {"vttmym", "#tag"}};
    // An unknown key comes back unchanged, so a missing text shows as its key.
    Services().translate = [](const std::string& key) {
        auto it = texts.find(key);
        return it == texts.end() ? key : it->second;
    };
    EXPECT_EQ(PostRaceShare::Texts("L", RecordOutcome::NewRecord)[0], "record");
    EXPECT_EQ(PostRaceShare::Texts("L", RecordOutcome::Equalled)[0], "tie");
    EXPECT_EQ(PostRaceShare::Texts("L", RecordOutcome::Slower)[0], "raced");
    // The second text joins the translated shop line and the given link with a space.
    EXPECT_EQ(PostRaceShare::Texts("L", RecordOutcome::Slower)[1], "Shop: L");
    // Removes the translator, which would otherwise stay in the shared services for later tests.
    ResetServices();
}

// Every language has the texts of each outcome and the board's row names.
TEST(RecordOutcome, EveryLanguageSaysIt) {
    // Searches the raw file for the opening tag of each key instead of parsing it, so this proves
    // that an entry exists, not that it holds text.
    for (const char* language : {"en", "fi", "ja"}) {
        std::ifstream in(testing::SourcePath(std::string("data/game/translations/") + language + ".xml"));
        std::stringstream text;
        text << in.rdbuf();
        // A file that can't be opened reads as empty; stopping here avoids a failure for each key.
        ASSERT_FALSE(text.str().empty()) << language;
        for (const char* key :
             {PostRaceShare::kNewRecordKey, PostRaceShare::kEqualledKey, PostRaceShare::kSlowerKey,
              PostRaceSharePrompt::kTitleKey, PostRaceSharePrompt::kEqualledTitleKey, "tsrace", "tstime",
              "tsingr", "tswin1", "tsball", "tsthis", "tsownd"})
            EXPECT_NE(text.str().find(std::string("<guid_") + key + ">"), std::string::npos)
                << language << " " << key;
    }
}

}  // namespace
}  // namespace Vesk
