/*
 * Plays the two unlock banners frame by frame on a task table and pins how long each stays. The
 * ball mode banner also stores its unlock in the save data, plays a sound and can be dismissed by
 * a touch; the tent banner does none of these. The fixture holds the parent node, the data table
 * and the write counter, which the cases of a test share, so the counts at the end are sums over
 * all cases.
 */
#include "ResultsTestSupport.h"
#include "game/raceui/UnlockBanner.h"

namespace Vesk::testing {
namespace {

class UnlockBannerTest : public ResultsTest {
protected:
    // The guid "unlockBall" given here is what the test later finds in the data as
    // guids.unlock.guid_unlockBall. The save callback counts its calls and reports success; it
    // captures the fixture, which outlives the banners of its test.
    UnlockBanner::BallParams Ball() {
        UnlockBanner::BallParams p;
        p.parent = parent_;
        p.data = data_;
        p.guids = Table::Make({{"unlock_ball", Table::Make({{"guid", "unlockBall"}})}});
        p.writeSaveData = [this](const TablePtr&) { return ++writes_, true; };
        p.description = SourcePath(UnlockBanner::kBallDescription);
        return p;
    }
    NodePtr parent_ = Node::Create();
    TablePtr data_ = MakeTable();
    int writes_ = 0;
};

TEST_F(UnlockBannerTest, BallModeStoredAndShownUntilTouchedOrFiveSeconds) {
    struct Case {
        const char* name;
        // A frame is 20 ms here: 250 frames make exactly 5000 ms, which is not yet more than 5000,
        // so the untouched banner leaves on frame 251. Frame 50 is the 1000 ms mark.
        int dismissAtFrame;  // -1: never
        int frames;          // until the show task is gone
    } cases[] = {
        {"untouched: leaves once more than 5000 ms have passed", -1, 251},
        {"touched after 1000 ms: leaves on that frame", 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TaskTable tasks;
        auto banner = UnlockBanner::AnimateBallModeUnlock(tasks, Ball());
        EXPECT_EQ(banner->GetParent(), parent_);
        EXPECT_DOUBLE_EQ(banner->GetLocalZ(), 12);
        EXPECT_TRUE(data_->GetTable("guids")->GetTable("unlock")->GetBool("guid_unlockBall"));
        EXPECT_DOUBLE_EQ(banner->GetLabelByName("new")->GetRotation(), -16);
        EXPECT_EQ(banner->GetLabelByName("new")->GetStyle().color.r, 209);
        int frame = 0;
        // The cap keeps a task that never ends from hanging the test; the frame count below then
        // fails instead.
        while (tasks.Has(UnlockBanner::kBallTask) && frame < 1000) {
            ++frame;
            // Dismissed before the tasks run, so the show task sees it in this same frame and the
            // count stays at 50.
            if (frame == c.dismissAtFrame) banner->Dismiss();
            tasks.ResumeAll();
        }
        EXPECT_EQ(frame, c.frames);
        // The slide out goes on after the show task; the rocking and the halo for the rest of the race.
        EXPECT_TRUE(tasks.Has("show-ball-mode-y"));
        EXPECT_TRUE(tasks.Has("scale-ball-mode-halo"));
        EXPECT_TRUE(tasks.Has("ballrotate"));
        RunUntilGone(tasks, "show-ball-mode-y", 1000);
        // The slide out ends with the banner's y at the top of the screen.
        EXPECT_NEAR(banner->GetY(), Units::GetTop(), 1e-12);
    }
    // One write and one sound for each of the two cases, although the second finds the unlock
    // already stored in the shared data.
    EXPECT_EQ(writes_, 2);
    EXPECT_EQ(CountOf("data/game/sounds/achievement.mp3"), 2);
}

TEST_F(UnlockBannerTest, TentBannerCountsTheParts) {
    struct Case {
        int count;
        const char* info;
    } cases[] = {{1, "Tent part: 1 / 6"}, {3, "Tent part: 3 / 6"}, {6, "Tent part: 6 / 6"}};
    for (const auto& c : cases) {
        TaskTable tasks;
        UnlockBanner::TentParams p;
        p.parent = parent_;
        p.tentRect = Rect{0.5, 0.25, 0.125, 0.125};
        p.tentCount = c.count;
        p.infoText = "Tent part";
        p.description = SourcePath(UnlockBanner::kTentDescription);
        auto banner = UnlockBanner::AnimateTentUnlock(tasks, p);
        EXPECT_EQ(banner->GetLabelByName("info")->GetString(), c.info);
        EXPECT_DOUBLE_EQ(banner->GetSpriteByName("tent")->GetRect().x, 0.5);
        EXPECT_DOUBLE_EQ(banner->GetSpriteByName("banner")->GetScale(), 0.8);
        banner->Dismiss();  // the tent banner cannot be dismissed early
        // The same 176 frames for every count of parts, in spite of the Dismiss above.
        EXPECT_EQ(RunUntilGone(tasks, UnlockBanner::kTentTask, 1000), 176);
    }
    EXPECT_EQ(CountOf("data/game/sounds/achievement.mp3"), 0);
}

}  // namespace
}  // namespace Vesk::testing
