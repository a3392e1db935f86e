#include "InviteFixture.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/tracks/TrackCatalogue.h"

namespace Vesk::testing {
namespace {

using S = RoomService::RoomState;

// Each look of a player slot, from the players list alone; later flags win over earlier ones.
TEST_F(InviteTest, TheSlotsFollowTheirEntries) {
    Push();
    auto screen = AddPlayer("Aino");
    const std::string empty = G().localizer->GetString("5d9fbf");
    ASSERT_NE(empty, "5d9fbf") << "the empty-place title is translated";
    struct Case {
        const char* name;
        bool exists, connected, declined, disconnected;
        Slot look;
    };
    const Case cases[] = {
        {"none", false, false, false, false, {false, false, false, false, empty, "sun.png", true}},
        {"not connected",
         true,
         false,
         false,
         false,
         {true, true, false, false, "Bruno", "invite/avatar-2.png", false}},
        {"connected",
         true,
         true,
         false,
         false,
         {true, false, true, false, "Bruno", "invite/avatar-2.png", false}},
        {"declined",
         true,
         false,
         true,
         false,
         {true, true, false, true, "Bruno", "invite/avatar-2.png", false}},
        {"declined though connected",
         true,
         true,
         true,
         false,
         {true, true, false, true, "Bruno", "invite/avatar-2.png", false}},
        {"disconnected", true, true, false, true, {false, false, false, false, empty, "sun.png", true}},
        {"declined, then left",
         true,
         false,
         true,
         true,
         {false, false, false, false, empty, "sun.png", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& players = screen->GetPlayers();
        players.assign(1, PlayerEntry::Local("Aino", characters_[0]));
        players[0].connected = true;
        players[0].image = "invite/avatar-1.png";
        if (c.exists) {
            PlayerEntry e;
            e.name = "Bruno";
            e.gssId = "p2";
            e.image = "invite/avatar-2.png";
            e.connected = c.connected;
            e.declined = c.declined;
            e.disconnected = c.disconnected;
            players.push_back(e);
        }
        screen->UpdateBannerInfo();
        const Slot s = SlotOf(*screen, 2);
        EXPECT_EQ(s.image, c.look.image);
        if (c.look.image) {
            EXPECT_EQ(s.imageGrey, c.look.imageGrey);
        }
        EXPECT_EQ(s.connected, c.look.connected);
        EXPECT_EQ(s.error, c.look.error);
        EXPECT_EQ(s.title, c.look.title);
        EXPECT_EQ(s.texture, c.look.texture);
        EXPECT_EQ(s.slotGrey, c.look.slotGrey);
        // The own slot is always the first, and the last two stay empty.
        EXPECT_TRUE(SlotOf(*screen, 1).connected);
        EXPECT_EQ(SlotOf(*screen, 3).title, empty);
        EXPECT_EQ(SlotOf(*screen, 4).title, empty);
    }
}

// A picture that is not there, or a path nobody made, shows the sun instead.
TEST_F(InviteTest, AnAvatarThatIsNotThereShowsTheSun) {
    Push();
    auto screen = AddPlayer("Aino");
    for (const std::string& image :
         {std::string(""), std::string("/etc/passwd"), std::string("../../x.png")}) {
        SCOPED_TRACE(image);
        auto& players = screen->GetPlayers();
        players.assign(1, PlayerEntry::Local("Aino", characters_[0]));
        PlayerEntry e;
        e.name = "Bruno";
        e.gssId = "p2";
        e.image = image;
        e.connected = true;
        players.push_back(e);
        screen->UpdateBannerInfo();
        EXPECT_EQ(SlotOf(*screen, 2).texture, "sun.png");
        EXPECT_TRUE(SlotOf(*screen, 2).image);
    }
}

// An accepted invitation's variant names its track through the identifier table's `google`
// texts, written as eight lower-case hexadecimal digits.
TEST_F(InviteTest, AVariantNamesItsTrack) {
    Push();
    G().GUIDS->Set("Test_Track255",
                   Table::Make({{"guid", std::string("t255")}, {"google", std::string("000000ff")}}));
    G().GUIDS->Set("NoTrack",
                   Table::Make({{"guid", std::string("nt")}, {"google", std::string("000000fe")}}));
    struct Case {
        long long variant;
        std::optional<std::pair<std::string, std::string>> track;
    };
    const Case cases[] = {
        {0x0f5a0606, std::pair<std::string, std::string>{"Beach", "Track1"}},
        {255, std::pair<std::string, std::string>{"Test", "Track255"}},
        {254, std::nullopt},         // an entry without a second part
        {0x7ffffff0, std::nullopt},  // no entry has it
        {0, std::nullopt},
        {-1, std::nullopt},
        {0x1ffffffffLL, std::nullopt},  // wider than a room's variant
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        EXPECT_EQ(InviteInterface::TrackOfVariant(c.variant), c.track);
    }
}

// The invite button takes one press per 800 ms: one at 500 ms is ignored, one at 900 ms counts.
// Without a selected track a press only starts the wait and sends the screen name.
TEST_F(InviteTest, TheInviteButtonIgnoresPressesWithin800Ms) {
    Push();
    auto screen = AddPlayer("Aino");
    G().global->Set("selectedTrack", TrackCatalogue::EmptySelection());
    screen->OpenInviteBox();
    Step(1);
    struct Tap {
        int atMs;
        int counted;  // "GoogleUiInviteFriends" so far
    };
    const Tap presses[] = {{0, 1}, {500, 1}, {900, 2}, {1500, 2}, {1800, 3}};
    int now = 0;
    for (const Tap& p : presses) {
        SCOPED_TRACE(p.atMs);
        Step((p.atMs - now) / 25);
        now = p.atMs;
        Press(*screen->GetButtonByName("invite"));
        EXPECT_EQ(ScreenCount("GoogleUiInviteFriends"), p.counted);
        EXPECT_TRUE(hub_->GetTasks().Has(InviteInterface::kInviteTask));
    }
    EXPECT_FALSE(hub_->GetTasks().Has(InviteInterface::kFriendsTask)) << "no track: no room asked for";
    EXPECT_EQ(clients_[0]->InvitingFriendsResult(), 0);
}

// The same wait holds for the inbox button.
TEST_F(InviteTest, TheInboxIgnoresPressesWithin800Ms) {
    Push();
    auto screen = AddPlayer("Aino");
    screen->OpenInviteBox();
    Press(*screen->GetButtonByName("join"));
    EXPECT_EQ(ScreenCount("GoogleUiInviteInbox"), 1);
    Step(20);
    screen->OpenInviteInbox();
    EXPECT_EQ(ScreenCount("GoogleUiInviteInbox"), 1);
    Step(16);
    screen->OpenInviteInbox();
    EXPECT_EQ(ScreenCount("GoogleUiInviteInbox"), 2);
}

// The box: signed out, the sign-in request; signed in, invite or join; a quick game's box closes
// once signed in.
TEST_F(InviteTest, TheBoxFollowsTheSignIn) {
    Push();
    auto screen = AddPlayer("Aino");
    struct Case {
        bool signedIn, multiplayer;
        bool shown, login, invite;
        const char* title;
        const char* screenName;
    };
    const Case cases[] = {
        {false, false, true, true, false, "n7p0wn", "InviteBoxLogin"},
        {false, true, true, true, false, "f317a3", "InviteBoxLogin"},
        {true, false, true, false, true, "n7p0wn", "InviteBoxChoose"},
        {true, true, false, false, false, nullptr, "TrackSelection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signedIn ? "in" : "out") + (c.multiplayer ? " multi" : ""));
        signedIn_ = c.signedIn;
        const int before = ScreenCount(c.screenName);
        screen->OpenInviteBox(c.multiplayer);
        EXPECT_EQ(screen->IsVisible(), c.shown);
        EXPECT_EQ(ScreenCount(c.screenName), before + 1);
        if (!c.shown) continue;
        EXPECT_EQ(screen->GetButtonByName("login")->IsVisible(), c.login);
        EXPECT_EQ(screen->GetButtonByName("invite")->IsVisible(), c.invite);
        EXPECT_EQ(screen->GetButtonByName("join")->IsVisible(), c.invite);
        EXPECT_EQ(screen->GetLabelByName("friend2")->GetString(), G().localizer->GetString(c.title));
        EXPECT_EQ(screen->GetLabelByName("info")->GetString(),
                  G().localizer->GetString(c.signedIn ? "ycwfjf" : "aaahtd"));
    }
}

// Peers' names are shown as they are written, without control characters, and never longer
// than 32 bytes (cut at a character's start).
TEST_F(InviteTest, PeersNamesArePlainText) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Bruno", "Bruno"},
        {"Br\nuno\t\x1b[31m", "Bruno[31m"},
        {"", "Player"},
        {"\x01\x02", "Player"},
        {std::string(40, 'a'), std::string(32, 'a')},
        {std::string(31, 'a') + "\xc3\xa4", std::string(31, 'a')},  // ä would end at byte 33
        {std::string(30, 'a') + "\xc3\xa4", std::string(30, 'a') + "\xc3\xa4"},
    };
    for (const Case& c : cases) EXPECT_EQ(InviteInterface::PlainName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace Vesk::testing
