/*
 * Runs the menu's top layer: the back button, the buttons that slide panels in and out, and the
 * blocker that covers the screen. Each panel button's id is also the key that finds its panel and
 * the name of its slide task, so these three must stay the same string. Taps go through
 * ToggleBetweenMenus and the back button through PressExit, and both end in SlidePanel. Whether a
 * panel is open is not stored but read from its y position.
 */
#include "game/menus/screens/ForegroundInterface.h"

#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/menus/screens/CharacterSelectionInterface.h"
#include "game/menus/screens/HatInterface.h"
#include "game/menus/screens/KitchenInterface.h"
#include "game/menus/screens/OptionInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/menus/screens/WorldMap.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

struct PanelEntry {
    const char* button;
    const char* screenName;  // sent when the panel opens; "" for none
};
// An id added here also needs a branch in GetPanelFor, or its panel comes back null and the button
// does nothing.
constexpr PanelEntry kPanels[] = {
    {"charSelOpen", "CharacterSelection"}, {"options", "Options"}, {"kitchen", ""}, {"hat", "MagrelsHat"}};

}  // namespace

ForegroundInterface::ForegroundInterface() : MenuScreen("Vesk.ForegroundInterface") {}

std::shared_ptr<ForegroundInterface> ForegroundInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<ForegroundInterface>();
    screen->Build(params, "ForegroundInterface");
    std::weak_ptr<ForegroundInterface> weak = screen;

    // The back button is small on screen: its touch area reaches well beyond its image.
    auto exit = screen->GetButtonByName("exit");
    // The size is read before it is enlarged, because the image offsets below are worked out from
    // the old value. A width of 100 becomes 220 with the image at 110, the middle; a height of 100
    // also becomes 220, but the image sits at 132, off the middle.
    const Vec2 size = exit->GetContentSize();
    exit->SetContentSize({size.x * 2.2, size.y * 2.2});
    if (auto image = exit->GetSprite()) {
        image->SetX(Units::ToNormalized(size.x * 2.2 * 0.5));
        image->SetY(Units::ToNormalized(size.y * 2.2 * 0.6));
    }
    OnRelease(exit, [weak] {
        if (auto s = weak.lock()) s->PressExit();
    });

    // The panel buttons' look follows their panel, so they skip the press look.
    for (const PanelEntry& entry : kPanels) {
        const std::string id = entry.button;
        screen->GetButtonByName(id)->SetTouchHandler(
            [weak, id](Button& b, TouchPhase phase, const TouchEvent&) {
                if (phase != TouchPhase::Ended || !b.IsEnabled()) return;
                auto s = weak.lock();
                if (!s) return;
                // The toggle comes first, and the y test after it tells the two cases apart: a
                // panel resting open at 0 is now closing and needs no scrolling.
                s->ToggleBetweenMenus(s->GetButtonByName(id));
                if (id != "charSelOpen") return;
                auto panel = s->GetMenuState().GetCharacterScrollView();
                if (!panel || panel->GetY() <= 0) return;
                // It was closed and now opens: show the character that matters.
                const bool tutorial = s->GetMenuState().GetTasks().Has("character-bought-tutorial");
                const std::string selected = G().data ? G().data->GetText("selectedCharacterId") : "";
                panel->MoveToSelected(tutorial ? "pirra" : selected);
            });
    }

    // The blocker swallows touches while a pop-up or a sign-in is up.
    auto background = screen->GetButtonByName("background");
    background->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});
    CoverScreen(*background);
    background->SetVisible(false);

    auto banner = screen->GetSpriteByName("menu-banner-up");
    banner->SetScale(banner->GetScale() * 0.9);
    auto left = screen->GetSpriteByName("area-scroll-beam-left");
    left->SetRotation(90);
    // Taking the absolute value first makes the scale negative whatever sign it had, so the left
    // beam ends up mirrored.
    left->SetScaleX(-std::abs(left->GetScaleX()));
    screen->GetSpriteByName("area-scroll-beam-right")->SetRotation(90);
    screen->GetSpriteByName("load-indicator-screen-center")->SetVisible(false);
    return screen;
}

std::shared_ptr<Interface> ForegroundInterface::GetPanelFor(const std::string& id) const {
    states::MenuState& hub = GetMenuState();
    if (id == "charSelOpen") return hub.GetCharacterScrollView();
    if (id == "options") return hub.GetOptionsView();
    if (id == "kitchen") return hub.GetKitchenInterface();
    if (id == "hat") return hub.GetHatInterface();
    return nullptr;
}

// Open panels rest at 0 and closed ones at the top, so the limit of 0.1 also settles panels in
// motion: one at 0.05 counts as open, one at 0.3 as closed, whichever way it is sliding.
bool ForegroundInterface::IsPanelOpen(const Interface& panel) {
    return panel.GetY() < 0.1;
}

bool ForegroundInterface::IsAnyPanelOpen() const {
    for (const PanelEntry& entry : kPanels)
        if (auto panel = GetPanelFor(entry.button); panel && IsPanelOpen(*panel)) return true;
    return false;
}

// The button id names the task, which lets ToggleBetweenMenus ask the task table whether this
// panel is still moving.
void ForegroundInterface::SlidePanel(const std::shared_ptr<Interface>& panel, const std::string& buttonId,
                                     bool open) {
    if (!panel) return;
    Log(std::string("Foreground: ") + (open ? "open " : "close ") + panel->GetId());
    Transition::EaseInOutQuad(GetMenuState().GetTasks(), buttonId, panel, "y", open ? 0.0 : Units::GetTop(),
                              kSlideMs);
}

// The suffix depends on a visible "banner" sprite on the world map: uid "w1" gives "w1MapBuy" with
// it and "w1Map" without.
std::string ForegroundInterface::MapScreenName() const {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    const std::string world = c.world ? c.world->GetText("uid") : "";
    bool offered = false;
    if (auto map = GetMenuState().GetWorldMap())
        for (const auto& sprite : map->GetSprites())
            if (sprite->GetId() == "banner" && sprite->IsVisible()) offered = true;
    return world + (offered ? "MapBuy" : "Map");
}

// One pass over the table flips the pressed button's panel and closes the others that are open.
// Tapping "hat" while the options are open slides the options out and the hat panel in.
void ForegroundInterface::ToggleBetweenMenus(const std::shared_ptr<Button>& button) {
    if (!button) return;
    TaskTable& tasks = GetMenuState().GetTasks();
    for (const PanelEntry& entry : kPanels) {
        auto panel = GetPanelFor(entry.button);
        if (!panel) continue;
        auto own = GetButtonByName(entry.button);
        if (button->GetId() == entry.button) {
            // A second tap during the slide is ignored for this panel, but the loop goes on, so
            // other open panels still close.
            if (tasks.Has(entry.button)) continue;  // still sliding
            if (IsPanelOpen(*panel)) {
                platform::GetAnalytics().ScreenName(MapScreenName());
                own->ManualDeselect();
                SlidePanel(panel, entry.button, false);
            } else {
                own->ManualSelect();
                const std::string id = entry.button;
                // The labels are refreshed before the slide starts, while the character panel
                // still counts as closed; that is when its UpdateLabels also hides a leftover
                // pop-up.
                if (id == "charSelOpen") GetMenuState().GetCharacterScrollView()->UpdateLabels();
                if (id == "kitchen") GetMenuState().GetKitchenInterface()->UpdateLabels();
                SlidePanel(panel, entry.button, true);
                if (*entry.screenName) platform::GetAnalytics().ScreenName(entry.screenName);
            }
        } else if (IsPanelOpen(*panel)) {
            // No screen name is sent here, since the map is not what the player returns to when
            // another panel was pressed.
            own->ManualDeselect();
            SlidePanel(panel, entry.button, false);
        }
    }
}

void ForegroundInterface::CloseMenu(const std::shared_ptr<Interface>& panel, const std::string& buttonId) {
    GetButtonByName(buttonId)->ManualDeselect();
    SlidePanel(panel, buttonId, false);
}

// Each press undoes one layer, the first that matches: an open panel, then the track selection,
// and with neither left the menu state itself. Inside the character panel a visible pop-up goes
// first, so leaving from there takes one press for the pop-up and another for the panel.
void ForegroundInterface::PressExit() {
    // The back-button lesson ends with the first press.
    if (auto image = GetButtonByName("exit")->GetSprite())
        if (auto finger = image->GetChildByName("back-tutorial")) finger->RemoveFromParent();
    states::MenuState& hub = GetMenuState();
    auto open = [](const auto& panel) { return panel && IsPanelOpen(*panel); };
    if (open(hub.GetOptionsView())) {
        CloseMenu(hub.GetOptionsView(), "options");
    } else if (open(hub.GetHatInterface())) {
        CloseMenu(hub.GetHatInterface(), "hat");
    } else if (auto chars = hub.GetCharacterScrollView(); open(chars)) {
        auto popUp = chars->GetBuyCharacterInterface();
        if (popUp && popUp->IsVisible())
            popUp->SetVisible(false);
        else
            CloseMenu(chars, "charSelOpen");
    } else if (open(hub.GetKitchenInterface())) {
        CloseMenu(hub.GetKitchenInterface(), "kitchen");
    } else if (auto selection = hub.GetTrackSelection(); selection && selection->IsVisible()) {
        selection->Hide();
        if (hub.GetWorldMap()) hub.GetWorldMap()->SetVisible(true);
    } else {
        Manager* manager = G().manager.get();
        // Popping removes whatever state is on top, so it happens only while that is this hub. The
        // return skips the map's screen name, as the map is being left.
        if (manager && manager->GetTopGameState() == &hub) {
            manager->PopGameState();
            return;
        }
    }
    platform::GetAnalytics().ScreenName(MapScreenName());
}

}  // namespace Vesk
