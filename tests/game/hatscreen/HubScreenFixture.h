/*
 * Prepares the global state that the hub reads, then lets a test adjust the save, build the hub,
 * step frames and touch buttons. The order is fixed: SetUp loads the save template, guids and
 * localizer, the test edits through Player, and only after MakeHub may Frames be called. The
 * scripted services read the fixture's members on each call, so a test can change them while the
 * hub lives.
 */
#pragma once

// The menu hub built for real over scripted services (network time, sign-in, the save writer),
// for the tests of the screens it holds. Shared by the hat and kitchen screen tests.

#include <gtest/gtest.h>

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/menus/hub/HubServices.h"
#include "game/states/MenuState.h"
#include "game/ui/Button.h"
#include "game/ui/Label.h"
#include "game/ui/SceneServices.h"
#include "platform/files/FileUtils.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

class HubScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both paths come before any file is read: the roots let the data files be found, and the
        // temporary folder takes whatever gets written.
        platform::AddDefaultSearchRoots();
        platform::SetWritablePath(home_.Path().string());
        Units::Set(1920, 0.5625, 1);
        // 25 ms a frame, which matches the 40 fps set below: 1000 / 25 = 40.
        SetDelta(25);
        Globals& g = G();
        g.data = ReadTableFromXml("data/game/templates/data.xml");
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on a
        // null save.
        ASSERT_TRUE(g.data) << "the save template reads";
        g.data->Set("selectedLanguage", "en");
        // No lessons over the panels.
        if (TablePtr tutorials = Player()->GetTable("tutorials"))
            for (const auto& [key, value] : tutorials->Entries()) tutorials->Set(key, false);
        g.global = Table::Make({{"fps", 40}});
        g.global->Set("selectedTrack", MakeTable());
        g.GUIDS = MakeTable();
        pugi::xml_document doc;
        ASSERT_TRUE(ReadXmlFile("data/game/guids.xml", doc, nullptr));
        AnyXmlToTable(doc.document_element(), g.GUIDS, true);
        // Needs g.data, and with it the chosen language, to be in place already.
        Localizer::Def loc;
        loc.languages = Localizer::DefaultLanguages();
        loc.data = g.data;
        g.localizer = std::make_unique<Localizer>(loc);
        g.manager = std::make_unique<Manager>();
        Services().translate = [](const std::string& key) { return G().localizer->GetString(key); };
        Services().language = [] { return G().data->GetText("selectedLanguage", "en"); };
    }
    void TearDown() override {
        // The hub goes first, while the globals it works with still exist. The globals, the
        // services and the writable path outlive a test, so each is put back for the next one.
        hub_.reset();
        ResetGlobals();
        Services() = SceneServices{};
        platform::SetWritablePath("");
    }

    TablePtr Player() const { return G().data->Ensure("player"); }
    double Number(const char* key) const { return Player()->GetNumber(key); }

    // The hub over the scripted services.
    void MakeHub() {
        HubServices s;
        // Captures the fixture and not the value, so setting net_ later is seen on the hub's next
        // read.
        s.networkSeconds = [this] { return net_; };
        s.writeSaveData = [this](const TablePtr&) {
            // Saves are counted and reported as done; the table itself is not kept.
            ++writes_;
            return true;
        };
        s.signedIn = [this] { return signedIn_; };
        s.authorizing = [] { return false; };
        hub_ = std::make_unique<states::MenuState>(s);
    }
    void Frames(int n) {
        // Each update stands for the 25 ms set in SetUp, so 40 of them make one second.
        for (int i = 0; i < n; ++i) hub_->Update();
    }
    static std::string Text(const std::string& key) { return G().localizer->GetString(key); }

    // A touch that begins and ends on the middle of the button; false when the button takes none.
    static bool Press(Button& button) {
        const Vec2 size = button.GetContentSize();
        // The middle is worked out in the button's own space and then carried into the scene, so
        // the touch lands wherever the panel has moved the button.
        const Vec2 at = button.NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
        TouchEvent touch{1, at.x, at.y};
        if (!button.OnTouchBegan(touch)) return false;
        button.OnTouchEnded(touch);
        return true;
    }

    TempDir home_;
    std::unique_ptr<states::MenuState> hub_;
    // 0 stands for no network time.
    double net_ = 0;
    bool signedIn_ = false;
    int writes_ = 0;
};

}  // namespace Vesk::testing
