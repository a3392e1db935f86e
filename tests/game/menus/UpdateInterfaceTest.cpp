/*
 * Checks the update dialog by tapping its buttons: "update" and "ok" open the games page through
 * the installed WebTools, and "cancel" runs the function handed over at creation, if there is one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "engine/meta/Units.h"
#include "game/menus/UpdateInterface.h"
#include "game/ui/Button.h"
#include "platform/files/FileUtils.h"
#include "platform/web/WebTools.h"

namespace Vesk {
namespace {

// Taps the middle of the button, half its content size turned into scene coordinates, so it works
// wherever the button lies. If the touch is refused, the ASSERT leaves only this helper and the
// test goes on.
void Press(Button& button) {
    const Vec2 size = button.GetContentSize();
    const Vec2 at = button.NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
    TouchEvent touch{1, at.x, at.y};
    ASSERT_TRUE(button.OnTouchBegan(touch)) << button.GetId();
    button.OnTouchEnded(touch);
}

std::shared_ptr<UpdateInterface> Dialog(std::function<void()> cancel) {
    platform::AddDefaultSearchRoots();
    Units::Set(1920, 0.5625, 1);
    // Static, so the document is loaded once and outlives the dialogs; the xml handle passed below
    // points into it.
    static std::shared_ptr<pugi::xml_document> description =
        Interface::LoadDescription("data/game/res/loading-interface/update-interface.xml");
    UpdateInterfaceParams p;
    p.xml = description->document_element();
    p.y = 0;
    p.cancelFunction = std::move(cancel);
    return UpdateInterface::Create(p);
}

TEST(UpdateDialog, StoreButtonsOpenTheGamesPageOnTheDesktopEveryTime) {
    auto web = std::make_shared<platform::WebTools>();
    // Installed globally so that the opened addresses can be read back, and taken out again at the
    // end of the test.
    platform::SetWebTools(web);
    testing::LogCapture log;
    auto dialog = Dialog(nullptr);
    Press(*dialog->GetButtonByName("update"));
    Press(*dialog->GetButtonByName("ok"));
    Press(*dialog->GetButtonByName("ok"));
    ASSERT_EQ(web->Opened().size(), 3u);
    for (const std::string& url : web->Opened()) EXPECT_EQ(url, web->Settings().gamesPage);
    EXPECT_TRUE(log.Contains("WEB: open " + web->Settings().gamesPage));
    EXPECT_TRUE(dialog->IsVisible()) << "the dialog stays for the player to cancel";
    // Without a cancel function "cancel" does nothing.
    Press(*dialog->GetButtonByName("cancel"));
    EXPECT_EQ(web->Opened().size(), 3u);
    platform::SetWebTools(nullptr);
}

TEST(UpdateDialog, CancelCallsTheBuildersFunction) {
    int cancelled = 0;
    auto dialog = Dialog([&] { ++cancelled; });
    Press(*dialog->GetButtonByName("cancel"));
    // The dialog can be cancelled repeatedly, and each press has to call the function.
    Press(*dialog->GetButtonByName("cancel"));
    EXPECT_EQ(cancelled, 2);
}

}  // namespace
}  // namespace Vesk
