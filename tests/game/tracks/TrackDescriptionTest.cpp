/*
 * Checks what parsing a track description yields and which texts it refuses. Most cases start from
 * a valid document built by `Description`, which lets a case swap the layers, start, finish or
 * extra elements, and hand it to `Parse` with a fixed folder and an aspect coefficient. Positions
 * are expected to come back divided by that coefficient, while depths and camera values stay as
 * written. A refusal shows as a null result plus a message in the error string. The last case goes
 * through `Read` instead, to cover a file that cannot be opened.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/tracks/TrackDescription.h"

namespace Vesk {
namespace {

// The right pole gives a scale of 2 and the left gives none, so one string covers both a written
// scale and the default of 1.
const char* kPoles =
    "<leftPole json=\"poles.json\" atlas=\"poles.atlas\"/><rightPole json=\"poles.json\" "
    "atlas=\"poles.atlas\" "
    "scale=\"2\"/>";

// A valid description with the parts a case replaces.
std::string Description(const std::string& layers = "<layer name=\"Gameplay\" x=\"0\" y=\"0\"/>",
                        const std::string& start = std::string("<start>") + kPoles + "</start>",
                        const std::string& finish = std::string("<finish>") + kPoles + "</finish>",
                        const std::string& extra = "") {
    // The extra elements stand before `layers`, directly under the root. That is where the cases
    // put the camera, podium, sky and bots.
    return "<track>" + extra + "<layers>" + layers + "</layers>" + start + finish + "</track>";
}

// The folder ends in a slash because bot files are expected as folder plus relative name. The null
// default lets the valid cases ignore the message.
std::unique_ptr<TrackDescription> Parse(const std::string& text, double a, std::string* error = nullptr) {
    return TrackDescription::Parse(text, "data/game/tracks/Beach/Track1/", a, error);
}

TEST(TrackDescription, DefaultsDividedByTheAspectCoefficient) {
    struct Case {
        double a;
        double startX, startY, finishX, podiumX, podiumY;
    };
    // The second row is the first divided by 0.75: 17 becomes 22.67, 20 becomes 26.67 and 250
    // becomes 333.33. The podium's 270 is the default finish x plus 20, divided afterwards, so 270
    // / 0.75 = 360.
    const Case cases[] = {
        {1.0, 17, 20, 250, 270, 20},
        {0.75, 22.6666667, 26.6666667, 333.3333333, 360, 26.6666667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        auto d = Parse(Description(), c.a);
        ASSERT_TRUE(d);
        EXPECT_NEAR(d->GetStart().x, c.startX, 1e-6);
        EXPECT_NEAR(d->GetStart().y, c.startY, 1e-6);
        EXPECT_NEAR(d->GetFinish().x, c.finishX, 1e-6);
        // Compared with `startY` because start and finish share the default height of 20.
        EXPECT_NEAR(d->GetFinish().y, c.startY, 1e-6);
        EXPECT_NEAR(d->GetPodiumX(), c.podiumX, 1e-6);
        EXPECT_NEAR(d->GetPodiumY(), c.podiumY, 1e-6);
        // Nothing else given: no camera element, no sky, no bots, no script.
        EXPECT_FALSE(d->GetCamera().xml);
        // These camera defaults are the same in both rows, so they must not pass through the
        // division that the positions do.
        EXPECT_EQ(d->GetCamera().z, 1);
        EXPECT_EQ(d->GetCamera().minY, 13);
        EXPECT_EQ(d->GetCamera().maxY, 36);
        EXPECT_FALSE(d->GetSky());
        EXPECT_TRUE(d->GetBots().empty());
        EXPECT_EQ(d->GetScript(), "");
        EXPECT_EQ(d->GetStart().left.scale, 1);
        EXPECT_EQ(d->GetStart().right.scale, 2);
    }
}

// Uses 0.75 so that a value left undivided, or divided twice, cannot match. For example the
// start's 18 becomes 24 and the podium's 300 becomes 400.
TEST(TrackDescription, GivenPositionsAndLayers) {
    // The middle layer has no name and must come back as "Layer" in its own place, which shows
    // that file order is kept and that a missing name is no error.
    const std::string layers =
        "<layer name=\"Sky\" x=\"3\" y=\"-6\" z=\"-400\"/><layer x=\"1\" y=\"2\"/>"
        "<layer name=\"Gameplay\" x=\"0\" y=\"1.5\" z=\"0\"/>";
    const std::string start = std::string("<start x=\"18\" y=\"21\">") + kPoles + "</start>";
    const std::string finish = std::string("<finish x=\"240\" y=\"30\">") + kPoles + "</finish>";
    const std::string extra = "<camera x=\"22\" z=\"30\" minY=\"10\" maxY=\"40\"/><podium x=\"300\"/>";
    auto d = Parse(Description(layers, start, finish, extra), 0.75);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->GetLayers().size(), 3u);
    EXPECT_EQ(d->GetLayers()[0].name, "Sky");
    EXPECT_EQ(d->GetLayers()[1].name, "Layer");
    EXPECT_EQ(d->GetLayers()[2].name, "Gameplay");
    EXPECT_NEAR(d->GetLayers()[0].x, 4, 1e-9);
    EXPECT_NEAR(d->GetLayers()[0].y, -8, 1e-9);
    EXPECT_EQ(d->GetLayers()[0].z, -400);  // depth is not a screen position
    EXPECT_NEAR(d->GetStart().x, 24, 1e-9);
    EXPECT_NEAR(d->GetFinish().y, 40, 1e-9);
    EXPECT_NEAR(d->GetPodiumX(), 400, 1e-9);
    EXPECT_NEAR(d->GetPodiumY(), 40, 1e-9);  // the finish's y before the division, then divided
    // The camera keeps its own values: it shifts x itself.
    EXPECT_EQ(d->GetCamera().x, 22);
    EXPECT_EQ(d->GetCamera().z, 30);
    EXPECT_EQ(d->GetCamera().minY, 10);
    EXPECT_EQ(d->GetCamera().maxY, 40);
}

// An incomplete sky is not a refusal: the description still parses and simply reports no sky. A
// component outside its range is refused, as the invalid cases further down show.
TEST(TrackDescription, SkyOnlyWithAllThreeComponents) {
    struct Case {
        const char* sky;
        bool present;
    };
    const Case cases[] = {
        {"<sky red=\"10\" green=\"20\" blue=\"30\"/>", true},
        {"<sky red=\"10\" green=\"20\"/>", false},
        {"<sky/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sky);
        auto d = Parse(Description("<layer name=\"Gameplay\" x=\"0\" y=\"0\"/>",
                                   std::string("<start>") + kPoles + "</start>",
                                   std::string("<finish>") + kPoles + "</finish>", c.sky),
                       1);
        ASSERT_TRUE(d);
        // Has to stop the test on a mismatch, because the component checks below dereference the
        // optional.
        ASSERT_EQ(d->GetSky().has_value(), c.present);
        if (c.present) {
            EXPECT_EQ(d->GetSky()->r, 10);
            EXPECT_EQ(d->GetSky()->g, 20);
            EXPECT_EQ(d->GetSky()->b, 30);
        }
    }
}

TEST(TrackDescription, BotEntries) {
    // The second entry lacks a score and has a word for its time, and an XML comment follows it.
    // The comment must not count as a third bot, and the bad time falls back to 0 instead of
    // failing the parse, unlike a bad `x` on a layer or line.
    const std::string bots =
        "<bots><bot file=\"bots/bot_01\" time=\"43916.669\" score=\"28\" difficulty=\"2\"/>"
        "<bot file=\"bots/bot_02\" time=\"fast\" pending=\"true\"/><!-- note --></bots>";
    auto d = Parse(Description("<layer name=\"Gameplay\" x=\"0\" y=\"0\"/>",
                               std::string("<start>") + kPoles + "</start>",
                               std::string("<finish>") + kPoles + "</finish>", bots),
                   1);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->GetBots().size(), 2u);
    const BotEntry& first = d->GetBots()[0];
    // The written name is relative, and the result carries the folder given to `Parse` in front of
    // it.
    EXPECT_EQ(first.file, "data/game/tracks/Beach/Track1/bots/bot_01");
    EXPECT_DOUBLE_EQ(first.time, 43916.669);
    EXPECT_EQ(first.score, 28);
    EXPECT_EQ(first.difficulty, 2);
    EXPECT_FALSE(first.pending);
    const BotEntry& second = d->GetBots()[1];
    EXPECT_EQ(second.time, 0);  // not a number: 0
    EXPECT_EQ(second.score, 0);
    EXPECT_TRUE(second.pending);
}

TEST(TrackDescription, InvalidDescriptionsAreRefused) {
    const std::string gameplay = "<layer name=\"Gameplay\" x=\"0\" y=\"0\"/>";
    const std::string start = std::string("<start>") + kPoles + "</start>";
    const std::string finish = std::string("<finish>") + kPoles + "</finish>";
    struct Case {
        std::string text;
        const char* message;
    };
    // Apart from the first, which is not well-formed, each text departs from a valid description
    // in one respect, so the message can be tied to that fault. The boundary rows matter: 1e999 is
    // too large for a double and counts as not a number, equal `minY` and `maxY` of 20 are refused
    // because the upper one must be strictly greater, and a bot path that climbs out with `..` is
    // refused even if the file exists.
    const Case cases[] = {
        {"<track><start/>", "not XML"},
        {"<track>" + start + finish + "</track>", "no `layers`"},
        {"<track><layers>" + gameplay + "</layers>" + finish + "</track>", "no `start`"},
        {"<track><layers>" + gameplay + "</layers>" + start + "</track>", "no `finish`"},
        {Description("<layer name=\"Back\" x=\"0\" y=\"0\"/>"), "no layer named \"Gameplay\""},
        {Description("<layer name=\"Gameplay\" y=\"0\"/>"), "layer \"Gameplay\" needs both `x` and `y`"},
        {Description("<layer name=\"Gameplay\" x=\"0\"/>"), "layer \"Gameplay\" needs both `x` and `y`"},
        {Description("<layer name=\"Gameplay\" x=\"left\" y=\"0\"/>"),
         "`layer` attribute `x` is not a number"},
        {Description(gameplay, "<start><leftPole json=\"a\" atlas=\"b\"/></start>"),
         "`start` has no `rightPole`"},
        {Description(gameplay, start,
                     "<finish><leftPole json=\"a\" atlas=\"b\"/><rightPole json=\"a\"/></finish>"),
         "`finish` `rightPole` needs both `json` and `atlas`"},
        {Description(gameplay, std::string("<start x=\"1e999\">") + kPoles + "</start>"),
         "`start` attribute `x` is not a number"},
        {Description(gameplay, start, finish, "<bots><bot time=\"1\"/></bots>"),
         "a `bots` entry has no `file`"},
        {Description(gameplay, start, finish, "<bots><bot file=\"../Track2/bots/bot_01\"/></bots>"),
         "a `bots` entry leaves the track folder"},
        {Description(gameplay, start, finish, "<sky red=\"300\" green=\"0\" blue=\"0\"/>"),
         "`sky` `red` is outside 0 to 255"},
        {Description(gameplay, start, finish, "<camera minY=\"20\" maxY=\"20\"/>"),
         "`camera` needs `maxY` above `minY`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(Parse(c.text, 1, &error));
        // The common prefix and the specific message are searched for separately, so a case need
        // not spell out the full text.
        EXPECT_NE(error.find("Invalid track description: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(TrackDescription, UnreadableFileNamesThePath) {
    std::string error;
    EXPECT_FALSE(TrackDescription::Read("data/game/tracks/Nowhere/None/track.xml", "", 1, &error));
    // Compared as a whole: a file that cannot be read gets its own message with the path, without
    // the prefix used for invalid content.
    EXPECT_EQ(error, "Track description cannot be read: data/game/tracks/Nowhere/None/track.xml");
}

}  // namespace
}  // namespace Vesk
