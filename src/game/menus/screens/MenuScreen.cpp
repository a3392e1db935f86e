/*
 * Ties an interface to its hub and gives screens shared helpers for loading, full-screen scaling
 * and button releases. Build must run before GetMenuState, which dereferences the pointer stored
 * there.
 */
#include "game/menus/screens/MenuScreen.h"

#include "engine/core/Error.h"
#include "engine/meta/Units.h"

namespace Vesk {

MenuScreen::MenuScreen(std::string boundClass) : Interface(std::move(boundClass)) {}

std::shared_ptr<pugi::xml_document> MenuScreen::Describe(MenuScreenParams& params, const std::string& path) {
    auto doc = Interface::LoadDescription(path);
    // This is only a handle into the document, so the caller must hold the returned pointer while
    // the params are in use.
    if (doc) params.xml = doc->document_element();
    return doc;
}

void MenuScreen::Build(const MenuScreenParams& params, const std::string& className) {
    if (!params.menuState) throw Error("Missing parameter: `menuState` required by " + className + ".");
    menuState_ = params.menuState;
    ApplyInterfaceParameters(params);
    // A panel's backdrop covers the whole screen whatever its shape.
    for (const auto& sprite : GetSprites())
        if (sprite->GetId() == "backdrop") CoverScreen(*sprite);
}

void MenuScreen::CoverScreen(Node& node) {
    const Vec2 size = node.GetContentSize();
    if (size.x <= 0 || size.y <= 0) return;
    // Each axis is scaled separately, so proportions may change: content 200 wide on a 1000-pixel
    // screen gets an x scale of 5.
    node.SetScaleX(Units::ToPixels(1) / size.x);
    node.SetScaleY(Units::ToPixels(Units::GetTop()) / size.y);
}

void MenuScreen::OnRelease(const std::shared_ptr<Button>& button, std::function<void()> action) {
    if (!button) return;
    button->SetTouchHandler([action = std::move(action)](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Ended && action) action();
    });
}

}  // namespace Vesk
