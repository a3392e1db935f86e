/*
 * Runs the frame loop by hand with a fixed clock and checks that an error in an update ends
 * neither its frame nor the loop, and that exit and frame-rate requests made through the access
 * layer reach the director. The director is a singleton, so it is reset before and after each
 * test.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/system/Director.h"
#include "engine/system/EngineAccess.h"

namespace Vesk {
namespace {

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override { Director::Get().Reset(); }
    void TearDown() override { Director::Get().Reset(); }
};

TEST_F(DirectorTest, ErrorLeavingUpdateIsLoggedAndLaterFramesRun) {
    testing::LogCapture log;
    Director& d = Director::Get();
    d.SetClock(std::make_unique<platform::FixedFrameClock>(0.025));
    int calls = 0, drawn = 0, ended = 0;
    d.Schedule([&] {
        // Counts before throwing, so the failing second frame is included in the total.
        if (++calls == 2) throw Error("broken frame");
    });
    d.OnDraw([&] { ++drawn; });
    d.OnEndOfFrame([&] { ++ended; });
    for (int i = 0; i < 4; ++i) d.RunFrame();
    EXPECT_EQ(calls, 4);
    // Drawing and the end-of-frame hook also run in the frame whose update threw, giving four
    // each.
    EXPECT_EQ(drawn, 4);
    EXPECT_EQ(ended, 4);
    EXPECT_TRUE(log.Contains("Error in frame update: broken frame"));
    // Delta is in milliseconds: 0.025 s * 1000 = 25.
    EXPECT_DOUBLE_EQ(Delta(), 25.0);
}

TEST_F(DirectorTest, ReportedErrorIsNotLoggedTwice) {
    testing::LogCapture log;
    Director& d = Director::Get();
    d.SetClock(std::make_unique<platform::FixedFrameClock>(0.025));
    d.Schedule([] {
        Error e("already framed");
        e.reported = true;
        // The thrown copy carries the mark, which makes the director log a short note instead of
        // repeating the message.
        throw e;
    });
    d.RunFrame();
    EXPECT_FALSE(log.Contains("Error in frame update: already framed"));
    EXPECT_TRUE(log.Contains("Error in frame update (reported above)"));
}

TEST_F(DirectorTest, ExitGameLogsLevelAndEndsTheLoop) {
    testing::LogCapture log;
    EngineAccess::ExitGame(1);
    EXPECT_TRUE(log.Contains("EXIT GAME! (level 1)"));
    EXPECT_TRUE(Director::Get().Ended());
}

TEST_F(DirectorTest, VariableDeltaTimeSetsTheInterval) {
    EngineAccess::SetVariableDeltaTime(40.0);
    // The argument is a rate in frames per second and the interval its inverse in seconds: 1 / 40
    // = 0.025.
    EXPECT_DOUBLE_EQ(Director::Get().GetAnimationInterval(), 1.0 / 40.0);
    EngineAccess::SetFixedDeltaTime(30.0);  // does nothing: frames stay variable
    EXPECT_DOUBLE_EQ(Director::Get().GetAnimationInterval(), 1.0 / 40.0);
}

}  // namespace
}  // namespace Vesk
