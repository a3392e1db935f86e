#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Frame.h"
#include "engine/core/TaskTable.h"
#include "engine/meta/Units.h"
#include "game/results/GameInterfaceScore.h"
#include "game/results/PostRaceExitScreen.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

// A runner for result cards: a name, a character and a node to hang the card from.
class CardRunner : public ScoreCardRunner {
public:
    CardRunner(std::string name, std::string character = "fennoktroll")
        : name_(std::move(name)), character_(std::move(character)), node_(Node::Create()) {}
    std::string GetName() const override { return name_; }
    std::string GetCharacter() const override { return character_; }
    NodePtr GetCardParent() const override { return node_; }
    void DisableBody() override { ++bodyDisabled; }
    void SetFinishAnimation() override { ++finishAnimations; }
    int bodyDisabled = 0;
    int finishAnimations = 0;

private:
    std::string name_, character_;
    NodePtr node_;
};

// Units of the 1080-line set on a 16:9 screen, translations as "<key>!" (so a shown translation
// is told from the key), sounds recorded, data found in the source folder, a fixed frame time.
class ResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Units::Set(1920, 0.5625, 1);
        ResetServices();
        auto& s = Services();
        s.translate = [](const std::string& key) {
            return translations.count(key) ? translations.at(key) : key;
        };
        s.playSound = [this](const std::string& file) { sounds.push_back(file); };
        platform::SetWritablePath(saves_.Path().string());
        SetDelta(kDelta);
    }
    void TearDown() override {
        ResetServices();
        platform::SetWritablePath("");
        SetDelta(0);
    }

    std::shared_ptr<PostRaceExitScreen> ExitScreen(PostRaceActions actions = {},
                                                   const std::string& gameType = "single",
                                                   TaskTable* tasks = nullptr) {
        ExitScreenParams p;
        p.tasks = tasks;
        p.description = SourcePath("data/game/res/gameInterface/exit-interface.xml");
        p.actions = std::move(actions);
        p.gameType = gameType;
        p.areaNameKey = "Beach";
        p.trackNameKey = "Track1";
        return PostRaceExitScreen::Create(p);
    }

    std::shared_ptr<GameInterfaceScore> Card(const std::string& place = "player1score-interface") {
        ScoreCardParams p;
        p.name = place;
        p.description = SourcePath("data/game/res/gameInterface/score-interface.xml");
        return GameInterfaceScore::Create(p);
    }

    // Resumes the table frame by frame until `name` is gone; answers the frames it took (-1 after
    // `limit`).
    static int RunUntilGone(TaskTable& tasks, const std::string& name, int limit = 100000) {
        for (int frame = 1; frame <= limit; ++frame) {
            tasks.ResumeAll();
            if (!tasks.Has(name)) return frame;
        }
        return -1;
    }

    int CountOf(const std::string& sound) const {
        int n = 0;
        for (const auto& s : sounds) n += s == sound;
        return n;
    }

    static constexpr double kDelta = 20;
    static inline std::map<std::string, std::string> translations = {
        {"eupg9r", "You"},       {"k3vd9q", "Left the race"}, {"bot_fox", "Fox"},
        {"mpnfjh", "No table"},  {"2lscmy", "Sign in"},       {"rjsbts", "No records yet"},
        {"xk87ea", "Your best"}, {"Beach", "Beach"},          {"Track1", "Sandy run"}};
    std::vector<std::string> sounds;
    TempDir saves_;
};

}  // namespace Vesk::testing
