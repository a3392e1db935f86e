// The character panel: lock states and looks, progress hints, selection, scrolling, construction.
#include <algorithm>
#include <pugixml.hpp>

#include "CharPanelSupport.h"
#include "engine/core/Error.h"
#include "engine/tween/Transition.h"
#include "game/progression/CharacterLockRules.h"
#include "game/ui/Sprite.h"

namespace Vesk::testing {
namespace {

using CharacterPanel = CharPanelTest;

std::shared_ptr<Sprite> Child(const std::shared_ptr<Button>& button, const std::string& image,
                              const char* id) {
    NodePtr picture = button ? button->GetChildByName(image) : nullptr;
    return picture ? std::dynamic_pointer_cast<Sprite>(picture->GetChildByName(id)) : nullptr;
}

// Every character of the shipped catalogue in each state: locked ones carry the badge and lock of
// their unlock method, are greyed and have a hover button; owned and free ones are active, and only
// the selected one shows the selected stamp.
TEST_F(CharacterPanel, LockStatesFollowOwnershipMethodAndSelection) {
    struct Case {
        const char* id;
        bool owned;
        const char* state;  // "locked", "available", "selected"
        Rect badge, lock;   // for locked ones
    };
    Own("gorsel");
    Own("ruska");
    G().data->Set("selectedCharacterId", "gorsel");
    const Case cases[] = {
        {"fennoktroll", false, "available", {}, {}},  // free: no unlock method, not in the save
        {"gorsel", true, "selected", {}, {}},
        {"ruska", true, "available", {}, {}},  // a hat character already given
        {"pirra", false, "locked", {0.6875, 0.5, 0.124, 0.125}, {0.9375, 0.5, 0.0625, 0.0625}},
        {"whimpet", false, "locked", {0.8125, 0.5, 0.124, 0.125}, {0.9375, 0.5625, 0.0625, 0.0625}},
        {"wandrel", false, "locked", {0.5625, 0.5, 0.124, 0.125}, {0.9375, 0.625, 0.0625, 0.0625}},
        {"kipuna", false, "locked", {0.4375, 0.5, 0.124, 0.125}, {0.875, 0.626, 0.0625, 0.062}},
        {"magrel", false, "locked", {0.3135, 0.5, 0.12, 0.125}, {0.5, 0.626, 0.0625, 0.062}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto button = Panel().GetCharacterButton(c.id);
        ASSERT_TRUE(button);
        const std::string state = c.state;
        EXPECT_EQ(button->IsActivated(), state != "locked");
        EXPECT_EQ(Panel().GetHoverButton(c.id) != nullptr, state == "locked");
        EXPECT_EQ(button->GetSprite()->GetTextureName(),
                  state == "selected" ? "character-panel/stamp-selected.png" : "stamps/frame.png");
        auto badge = Child(button, c.id, "unlock");
        auto lock = Child(button, c.id, "lock");
        ASSERT_EQ(badge != nullptr, state == "locked");
        ASSERT_EQ(lock != nullptr, state == "locked");
        if (state == "locked") {
            EXPECT_EQ(badge->GetRect(), c.badge);
            EXPECT_EQ(lock->GetRect(), c.lock);
            EXPECT_EQ(badge->GetTextureName(), "character-selection.png");
            EXPECT_DOUBLE_EQ(lock->GetScale(), 1.2);
            EXPECT_DOUBLE_EQ(badge->GetAnchor().x, -0.075);
            auto hover = Panel().GetHoverButton(c.id);
            EXPECT_DOUBLE_EQ(hover->GetX(), button->GetX());
            EXPECT_DOUBLE_EQ(hover->GetY(), button->GetY());
            EXPECT_DOUBLE_EQ(hover->GetAnchor().y, 0.65);
            EXPECT_TRUE(hover->IsVisible()) << "it must take touches";
            EXPECT_FALSE(hover->GetSprite()->IsVisible()) << "and show nothing";
        }
        // Every button has its name plate with the translated name.
        NodePtr plate = button->GetChildByName("title");
        ASSERT_TRUE(plate);
        auto name = std::dynamic_pointer_cast<Label>(plate->GetChildByName("characterName"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetString(), T(Hub().GetCharacterData().at(c.id)->GetName()));
    }
    // A free character is selectable even though the save does not hold it; a locked one is not.
    EXPECT_TRUE(Tap(*Panel().GetCharacterButton("fennoktroll")));
    EXPECT_FALSE(Tap(*Panel().GetCharacterButton("pirra")));
}

// The row in the order of the description, one button width apart, in the middle of the panel,
// which covers the screen.
TEST_F(CharacterPanel, TheRowIsLaidOutOneButtonWidthApart) {
    const auto& buttons = Panel().GetButtons();
    ASSERT_EQ(buttons.size(), 12u) << "every button of the screen is a character button";
    EXPECT_EQ(buttons.front()->GetId(), "fennoktroll");
    const double w = Units::ToNormalized(512 * 0.5);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_NEAR(buttons[i]->GetX(), static_cast<double>(i) * w, 1e-9) << buttons[i]->GetId();
        EXPECT_NEAR(buttons[i]->GetY(), Units::GetTop() / 2, 1e-9);
    }
    EXPECT_NEAR(Panel().GetContentSize().x, Units::ToPixels(1), 1e-6);
    EXPECT_NEAR(Panel().GetContentSize().y, Units::ToPixels(Units::GetTop()), 1e-6);
    EXPECT_NEAR(Panel().GetRow()->GetInnerContainerSize().x, 12 * 512 * 0.5, 1e-6);
    EXPECT_EQ(Panel().GetRow()->GetDirection(), ScrollView::Direction::Horizontal);
    EXPECT_NEAR(Panel().GetRow()->GetPercentHorizontal(), 30, 1e-9) << "the row starts scrolled to 30 %";
    EXPECT_FALSE(PopUp().IsVisible());
}

// The hints of the characters won by finding or counting: the base text and, for four of them, a
// count over a fixed total, not clamped.
TEST_F(CharacterPanel, ProgressHints) {
    auto mapKey = [](const char* name) { return "guid_" + G().GUIDS->GetTable(name)->GetText("guid"); };
    struct Case {
        const char* id;
        std::function<void()> arrange;
        std::string second;  // after the base text and a line break; "" when the base stands alone
    };
    const Case cases[] = {
        {"gorsel",
         [&] {
             TablePtr map = G().data->Ensure("guids")->Ensure("map");
             map->Set(mapKey("map_police"), true);
             map->Set(mapKey("map_gorsel2"), true);
             map->Set(mapKey("map_gorsel5"), true);
             map->Set(mapKey("map_gorsel6"), false);  // seen, not found
         },
         T("eqrgqj") + ": 3 / 7"},
        // Every entry counts, the island's characters with the house's, whatever the value.
        {"whimpet",
         [&] {
             TablePtr map = G().data->Ensure("guids")->Ensure("map");
             for (int k = 0; k < 9; ++k) map->Set("guid_other" + std::to_string(k), true);
         },
         T("eqrgqj") + ": 13 / 32"},
        {"fennokmamma",
         [] {
             Player()->Set("totalJam", 50);
             Player()->Set("boughtJam", 10);
         },
         T("6i9a5w") + " 40 / 100"},
        {"fennokmamma",
         [] {
             Player()->Set("totalJam", 170);
             Player()->Set("boughtJam", 20);
         },
         T("6i9a5w") + " 150 / 100"},
        {"tobrick",
         [] {
             TablePtr parts = G().data->Ensure("guids")->Ensure("tentParts");
             parts->Set("guid_a", true);
             parts->Set("guid_b", true);
         },
         T("eqrgqj") + ": 2 / 6"},
        {"wandrel", [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        c.arrange();
        const CharacterData& character = *Hub().GetCharacterData().at(c.id);
        const std::string base = T(character.GetPrice().value_or(""));
        ASSERT_NE(base, character.GetPrice().value_or("")) << "the hint key has a translation";
        const std::string expected = c.second.empty() ? base : base + "\n" + c.second;
        EXPECT_EQ(Panel().ProgressHint(character), expected);
        // The banner of the pop-up shows the same hint.
        OpenPanel();
        Panel().OpenBuyCharacter(c.id);
        EXPECT_EQ(PopUp().GetLabelByName("banner")->GetString(), expected);
        EXPECT_EQ(PopUp().GetLabelByName("banner2")->GetString(), "");
        EXPECT_FALSE(PopUp().GetSpriteByName("banner-image1")->IsVisible());
    }
}

TEST_F(CharacterPanel, SelectingSavesAndClosesThePanel200msAfterTheLastTap) {
    Own("pirra");
    OpenPanel();
    auto pirra = Panel().GetCharacterButton("pirra");
    auto troll = Panel().GetCharacterButton("fennoktroll");
    ASSERT_TRUE(pirra->IsActivated());
    ASSERT_TRUE(Tap(*pirra));
    EXPECT_EQ(G().data->GetText("selectedCharacterId"), "pirra");
    ASSERT_EQ(writes_.size(), 1u);
    EXPECT_EQ(writes_.back().selected, "pirra");
    EXPECT_EQ(pirra->GetSprite()->GetTextureName(), "character-panel/stamp-selected.png");
    EXPECT_EQ(troll->GetSprite()->GetTextureName(), "stamps/frame.png");
    Frames(4);  // 100 ms: a second choice replaces the first's timer
    ASSERT_TRUE(Tap(*troll));
    EXPECT_EQ(G().data->GetText("selectedCharacterId"), "fennoktroll");
    EXPECT_EQ(pirra->GetSprite()->GetTextureName(), "stamps/frame.png");
    Frames(7);  // 175 ms after the second tap: still open
    EXPECT_FALSE(Hub().GetTasks().Has(CharacterSelectionInterface::kToggleTask));
    EXPECT_DOUBLE_EQ(Panel().GetY(), 0);
    Frames(2);
    EXPECT_TRUE(Hub().GetTasks().Has(CharacterSelectionInterface::kToggleTask));
    FramesWhile(CharacterSelectionInterface::kToggleTask);
    EXPECT_NEAR(Panel().GetY(), Units::GetTop(), 1e-9);
    EXPECT_FALSE(Panel().IsOpen());
    EXPECT_FALSE(Hub().GetTasks().Has(CharacterSelectionInterface::kStartToggleTask));
}

TEST_F(CharacterPanel, ASelectionWhileThePanelClosesIsSavedWithoutASecondSlide) {
    Own("pirra");
    OpenPanel();
    // A close under way, slower than the panel's own.
    Transition::Linear(Hub().GetTasks(), CharacterSelectionInterface::kToggleTask,
                       Hub().GetCharacterScrollView(), "y", Units::GetTop(), 2000);
    Frames(1);
    ASSERT_TRUE(Tap(*Panel().GetCharacterButton("pirra")));
    Frames(10);
    EXPECT_EQ(G().data->GetText("selectedCharacterId"), "pirra");
    // The slow close goes on: after 275 ms of its 2000 the panel is far from the top.
    EXPECT_LT(Panel().GetY(), Units::GetTop() * 0.3);
    EXPECT_FALSE(Hub().GetTasks().Has(CharacterSelectionInterface::kStartToggleTask));
}

// The row scrolls so that the character comes into view; the ends of the row ask for less than 0 %,
// which stays at 0.
TEST_F(CharacterPanel, MoveToSelectedScrollsToTheCharacterWithinTheRow) {
    const double a = Units::GetAspectCoefficient();
    const double w = Units::ToNormalized(512 * 0.5) * a;
    const double n = 12;
    const double span = w * (n - w * n / 2) / a;
    for (const char* id : {"fennoktroll", "tobrick", "nuppu"}) {
        SCOPED_TRACE(id);
        const double x = Panel().GetCharacterButton(id)->GetX();
        const double wanted = (x - (0.41 / a - w / span)) / span * 100;
        Panel().GetRow()->JumpToPercentHorizontal(50);
        Panel().MoveToSelected(id, 1.5);
        EXPECT_NEAR(Panel().GetRow()->GetPercentHorizontal(), std::clamp(wanted, 0.0, 100.0), 1e-6);
    }
    EXPECT_LT((Panel().GetCharacterButton("fennoktroll")->GetX() - (0.41 / a - w / span)) / span, 0)
        << "the first button asks for less than 0 %";
    // Without an id: the selected character.
    G().data->Set("selectedCharacterId", "nuppu");
    Panel().GetRow()->JumpToPercentHorizontal(0);
    Panel().MoveToSelected();
    EXPECT_GT(Panel().GetRow()->GetPercentHorizontal(), 10);
}

// A description and a catalogue that disagree, and missing parameters, stop the construction with
// an error that names what is wrong.
TEST_F(CharacterPanel, ConstructionRefusesWhatDoesNotFit) {
    Hub();
    pugi::xml_document catalogue;
    ASSERT_TRUE(catalogue.load_file(SourcePath("tests/game/charpanel/fixtures/catalogue.xml").c_str()));
    std::map<std::string, std::shared_ptr<const CharacterData>> characters;
    for (const auto& c : CharacterData::ListFromXml(catalogue.document_element(), G().GUIDS))
        characters[c->GetId()] = c;
    auto build = [&](const char* file, bool withHub, bool withCharacters) -> std::string {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(SourcePath(std::string("tests/game/charpanel/fixtures/") + file).c_str()));
        CharacterSelectionParams p;
        p.xml = doc.document_element();
        p.menuState = withHub ? &Hub() : nullptr;
        if (withCharacters) p.characterData = characters;
        try {
            LogCapture quiet;
            auto panel = CharacterSelectionInterface::Create(p);
            return panel ? "built" : "null";
        } catch (const Error& e) {
            return e.what();
        }
    };
    EXPECT_EQ(build("three-buttons.xml", true, true), "built");
    EXPECT_EQ(build("ghost-button.xml", true, true),
              "Character button ghost names no character of the catalogue");
    EXPECT_EQ(build("three-buttons.xml", true, false),
              "CharacterSelectionInterface should have parameter `characterData`");
    EXPECT_EQ(build("three-buttons.xml", false, true),
              "Missing parameter: `menuState` required by character selection interface.");
}

// A character won in a way the panel has no look for: greyed with a hover button, but no badge and
// no lock; its pop-up shows the banner without buttons, and unlocking it touches no lock.
TEST_F(CharacterPanel, AnUnknownUnlockMethodHasNoLockButStaysLocked) {
    pugi::xml_document catalogue, screen;
    ASSERT_TRUE(catalogue.load_file(SourcePath("tests/game/charpanel/fixtures/catalogue.xml").c_str()));
    ASSERT_TRUE(screen.load_file(SourcePath("tests/game/charpanel/fixtures/three-buttons.xml").c_str()));
    CharacterSelectionParams p;
    p.xml = screen.document_element();
    p.menuState = &Hub();
    for (const auto& c : CharacterData::ListFromXml(catalogue.document_element(), G().GUIDS))
        p.characterData[c->GetId()] = c;
    LogCapture log;
    auto panel = CharacterSelectionInterface::Create(p);
    EXPECT_TRUE(log.Contains("CharacterSelection: sulo is won by \"bake\", which has no lock look"));
    auto sulo = panel->GetCharacterButton("sulo");
    EXPECT_FALSE(sulo->IsActivated());
    EXPECT_TRUE(panel->GetHoverButton("sulo"));
    EXPECT_FALSE(Child(sulo, "sulo", "lock"));
    EXPECT_FALSE(Child(sulo, "sulo", "unlock"));
    EXPECT_TRUE(Child(panel->GetCharacterButton("pirra"), "pirra", "lock"));

    panel->SetY(0);
    panel->OpenBuyCharacter("sulo");
    auto popUp = std::static_pointer_cast<BuyCharacterInterface>(panel->GetBuyCharacterInterface());
    EXPECT_TRUE(popUp->IsVisible());
    EXPECT_TRUE(popUp->GetSpriteByName("banner")->IsVisible());
    EXPECT_FALSE(popUp->GetBannerButton("button1"));

    panel->UnlockCharacter("sulo");
    EXPECT_TRUE(Owns("sulo"));
    FramesWhile(CharacterSelectionInterface::kRemoveLockTask);
    EXPECT_TRUE(sulo->IsActivated());
    EXPECT_FALSE(panel->GetHoverButton("sulo"));
    EXPECT_FALSE(Hub().GetTasks().Has("sulo-scale-locks"));
    // An id the catalogue lacks is refused with a line.
    panel->UnlockCharacter("ghost");
    EXPECT_TRUE(log.Contains("CharacterSelection: no character ghost to unlock"));
}

}  // namespace
}  // namespace Vesk::testing
