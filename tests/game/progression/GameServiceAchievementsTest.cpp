#include <gtest/gtest.h>

#include "game/online/GameServiceStandIn.h"
#include "game/progression/GameServiceAchievements.h"

namespace {

// A stand-in whose sign-in the test decides.
class SignedInStandIn : public Vesk::GameServiceStandIn {
public:
    bool signedIn = false;
    bool SignedIn() const override { return signedIn; }
};

}  // namespace

TEST(GameServiceAchievements, FollowsTheServiceSignInAndKnowsNoAchievement) {
    SignedInStandIn standIn;
    Vesk::GameServiceStandIn* current = nullptr;
    Vesk::GameServiceAchievements service([&] { return current; });
    EXPECT_FALSE(service.SignedIn());  // no service in place yet
    current = &standIn;
    EXPECT_FALSE(service.SignedIn());
    standIn.signedIn = true;
    EXPECT_TRUE(service.SignedIn());
    service.FetchAchievements();
    EXPECT_NE(service.FetchingAchievements(), 1);
    EXPECT_NE(service.FetchingAchievements(), -1);  // never busy: the sync does not wait on it
    EXPECT_FALSE(service.GetAchievements());
    EXPECT_FALSE(service.GetAchievementId("achFirstWin"));
    EXPECT_FALSE(service.UnlockAchievementByGuid("achFirstWin"));
}
