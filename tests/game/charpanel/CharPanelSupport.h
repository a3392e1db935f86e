#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RaceGlobals.h"
#include "TestSupport.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/screens/BuyCharacterInterface.h"
#include "game/menus/screens/CharacterSelectionInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/progression/CharacterData.h"
#include "game/states/MenuState.h"
#include "game/ui/SceneServices.h"
#include "platform/audio/AudioEngine.h"
#include "platform/files/FileUtils.h"

namespace Vesk::testing {

// What one write of the save data held of the currencies and the owned characters.
struct SavedWrite {
    double jam = 0, ingredients = 0, ruby = 0;
    bool rubyEarned = false;
    std::set<std::string> owned;  // "guid_<guid>" keys
    std::string selected;
};

// The menu hub built over the shipped data with the shipped save template, every texture a
// 256 x 256 stand-in (the stamps 512 x 512, so that the row is longer than the screen) so sizes
// and places can be reckoned, sound recorded, and a save writer that keeps what each write held.
// Frames are 25 ms of the hub's task table.
class CharPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpRaceGlobals(home_.Path());
        SetDelta(25);
        Globals& g = G();
        g.data->Set("selectedLanguage", "en");
        g.data->Set("selectedCharacterId", "fennoktroll");
        Localizer::Def loc;
        loc.languages = Localizer::DefaultLanguages();
        loc.data = g.data;
        {
            LogCapture quiet;
            g.localizer = std::make_unique<Localizer>(loc);
        }
        Services().translate = [](const std::string& key) { return G().localizer->GetString(key); };
        Services().language = [] { return G().data->GetText("selectedLanguage", "en"); };
        Services().resolveTexture = [](const std::string& name) -> platform::TexturePtr {
            const int side = name.rfind("stamps/", 0) == 0 ? 512 : 256;
            return std::make_shared<FakeTexture>(name, side, side);
        };
        g.audioEngine = std::make_unique<platform::AudioEngine>();
        g.audio = std::make_unique<Audio>(*g.audioEngine, g.data, [] {});
        g.audio->SetDefaultAudio();
    }
    void TearDown() override {
        hub_.reset();
        ResetGlobals();
        ResetServices();
        platform::SetWritablePath("");
    }

    HubServices Scripted() {
        HubServices s;
        s.writeSaveData = [this](const TablePtr& data) {
            SavedWrite w;
            TablePtr player = data->GetTable("player");
            w.jam = player ? player->GetNumber("jam") : 0;
            w.ingredients = player ? player->GetNumber("ingredients") : 0;
            w.ruby = player ? player->GetNumber("ruby") : 0;
            w.rubyEarned = player && player->GetBool("rubyEarned");
            TablePtr guids = data->GetTable("guids");
            if (TablePtr pc = guids ? guids->GetTable("pc") : nullptr)
                for (const auto& [key, value] : pc->Entries())
                    if (value.Truthy()) w.owned.insert(key.AsText());
            w.selected = data->GetText("selectedCharacterId");
            writes_.push_back(w);
            return true;
        };
        return s;
    }

    states::MenuState& Hub() {
        if (!hub_) {
            LogCapture quiet;
            hub_ = std::make_shared<states::MenuState>(Scripted());
            // The map saves the world it builds; that write is the hub's, not the panel's.
            writes_.clear();
        }
        return *hub_;
    }
    CharacterSelectionInterface& Panel() { return *Hub().GetCharacterScrollView(); }
    BuyCharacterInterface& PopUp() {
        return static_cast<BuyCharacterInterface&>(*Panel().GetBuyCharacterInterface());
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) Hub().GetTasks().ResumeAll();
    }
    // Frames until the task is gone (at most `limit`); how many it took.
    int FramesWhile(const std::string& task, int limit = 400) {
        int n = 0;
        while (Hub().GetTasks().Has(task) && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    static TablePtr Player() { return G().data->Ensure("player"); }
    static std::string GuidKey(const std::string& characterId) {
        return "guid_" + G().GUIDS->GetTable("pc_" + characterId)->GetText("guid");
    }
    static void Own(const std::string& characterId) {
        G().data->Ensure("guids")->Ensure("pc")->Set(GuidKey(characterId), true);
    }
    static bool Owns(const std::string& characterId) {
        TablePtr guids = G().data->GetTable("guids");
        TablePtr pc = guids ? guids->GetTable("pc") : nullptr;
        return pc && pc->Get(GuidKey(characterId)).Truthy();
    }
    static std::string T(const std::string& key) { return G().localizer->GetString(key); }

    // A touch that begins and ends on the middle of the button; false when the button takes none.
    static bool Tap(Button& button) {
        const Vec2 size = button.GetContentSize();
        const Vec2 at = button.NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
        TouchEvent touch{1, at.x, at.y};
        if (!button.OnTouchBegan(touch)) return false;
        button.OnTouchEnded(touch);
        return true;
    }

    int Played(const std::string& file) const {
        int n = 0;
        for (const auto& call : G().audioEngine->Calls())
            if (call.op == "PlayEffect" && call.file == file) ++n;
        return n;
    }

    void OpenPanel() { Panel().SetY(0); }

    TempDir home_;
    std::shared_ptr<states::MenuState> hub_;
    std::vector<SavedWrite> writes_;
};

}  // namespace Vesk::testing
