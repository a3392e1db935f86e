#include "game/menus/screens/CharacterSelectionInterface.h"

#include <cstdlib>

#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/progression/CharacterData.h"
#include "game/save/DataTable.h"
#include "game/states/MenuState.h"
#include "platform/Log.h"

namespace Vesk {

CharacterSelectionInterface::CharacterSelectionInterface() : MenuScreen("Vesk.CharacterSelectionInterface") {}

std::shared_ptr<CharacterSelectionInterface> CharacterSelectionInterface::Create(
    const CharacterSelectionParams& params) {
    auto screen = std::make_shared<CharacterSelectionInterface>();
    screen->Build(params, "CharacterSelectionInterface");
    screen->characterData_ = params.characterData;
    // The stamps in rows of six, in the catalogue's order.
    screen->library_.Load(ButtonLibrary::kCharacterButtons);
    const double top = Units::GetTop();
    int n = 0;
    std::vector<std::string> ids;
    for (const auto& [id, record] : screen->characterData_) ids.push_back(id);
    for (const std::string& id : ids) {
        if (!screen->library_.ButtonElement(id)) continue;
        ButtonParams bp;
        bp.id = id;
        bp.x = 0.165 + 0.134 * (n % 6);
        bp.y = top * (0.64 - 0.31 * (n / 6));
        bp.anchor = Vec2{0.5, 0.5};
        bp.scale = 0.36;
        auto button = screen->library_.MakeButton(id, bp);
        screen->AddChild(button, 2);
        SpriteParams sp;
        sp.id = id;
        sp.anchor = Vec2{0.5, 0.5};
        auto image = screen->library_.MakeSprite(id, sp);
        const Vec2 size = button->GetContentSize();
        image->SetPixelPosition(size.x / 2, size.y / 2);
        button->AddChild(image, 1);
        std::weak_ptr<CharacterSelectionInterface> weak = screen;
        OnRelease(button, [weak, id] {
            if (auto s = weak.lock()) {
                if (s->IsOwned(id)) {
                    G().data->Set("selectedCharacterId", id);
                    WriteSaveData(G().data);
                    Log("Character selected: " + id);
                } else {
                    s->ShowBuyCharacter(id);
                }
            }
        });
        ++n;
    }
    // The buy panel: its own part of the description.
    if (auto buy = params.xml.child("buyPanel")) {
        InterfaceParams ip;
        ip.xml = buy;
        ip.parent = screen;
        ip.localZ = 5;
        ip.id = "buyPanel";
        screen->buyPanel_ = Interface::Create(ip);
        screen->buyPanel_->SetVisible(false);
        std::weak_ptr<CharacterSelectionInterface> weak = screen;
        OnRelease(screen->buyPanel_->GetButtonByName("jam"), [weak] {
            auto s = weak.lock();
            if (!s || s->currentBuy_.empty()) return;
            auto it = s->characterData_.find(s->currentBuy_);
            if (it == s->characterData_.end() || it->second->GetUnlockMethod().value_or("") != "jam") return;
            const double price = std::atof(it->second->GetPrice().value_or("0").c_str());
            TablePtr player = G().data ? G().data->GetTable("player") : nullptr;
            if (!player || price <= 0 || player->GetNumber("jam") < price) return;
            player->Set("jam", player->GetNumber("jam") - price);
            s->UnlockCharacter(s->currentBuy_, s->currentBuy_);
            s->ShowBuyCharacter("");
            s->GetMenuState().RemoveTutorialCharacterBought();
            s->GetMenuState().UpdateLabels();
        });
        OnRelease(screen->buyPanel_->GetButtonByName("close"), [weak] {
            if (auto s = weak.lock()) s->ShowBuyCharacter("");
        });
    }
    screen->UpdateLabels();
    return screen;
}

bool CharacterSelectionInterface::IsOwned(const std::string& characterId) const {
    auto it = characterData_.find(characterId);
    if (it == characterData_.end() || !G().data) return false;
    // A character without an unlock method is the player's from the start.
    if (!it->second->GetUnlockMethod()) return true;
    TablePtr guids = G().data->GetTable("guids");
    TablePtr pc = guids ? guids->GetTable("pc") : nullptr;
    return pc && pc->Get("guid_" + it->second->GetGuid()).Truthy();
}

void CharacterSelectionInterface::UpdateLabels() {
    for (const auto& child : GetChildren()) {
        auto button = std::dynamic_pointer_cast<Button>(child);
        if (!button || !characterData_.count(button->GetId())) continue;
        if (IsOwned(button->GetId()))
            button->Activate();
        else
            button->Deactivate();
        // Locked stamps still open their buy panel.
        button->SetVisible(true);
    }
}

void CharacterSelectionInterface::UnlockCharacter(const std::string& buttonId,
                                                  const std::string& characterId) {
    auto it = characterData_.find(characterId);
    if (it == characterData_.end() || !G().data) {
        Log("CharacterSelection: no character " + characterId + " to unlock");
        return;
    }
    G().data->Ensure("guids")->Ensure("pc")->Set("guid_" + it->second->GetGuid(), true);
    WriteSaveData(G().data);
    Log("Character unlocked: " + characterId);
    for (const auto& child : GetChildren())
        if (auto button = std::dynamic_pointer_cast<Button>(child); button && button->GetId() == buttonId)
            button->Activate();
    GetMenuState().AddJamRibbons();
}

void CharacterSelectionInterface::MoveToSelected(const std::string& characterId) {
    Log("CharacterSelection: move to " + characterId);
}

void CharacterSelectionInterface::ShowBuyCharacter(const std::string& characterId) {
    currentBuy_ = characterId;
    if (!buyPanel_) return;
    buyPanel_->SetVisible(!characterId.empty());
    if (characterId.empty()) return;
    auto it = characterData_.find(characterId);
    if (auto name = buyPanel_->GetLabelByName("name"); name && it != characterData_.end())
        name->SetString(G().localizer ? G().localizer->GetString(it->second->GetName())
                                      : it->second->GetName());
    if (auto price = buyPanel_->GetLabelByName("price"); price && it != characterData_.end()) {
        const bool jam = it->second->GetUnlockMethod().value_or("") == "jam";
        price->SetString(jam ? it->second->GetPrice().value_or("") : "-");
    }
}

}  // namespace Vesk
