/*
 * Follows the tent part from its place on a track through the pickup to what is stored and
 * announced. A contact with the runner's sensor or the ball only starts the get-tent-part task;
 * saving, banner, achievement, event and sound follow when Frames resumes the tasks. A part
 * already stored by an earlier race appears as ingredients and adds ten to the score instead. Most
 * tests pass the contact to the script by hand, while one lets the physics world find it. The save
 * data lives in the globals, so it carries over between tracks built in the same test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ScriptTestSupport.h"
#include "support/RecordingAchievementManager.h"
#include "game/raceui/UnlockBanner.h"
#include "game/save/DataTable.h"
#include "game/ui/Label.h"
#include "game/ui/Sprite.h"
#include "platform/analytics/Analytics.h"

namespace Vesk::testing {
namespace {

// What one island track is expected to show. The cell is the part's rectangle in tent.png, given
// as fractions of the texture; x and y are the position before division by the aspect coefficient.
struct Part {
    const char* track;
    const char* identifier;
    const char* guid;
    Rect cell;
    double x, y;
};
// The order matters: tests take a part's index plus one as the number collected so far.
const Part kParts[] = {
    {"Track1", "tent_Track1", "tentPart1", {0, 0.5, 0.33, 0.5}, 1.85, 1.77},
    {"Track2", "tent_Track2", "tentPart2", {0.33, 0, 0.33, 0.5}, 2.8, 1.635},
    {"Track3", "tent_Track3", "tentPart3", {0, 0, 0.33, 0.5}, 1.73, 1.91},
    {"Track4", "tent_Track4", "tentPart4", {0.66, 0, 0.33, 0.5}, 2.775, 1.55},
    {"Track5", "tent_Track5", "tentPart5", {0.66, 0.5, 0.33, 0.5}, 0.85, 1.5},
    {"Track6", "tent_Track6", "tentPart6", {0.33, 0.5, 0.33, 0.5}, 1.52, 1.35},
};

class TentPartTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        analytics_ = std::make_shared<platform::AnalyticsRecorder>();
        platform::SetAnalytics(analytics_);
        auto recorder = std::make_unique<testing::RecordingAchievementManager>();
        // The pointer is taken before the manager moves into the globals, which own it from then
        // on. It stays valid until TearDown resets them.
        recorder_ = recorder.get();
        G().achievements = std::move(recorder);
        G().achievementManagerIsPlaceholder = false;
        // The picture that takes the place of the tent part once that part has been collected.
        G().global->Set("world",
                        Table::Make({{"ingredients", Table::Make({{"file", "ingredients/Isle.png"}})}}));
        interface_ = std::make_shared<FakeInterface>();
    }
    testing::RecordingAchievementManager* recorder_ = nullptr;
    // The manager and the analytics go first, and the base fixture then takes down the tracks, the
    // audio and the world.
    void TearDown() override {
        G().achievements.reset();
        platform::SetAnalytics(nullptr);
        ScriptTest::TearDown();
    }
    // The tent part's shape and a shape of `category` touching it.
    void Touch(const Track& track, std::uint32_t category) {
        // Works on the part of the given track, which must have one. A failed assertion in here
        // leaves only this helper, not the calling test.
        auto part = Script(track).GetTentPart();
        auto body = Physics::WorldBody(*part->GetSprite());
        ASSERT_TRUE(body);
        auto other = MakeBody(category);
        // Keeps the body alive after the call, since the contact refers to its shape by plain
        // pointer.
        others_.push_back(other);
        auto c = Contact(other->GetShapes().back().get(), body->GetShapes().front().get());
        track.GetScript()->PhysicsContactBegin(c, player_, interface_, tasks_);
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        for (const auto& r : analytics_->RecordsOf("event"))
            events.push_back(r.name + "/" + r.action + "/" + r.label);
        return events;
    }
    std::shared_ptr<UnlockBanner> Banner() const {
        std::shared_ptr<UnlockBanner> found;
        // The search does not stop at a match, so with several banners the last child wins.
        for (const NodePtr& child : interface_->GetChildren())
            if (auto b = std::dynamic_pointer_cast<UnlockBanner>(child)) found = b;
        return found;
    }
    std::string SavedFile() const {
        // If nothing has been saved yet, the file cannot be opened and the result is an empty
        // string.
        std::ifstream in(dir_.Path() / "data.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::shared_ptr<platform::AnalyticsRecorder> analytics_;
    std::shared_ptr<FakeInterface> interface_;
    std::vector<std::shared_ptr<platform::PhysicsWorldBody>> others_;
};

TEST_F(TentPartTest, EachIslandTrackShowsItsOwnPartWhereItBelongs) {
    for (double top : {0.5625, 0.75}) {
        // Set before Build, because the sprite's position depends on the aspect coefficient. At
        // 0.75 the Track2 part stands at 2.8 / 0.75, about 3.73.
        Units::Set(1920, top, 1);
        const double a = Units::GetAspectCoefficient();
        for (const Part& part : kParts) {
            SCOPED_TRACE(std::string(part.track) + " a " + std::to_string(a));
            auto track = Build("ZappelsIsland", part.track);
            auto sprite = Script(*track).GetTentPart()->GetSprite();
            ASSERT_TRUE(sprite);
            EXPECT_EQ(sprite->GetParent(), track->GetLayer("Gameplay")->GetChildByName("tent"));
            EXPECT_EQ(sprite->GetTextureName(), "tent.png");
            const Rect r = sprite->GetRect();
            EXPECT_DOUBLE_EQ(r.x, part.cell.x);
            EXPECT_DOUBLE_EQ(r.y, part.cell.y);
            EXPECT_DOUBLE_EQ(r.width, part.cell.width);
            EXPECT_DOUBLE_EQ(r.height, part.cell.height);
            EXPECT_NEAR(sprite->GetX(), part.x / a, 1e-9);
            EXPECT_NEAR(sprite->GetY(), part.y / a, 1e-9);
            EXPECT_EQ(sprite->GetAnchor().x, 0);
            EXPECT_EQ(sprite->GetAnchor().y, 0);
            EXPECT_EQ(sprite->GetScale(), 1);
            auto body = Physics::WorldBody(*sprite);
            ASSERT_TRUE(body);
            // The part is a static body with a single segment as its shape, and its category is
            // what the script recognises in a contact.
            EXPECT_FALSE(body->IsDynamic());
            ASSERT_EQ(body->GetShapes().size(), 1u);
            EXPECT_EQ(body->GetShapes().front()->GetCategory(), kCategoryTentPart);
            EXPECT_EQ(body->GetShapes().front()->GetKind(), platform::PhysicsShapeKind::Segment);
            EXPECT_EQ(Script(*track).GetTentPart()->GetKey(), std::string("guid_") + part.guid);
        }
    }
}

TEST_F(TentPartTest, FirstTouchStoresThePartOnceAndAnnouncesIt) {
    // The six tracks share one save, one recorder and one audio engine, so the expected totals
    // grow by one with each round.
    for (const Part& part : kParts) {
        SCOPED_TRACE(part.track);
        auto track = Build("ZappelsIsland", part.track);
        AddRunner(*track);
        const long long scoreBefore = player_->GetScore();
        // The write count runs on through the test, so only its growth is compared.
        const long long writesBefore = SaveDataWriteCount();
        Touch(*track, kCategoryCharacterSensor);
        // The contact only starts the pickup; the task does the work at the next resume.
        ASSERT_TRUE(tasks_.Has("get-tent-part"));
        EXPECT_FALSE(Script(*track).GetTentPart()->IsCollected());
        // The runner's sensor comes round again in the same race: it is the same pickup.
        Touch(*track, kCategoryCharacterSensor);
        Touch(*track, kCategoryBall);
        Frames(*track, 1);

        TablePtr parts = G().data->GetTable("guids")->GetTable("tentParts");
        ASSERT_TRUE(parts);
        EXPECT_TRUE(parts->GetBool(std::string("guid_") + part.guid));
        // Three touches came before the task ran, yet the save data is written just once.
        EXPECT_EQ(SaveDataWriteCount(), writesBefore + 1);
        EXPECT_NE(SavedFile().find(std::string("guid_") + part.guid), std::string::npos);
        auto banner = Banner();
        ASSERT_TRUE(banner);
        // Counted after the save: this part is among them.
        EXPECT_EQ(banner->GetLabelByName("info")->GetString(),
                  "xfxm0s: " + std::to_string(&part - kParts + 1) + " / 6");
        const Rect shown = banner->GetSpriteByName("tent")->GetRect();
        EXPECT_DOUBLE_EQ(shown.x, part.cell.x);
        EXPECT_DOUBLE_EQ(shown.y, part.cell.y);
        EXPECT_TRUE(tasks_.Has(UnlockBanner::kTentTask));
        EXPECT_EQ(recorder_->Names().size(), static_cast<std::size_t>(&part - kParts + 1));
        EXPECT_EQ(recorder_->Names().back(), "achievement_collect_tent");
        EXPECT_EQ(Events().size(), static_cast<std::size_t>(&part - kParts + 1));
        EXPECT_EQ(Events().back(), std::string("GamePlay/CollectedTentPart/") + part.identifier);
        EXPECT_EQ(PlayedCount("data/game/sounds/achievement.mp3"), static_cast<int>(&part - kParts + 1));
        // A part collected for the first time brings no ingredients, so the score and the basket
        // stay as they were.
        EXPECT_EQ(player_->GetScore(), scoreBefore);
        EXPECT_TRUE(interface_->baskets.empty());
        // 100 frames are 2.5 s, longer than the 1.5 s a pickup takes. The banner is then removed
        // so that the next round finds only its own.
        Frames(*track, 100);
        interface_->RemoveAllChildren();
    }
}

TEST_F(TentPartTest, PickedPartFliesOffAndIsHiddenAfterItsTime) {
    const double a = Units::GetAspectCoefficient();
    auto track = Build("ZappelsIsland", "Track1");
    auto sprite = Script(*track).GetTentPart()->GetSprite();
    // There is no runner in this test, so the pickup also has to work with a null player.
    Touch(*track, kCategoryCharacterSensor);
    // Steps of 100 ms put the checks on exact times: 1 + 13 + 1 frames make 1500 ms.
    SetDelta(100);
    Frames(*track, 1);  // 100 ms
    EXPECT_TRUE(tasks_.Has("get-tent-part-scale"));
    EXPECT_TRUE(tasks_.Has("get-tent-part--moveY"));
    Frames(*track, 13);  // 1400 ms
    // At 1400 ms the part has shrunk to nothing and moved by -2 and +3, but the sprite is hidden
    // only when the task ends 100 ms later.
    EXPECT_EQ(sprite->GetScale(), 0);
    EXPECT_NEAR(sprite->GetX(), 1.85 / a - 2, 1e-9);
    EXPECT_NEAR(sprite->GetY(), 1.77 / a + 3, 1e-9);
    EXPECT_TRUE(sprite->IsVisible());
    EXPECT_TRUE(tasks_.Has("get-tent-part"));
    Frames(*track, 1);  // 1500 ms
    EXPECT_FALSE(sprite->IsVisible());
    EXPECT_FALSE(tasks_.Has("get-tent-part"));
}

TEST_F(TentPartTest, PartCollectedInAnEarlierRaceIsWorthTenIngredients) {
    auto first = Build("ZappelsIsland", "Track4");
    Touch(*first, kCategoryCharacterSensor);
    // 80 frames are 2 s, enough for the first pickup to finish before the writes are counted.
    Frames(*first, 80);
    const long long writes = SaveDataWriteCount();
    interface_->RemoveAllChildren();

    for (int race = 2; race <= 3; ++race) {
        SCOPED_TRACE(race);
        auto track = Build("ZappelsIsland", "Track4");
        auto sprite = Script(*track).GetTentPart()->GetSprite();
        EXPECT_EQ(sprite->GetTextureName(), "ingredients/Isle.png");
        // The sprite shows the last sixth of the ingredients picture: it starts at 5/6 of the
        // width and is 1/6 wide.
        EXPECT_NEAR(sprite->GetRect().x, 0.833333334, 1e-12);
        EXPECT_NEAR(sprite->GetRect().width, 0.166666667, 1e-12);
        AddRunner(*track);
        const long long before = player_->GetScore();
        // The interface is shared by both rounds, so the basket from the previous one is emptied
        // first.
        interface_->baskets.clear();
        // The ball reaches it first this time; the ingredients are the runner's all the same.
        Touch(*track, kCategoryBall);
        Touch(*track, kCategoryCharacterSensor);
        Frames(*track, 1);
        // Two touches, but ten ingredients only once: the second finds the part already picked up.
        EXPECT_EQ(player_->GetScore(), before + 10);
        EXPECT_EQ(interface_->baskets, (std::vector<long long>{before + 10}));
        EXPECT_FALSE(Banner());
        // Event and achievement still stand at the one from the first race, and nothing more is
        // saved; only the sound comes with each pickup.
        EXPECT_EQ(Events().size(), 1u);
        EXPECT_EQ(recorder_->Names().size(), 1u);
        EXPECT_EQ(SaveDataWriteCount(), writes);
        EXPECT_EQ(PlayedCount("data/game/sounds/achievement.mp3"), race);
        Frames(*track, 80);
        EXPECT_FALSE(sprite->IsVisible());
    }
}

TEST_F(TentPartTest, WhileTheAchievementManagerIsAPlaceholderNoStepIsTaken) {
    // The flag is read during the pickup, and the rest still happens: the part is stored, the
    // banner is shown and the event is sent. Only the achievement is left out.
    G().achievementManagerIsPlaceholder = true;
    auto track = Build("ZappelsIsland", "Track2");
    Touch(*track, kCategoryCharacterSensor);
    Frames(*track, 1);
    EXPECT_TRUE(G().data->GetTable("guids")->GetTable("tentParts")->GetBool("guid_tentPart2"));
    EXPECT_TRUE(Banner());
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_TRUE(recorder_->Names().empty());
}

TEST_F(TentPartTest, SensorAndBallInOneStepPickItUpOnceAndTheShapeStays) {
    auto track = Build("ZappelsIsland", "Track3");
    auto script = track->GetScript();
    int begins = 0;
    // The begin handler passes contacts on as a race would, so the script reacts in the middle of
    // a world step.
    world_->SetContactHandlers({[&](const platform::PhysicsContact& c) {
                                    ++begins;
                                    script->PhysicsContactBegin(c, player_, interface_, tasks_);
                                    return true;
                                },
                                nullptr, nullptr});
    auto part = Physics::WorldBody(*Script(*track).GetTentPart()->GetSprite());
    ASSERT_TRUE(part);
    for (std::uint32_t category : {kCategoryCharacterSensor, kCategoryBall}) {
        auto body = MakeBody(category);
        // Both bodies lie exactly on the part, so they can touch it in the same step.
        body->SetTransform(part->GetX(), part->GetY(), 0);
        others_.push_back(body);
    }
    world_->Step(0.025);
    EXPECT_GE(begins, 1);
    // Disabled inside the step, not destroyed: the body and its shape are still in the world.
    EXPECT_FALSE(part->IsDestroyed());
    ASSERT_EQ(part->GetShapes().size(), 1u);
    // With category 0 the shape matches no contact mask, which silences it without destroying a
    // shape the running step may still use.
    EXPECT_EQ(part->GetShapes().front()->GetCategory(), 0u);
    world_->Step(0.025);
    // The world steps do not resume tasks, so the pickup's work happens only here.
    Frames(*track, 1);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(recorder_->Names().size(), 1u);
    EXPECT_EQ(PlayedCount("data/game/sounds/achievement.mp3"), 1);
    // The shape reports nothing more in this race.
    const int after = begins;
    // A fresh ball in the same place is the proof: it would begin a contact if the shape still had
    // its category.
    others_.push_back(MakeBody(kCategoryBall));
    others_.back()->SetTransform(part->GetX(), part->GetY(), 0);
    world_->Step(0.025);
    EXPECT_EQ(begins, after);
}

TEST_F(TentPartTest, OtherContactsLeaveThePartAlone) {
    auto track = Build("ZappelsIsland", "Track1");
    auto ground = MakeBody(kCategoryGround, false);
    auto sensor = MakeBody(kCategoryCharacterSensor);
    // One side is the runner's sensor, which would pick up a part, but the other is ground, so the
    // script must look at both shapes of the pair.
    auto c = Contact(sensor->GetShapes().front().get(), ground->GetShapes().front().get());
    track->GetScript()->PhysicsContactBegin(c, player_, interface_, tasks_);
    EXPECT_FALSE(tasks_.Has("get-tent-part"));
    EXPECT_FALSE(Script(*track).GetTentPart()->IsPickedUp());
}

TEST_F(TentPartTest, WithoutAnyIdentifierTableThePartIsShownButNotStored) {
    // The table goes before the track is built, so the script finds no identifiers either when it
    // places the part or when it is picked up.
    G().GUIDS.reset();
    auto track = Build("ZappelsIsland", "Track5");
    EXPECT_EQ(Script(*track).GetTentPart()->GetSprite()->GetTextureName(), "tent.png");
    Touch(*track, kCategoryCharacterSensor);
    Frames(*track, 1);
    // Without an identifier there is no key to store the part under, so the save data gets no
    // guids table, yet the event is still sent.
    EXPECT_FALSE(G().data->GetTable("guids"));
    EXPECT_EQ(Events().size(), 1u);
}

}  // namespace
}  // namespace Vesk::testing
