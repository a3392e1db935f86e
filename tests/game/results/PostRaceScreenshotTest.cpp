/*
 * Renders the exit screen, the share prompt and the total-score board, saves each picture as a PNG
 * and checks that chosen widgets left a mark in it. SetUp points texture and text lookups at the
 * generated art and a small word list. Shoot then draws one screen at a time, and Drawn samples
 * the frame it returns. Without a usable base fixture or the art the test is skipped.
 */
#include "engine/core/Frame.h"
#include "game/results/PostRaceExitScreen.h"
#include "game/results/PostRaceSharePrompt.h"
#include "game/results/TotalScoreInterface.h"
#include "game/screens/ScreenTestSupport.h"

namespace Vesk::testing {
namespace {

// The post-race screens drawn for real with the game's generated art, kept as pictures in the
// test output.
class PostRaceScreenshot : public GlScreenTest {
protected:
    void SetUp() override {
        GlScreenTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so this one has to stop
        // by itself before it touches the services.
        if (IsSkipped()) return;
        const std::string set = std::string(FENNOK_BUILD_DIR) + "/data/game/textures/720/";
        // One file stands for the whole set: if the panel is there, the art is taken as generated.
        if (!std::filesystem::exists(set + "ui/panel.png")) GTEST_SKIP() << "no generated art in " << set;
        // Loads a texture on first use and keeps the answer. A missing file is kept as null too,
        // so the disk is asked once for each name. The folder is captured by value because it is
        // local to SetUp.
        Services().resolveTexture = [this, set](const std::string& name) -> platform::TexturePtr {
            auto it = textures_.find(name);
            if (it != textures_.end()) return it->second;
            std::string path = set + name;
            auto t = std::filesystem::exists(path) ? renderer_->LoadTexture(path) : nullptr;
            textures_[name] = t;
            return t;
        };
        Services().translate = [](const std::string& key) {
            static const std::map<std::string, std::string> en = {{"Beach", "Beach"},
                                                                  {"Track1", "Sandy run"},
                                                                  {"q2tscr", "Total score"},
                                                                  {"n4rcrd", "New record!"},
                                                                  {"s8hr1g", "Share for 100 ingredients"}};
            auto it = en.find(key);
            // An unknown key comes back unchanged, so a missing text shows in the picture as its
            // key.
            return it == en.end() ? key : it->second;
        };
    }

    // Draws the screen alone, keeps the picture and answers it.
    platform::Image Shoot(const NodePtr& screen, const std::string& file) {
        // Clears the screen drawn before, which would otherwise appear in this picture too.
        scene_->RemoveAllChildren();
        scene_->AddChild(screen);
        platform::Image frame = Render();
        EXPECT_TRUE(frame.SavePng((TestOutputDir() / file).string())) << file;
        return frame;
    }

    // Whether the widget's box on the target holds a colour other than the clear colour.
    bool Drawn(const platform::Image& frame, const Node& node) {
        // Samples one pixel, the centre of the box. A widget with a see-through middle can
        // therefore count as not drawn, and one covered by another as drawn.
        PixelBox box = TargetBox(node);
        int cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        // A centre outside the picture counts as not drawn, which also keeps the read within the
        // image.
        if (cx < 0 || cy < 0 || cx >= frame.width || cy >= frame.height) return false;
        return ColorDistance(PixelUp(frame, cx, cy), colors::kClear) > 30;
    }
};

TEST_F(PostRaceScreenshot, ExitScreenSharePromptAndTotalScore) {
    ExitScreenParams ep;
    ep.description = SourcePath("data/game/res/gameInterface/exit-interface.xml");
    ep.areaNameKey = "Beach";
    ep.trackNameKey = "Track1";
    auto exit = PostRaceExitScreen::Create(ep);
    // Puts the screen where its slide would end, as no slide task runs here.
    exit->SetY(0);
    auto frame = Shoot(exit, "post-race-exit.png");
    for (const char* id : {"exit", "rematch", "share", "next"})
        EXPECT_TRUE(Drawn(frame, *exit->GetButtonByName(id)->GetSprite())) << id;
    exit->SetVisibleStoreBadge(true);
    frame = Shoot(exit, "post-race-exit-badge.png");
    EXPECT_TRUE(Drawn(frame, *exit->GetSpriteByName("info")));

    SharePromptParams sp;
    sp.description = SourcePath("data/game/res/gameInterface/big-share.xml");
    auto share = PostRaceSharePrompt::Create(sp);
    // The prompt starts hidden and is normally shown by its task, so the picture needs it switched
    // on by hand.
    share->SetVisible(true);
    share->GetLabelByName("time")->SetString("0:45:12");
    frame = Shoot(share, "post-race-share.png");
    EXPECT_TRUE(Drawn(frame, *share->GetSpriteByName("panel")));

    TotalScoreParams tp;
    tp.description = SourcePath("data/game/res/gameInterface/total-score-interface.xml");
    auto board = TotalScoreInterface::Create(tp);
    RewardGrant g;
    // The numbers fit together: 15 + 20 = 35 bonus, and 100 + 31 + 35 = 166 ingredients
    // afterwards.
    g.timeBonus = 15, g.winBonus = 20, g.race = 31, g.bonus = 35, g.ingredientsAfter = 166;
    TaskTable tasks;
    board->ShowTotalScoreInterface(tasks, g);
    // Lets the board play to its end before the picture, for at most 100 frames of 20 ms, or two
    // seconds.
    for (int f = 0; f < 100 && tasks.Has(TotalScoreInterface::kTaskName); ++f) {
        SetDelta(20);
        tasks.ResumeAll();
    }
    frame = Shoot(board, "post-race-total-score.png");
    EXPECT_TRUE(Drawn(frame, *board->GetSpriteByName("banner")));
    EXPECT_TRUE(Drawn(frame, *board->GetSpriteByName("time-a")));
}

}  // namespace
}  // namespace Vesk::testing
