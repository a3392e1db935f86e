/*
 * Runs the achievement sync's service against a real sharing layer on top of the desktop service,
 * with short delays counted in frames. Nothing advances unless the layer's Update is called, so
 * sign-in and fetching are pumped in bounded loops. An unlock is made before the fetch and must
 * appear in the fetched list.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/online/DesktopGameService.h"
#include "game/online/GameSharingService.h"
#include "game/progression/GameServiceAchievements.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

// The sync's view of the game-service layer over the desktop service: sign-in, the fetched list
// as the sync reads it, ids by guid and unlocks that show in the next fetch.
TEST(GameServiceAchievements, TheSyncSeesTheLayersSignInListIdsAndUnlocks) {
    testing::TempDir saves;
    platform::SetWritablePath(saves.Path().string());
    DesktopGameServiceDef desktop;
    desktop.signInFrames = 2;
    desktop.fetchFrames = 1;
    GameSharingServiceDef def;
    def.achievementsXml = testing::SourcePath("data/game/res/gss/achievements.xml");
    def.leaderboardsXml = testing::SourcePath("data/game/res/gss/leaderboards.xml");
    def.native = std::make_shared<DesktopGameService>(desktop);
    def.storeVersion = [] { return std::string(); };
    auto gss = std::make_shared<GameSharingService>(def);

    // The service asks for the layer through this lambda on each use, so setting the pointer later
    // is enough to connect it. Until then its calls answer with false or nothing.
    GameSharingService* current = nullptr;
    GameServiceAchievements service([&] { return current; });
    EXPECT_FALSE(service.SignedIn());  // no layer in place yet
    EXPECT_FALSE(service.GetAchievements());
    EXPECT_FALSE(service.UnlockAchievementByGuid("achFirstJarOfJam"));
    current = gss.get();
    EXPECT_FALSE(service.SignedIn());
    gss->SignIn();
    for (int i = 0; i < 5 && !service.SignedIn(); ++i) gss->Update();
    ASSERT_TRUE(service.SignedIn());

    ASSERT_EQ(service.GetAchievementId("achFirstJarOfJam"), "fennok_achievement_first_jar_of_jam");
    EXPECT_FALSE(service.GetAchievementId("noSuchGuid"));
    EXPECT_TRUE(service.UnlockAchievementByGuid("achFirstJarOfJam"));
    service.FetchAchievements();
    // -1 means the fetch is still running and 1 that the list is ready.
    for (int i = 0; i < 5 && service.FetchingAchievements() == -1; ++i) gss->Update();
    ASSERT_EQ(service.FetchingAchievements(), 1);
    TablePtr list = service.GetAchievements();
    ASSERT_TRUE(list);
    TablePtr unlocked = list->GetTable("fennok_achievement_first_jar_of_jam");
    ASSERT_TRUE(unlocked);
    EXPECT_TRUE(unlocked->GetBool("unlocked"));
    // The writable path is global, so it is reset for later tests.
    platform::SetWritablePath("");
}

}  // namespace
}  // namespace Vesk
