#include "game/menus/screens/ForegroundInterface.h"

#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/menus/screens/CharacterSelectionInterface.h"
#include "game/menus/screens/HatInterface.h"
#include "game/menus/screens/KitchenInterface.h"
#include "game/menus/screens/OptionInterface.h"
#include "game/states/MenuState.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
const char* const kPanelButtons[] = {"charSelOpen", "options", "kitchen", "hat"};
}

ForegroundInterface::ForegroundInterface() : MenuScreen("Vesk.ForegroundInterface") {}

std::shared_ptr<ForegroundInterface> ForegroundInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<ForegroundInterface>();
    screen->Build(params, "ForegroundInterface");
    std::weak_ptr<ForegroundInterface> weak = screen;
    for (const char* id : kPanelButtons) {
        auto button = screen->GetButtonByName(id);
        OnRelease(button, [weak, id] {
            if (auto s = weak.lock()) s->ToggleBetweenMenus(s->GetButtonByName(id));
        });
    }
    OnRelease(screen->GetButtonByName("exit"), [weak] {
        if (auto s = weak.lock()) s->PressExit();
    });
    // The blocker only swallows touches while a pop-up is up.
    auto background = screen->GetButtonByName("background");
    background->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});
    background->SetVisible(false);
    CoverScreen(*background);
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

bool ForegroundInterface::IsPanelOpen(const Interface& panel) {
    return panel.GetY() < Units::GetTop() - 0.01;
}

bool ForegroundInterface::IsAnyPanelOpen() const {
    for (const char* id : kPanelButtons)
        if (auto panel = GetPanelFor(id); panel && IsPanelOpen(*panel)) return true;
    return false;
}

void ForegroundInterface::SlidePanel(const std::shared_ptr<Interface>& panel, bool open) {
    if (!panel) return;
    Transition::EaseInOutQuad(GetMenuState().GetTasks(), panel->GetId() + "-slide", panel, "y",
                              open ? 0.0 : Units::GetTop(), kSlideMs);
}

void ForegroundInterface::ToggleBetweenMenus(const std::shared_ptr<Button>& button) {
    if (!button) return;
    auto target = GetPanelFor(button->GetId());
    if (!target) return;
    const bool wasOpen = IsPanelOpen(*target);
    for (const char* id : kPanelButtons) {
        auto panel = GetPanelFor(id);
        if (panel && panel != target && IsPanelOpen(*panel)) SlidePanel(panel, false);
    }
    SlidePanel(target, !wasOpen);
    Log(std::string("Foreground: ") + (wasOpen ? "close " : "open ") + target->GetId());
}

void ForegroundInterface::PressExit() {
    // The back-button lesson ends with the first press.
    if (auto image = GetButtonByName("exit")->GetSprite())
        if (auto finger = image->GetChildByName("back-tutorial")) finger->RemoveFromParent();
    bool closed = false;
    for (const char* id : kPanelButtons) {
        auto panel = GetPanelFor(id);
        if (panel && IsPanelOpen(*panel)) {
            SlidePanel(panel, false);
            closed = true;
        }
    }
    if (closed) return;
    Manager* manager = G().manager.get();
    if (manager && manager->GetTopGameState() == &GetMenuState()) manager->PopGameState();
}

}  // namespace Vesk
