/*
 * Drives the game from its loading picture through the title to the hub and a race, one simulated
 * frame at a time, and checks what is on top, what is built and what is saved. A fixture fills the
 * globals by hand, then a loading state is constructed and pushed on a manager, and a frame loop
 * advances a fake clock, the game service and the states in that order. Time is counted in frames
 * of 25 ms, so the expected frame numbers follow from the durations. Tests that loop over cases
 * drop the globals and build them again, since states, translations and save data are all reached
 * through them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/menus/MenuRace.h"
#include "game/menus/UpdateInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/online/DesktopGameService.h"
#include "game/online/GameSharingService.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/LoadingState.h"
#include "game/states/MenuState.h"
#include "game/states/PreMenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/Button.h"
#include "game/ui/Label.h"
#include "game/ui/SceneServices.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "platform/files/FileUtils.h"
#include "platform/web/WebTools.h"

namespace Vesk {
namespace {

// A game service whose authorization lasts a given number of frames.
std::shared_ptr<GameSharingService> SlowService(int frames) {
    DesktopGameServiceDef desktop;
    desktop.signInFrames = frames;
    GameSharingServiceDef def;
    def.native = std::make_shared<DesktopGameService>(desktop);
    return std::make_shared<GameSharingService>(def);
}

// Presses the middle of the button: for a content size of 200 by 100 the local point is (100, 50),
// which is then mapped to scene coordinates as a real touch would be. A refused touch ends this
// helper without the release, but the calling test goes on.
void Press(Button& button) {
    const Vec2 size = button.GetContentSize();
    const Vec2 at = button.NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
    TouchEvent touch{1, at.x, at.y};
    ASSERT_TRUE(button.OnTouchBegan(touch)) << button.GetId() << " takes no touch";
    button.OnTouchEnded(touch);
}

// Asks whether a press would be accepted, without making one. The touch is cancelled instead of
// ended, because an ended touch is what Press uses to set off the button's action.
bool Takes(Button& button) {
    const Vec2 size = button.GetContentSize();
    const Vec2 at = button.NodeToSceneTransform().Apply({size.x / 2, size.y / 2});
    TouchEvent touch{1, at.x, at.y};
    if (!button.OnTouchBegan(touch)) return false;
    button.OnTouchCancelled(touch);
    return true;
}

// The globals a start-up needs, built by hand: the save data given, the shipped identifiers and
// translations, a manager and a clock the test turns.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        platform::AddDefaultSearchRoots();
        // Saves go to this test's own temporary directory, which is also where ":data.xml" is read
        // back from.
        platform::SetWritablePath(home_.Path().string());
        Units::Set(1920, 0.5625, 1);
        // One frame counts as 25 ms, so 40 frames make a second. Frames and the "fps" value in
        // Begin use the same rate; changing one alone would shift the expected frame numbers.
        SetDelta(25);
    }
    void TearDown() override {
        ResetGlobals();
        // The translate and language callbacks read G() when called, so they must not outlast the
        // globals that Begin set up for them.
        Services() = SceneServices{};
        platform::SetWritablePath("");
        platform::SetWebTools(nullptr);
    }
    // Must run before a state is made or PirraKey is used, as both read these globals. A failed
    // ASSERT leaves only this function, so a test would go on without localizer and manager.
    void Begin(TablePtr data) {
        Globals& g = G();
        g.data = std::move(data);
        g.global = Table::Make({{"fps", 40}});
        g.GUIDS = MakeTable();
        pugi::xml_document doc;
        ASSERT_TRUE(ReadXmlFile("data/game/guids.xml", doc, nullptr));
        AnyXmlToTable(doc.document_element(), g.GUIDS, true);
        Localizer::Def loc;
        loc.languages = Localizer::DefaultLanguages();
        // The parameter has been moved from by now, so the table has to be taken from g.data.
        loc.data = g.data;
        g.localizer = std::make_unique<Localizer>(loc);
        g.manager = std::make_unique<Manager>();
        // The localizer is looked up at each call instead of being captured, so a later Begin that
        // replaces it needs no other wiring.
        Services().translate = [](const std::string& key) { return G().localizer->GetString(key); };
        Services().language = [] { return G().data->GetText("selectedLanguage", "en"); };
    }
    // A save table as the template gives it, with the changes of a case.
    static TablePtr Save() {
        TablePtr data = ReadTableFromXml("data/game/templates/data.xml");
        // An unreadable template gives an empty table, and the two values below are set either
        // way.
        if (!data) data = MakeTable();
        data->Set("selectedLanguage", "en");
        data->Set("fennokVersion", 20003);
        return data;
    }
    // Fills in only the callbacks a test left unset, so a case can replace one and keep the rest.
    // The clock and store callbacks capture the fixture and read its fields at call time, so the
    // test steers a running state by changing them.
    std::shared_ptr<states::LoadingState> Push(states::LoadingStateDef def) {
        if (!def.clockSeconds) def.clockSeconds = [this] { return seconds_; };
        if (!def.storeVersion) def.storeVersion = [this] { return store_; };
        if (!def.isIos) def.isIos = [] { return false; };
        auto state = std::make_shared<states::LoadingState>(def);
        G().manager->LoadGameState("LoadingState", state);
        G().manager->PushGameState("LoadingState");
        return state;
    }
    // Frames of 25 ms; every 40 frames one second of the start-up's clock.
    void Frames(int n) {
        // The clock moves before the states run, so a state sees the new second in the same frame.
        // Counting from frame 0 with the clock at 1000, frames 40, 80, 120 and 160 turn it to
        // 1001, 1002, 1003 and 1004.
        for (int i = 0; i < n; ++i) {
            ++frame_;
            if (frame_ % 40 == 0) seconds_ += 1;
            // The game's frame polls the service before the states run.
            if (G().gssService) G().gssService->Update();
            G().manager->Update();
            // States given up during the update are released at the end of the same frame. The hub
            // test needs this when it expects a replaced hub to be gone after one frame.
            G().manager->CollectDeleted();
        }
    }
    // Names the state on top by its dynamic type. A null top fails each cast and gives an empty
    // string; a state of another type, such as the race, gives "other".
    std::string Top() const {
        auto* top = G().manager->GetTopGameState();
        if (dynamic_cast<states::LoadingState*>(top)) return "LoadingState";
        if (dynamic_cast<states::PreMenuState*>(top)) return "PreMenuState";
        if (dynamic_cast<states::MenuState*>(top)) return "MenuState";
        return top ? "other" : "";
    }
    // The key under which the save data holds ownership of this character: the prefix "guid_" and
    // the identifier from the shipped table, so no test repeats the identifier itself.
    static std::string PirraKey() { return "guid_" + G().GUIDS->GetTable("pc_pirra")->GetText("guid"); }

    testing::TempDir home_;
    double seconds_ = 1000;
    // Runs on from case to case unless a test sets it to 0, which matters where an exact frame
    // number is expected.
    int frame_ = 0;
    // Empty stands for a store that gave no answer.
    std::string store_;
};

// The repairs happen in the constructor of the loading state, so no frame is run and the state is
// never given to the manager.
TEST_F(StartUp, RepairsOfTheSaveData) {
    struct Case {
        const char* name;
        const char* character;  // nullptr: absent
        const char* world;
        const char* area;
        bool dropTutorials;
        Value characterBought;  // nil: absent
        const char* wantCharacter;
        const char* wantWorld;  // uid of `global.world`
        const char* wantArea;
        bool wantPirra;
    };
    // A bad area falls back to "Fennokhouse", whether it is unknown ("Moon") or belongs to another
    // world ("Island"). A bad world falls back to "Verururezodu", and "Beach" then survives
    // because it is an area of that world. Pirra is granted whenever characterBought is anything
    // but true, including when the whole tutorials table is missing.
    const Case cases[] = {
        {"all known", "pirra", "Verururezodu", "Beach", false, Value(true), "pirra", "Verururezodu", "Beach",
         false},
        {"unknown character", "nobody", "Verururezodu", "Beach", false, Value(true), "fennoktroll",
         "Verururezodu", "Beach", false},
        {"character absent", nullptr, "Verururezodu", "Beach", false, Value(true), "fennoktroll",
         "Verururezodu", "Beach", false},
        {"unknown area", "fennoktroll", "Verururezodu", "Moon", false, Value(true), "fennoktroll",
         "Verururezodu", "Fennokhouse", false},
        {"area of the other world", "fennoktroll", "Verururezodu", "Island", false, Value(true),
         "fennoktroll", "Verururezodu", "Fennokhouse", false},
        {"unknown world", "fennoktroll", "Atlantis", "Beach", false, Value(true), "fennoktroll",
         "Verururezodu", "Beach", false},
        {"tutorials missing", "fennoktroll", "Verururezodu", "Beach", true, Value(), "fennoktroll",
         "Verururezodu", "Beach", true},
        {"characterBought false", "fennoktroll", "Verururezodu", "Beach", false, Value(false), "fennoktroll",
         "Verururezodu", "Beach", true},
        {"characterBought absent", "fennoktroll", "Verururezodu", "Beach", false, Value(), "fennoktroll",
         "Verururezodu", "Beach", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TablePtr data = Save();
        if (c.character)
            data->Set("selectedCharacterId", c.character);
        else
            data->Remove("selectedCharacterId");
        data->Set("selectedWorld", c.world);
        data->Set("selectedArea", c.area);
        // Starts with no owned characters, so a true value found later can only come from the
        // constructor.
        data->Ensure("guids")->Set("pc", MakeTable());
        TablePtr player = data->Ensure("player");
        if (c.dropTutorials)
            player->Remove("tutorials");
        else
            player->Ensure("tutorials")->Set("characterBought", c.characterBought);
        Begin(data);
        // Has to be in place before the constructor runs, as the warning is written there.
        testing::LogCapture log;
        auto state = std::make_shared<states::LoadingState>(states::LoadingStateDef{});
        EXPECT_EQ(G().data->GetText("selectedCharacterId"), c.wantCharacter);
        ASSERT_TRUE(G().global->GetTable("world"));
        EXPECT_EQ(G().global->GetTable("world")->GetText("uid"), c.wantWorld);
        EXPECT_EQ(G().data->GetText("selectedArea"), c.wantArea);
        EXPECT_TRUE(G().data->GetTable("player")->GetTable("tutorials"));
        EXPECT_EQ(G().data->GetTable("guids")->GetTable("pc")->GetBool(PirraKey()), c.wantPirra);
        // Checks both directions: the warning must appear for "Atlantis" and must not appear in
        // the other cases.
        EXPECT_EQ(log.Contains("LoadingState: the saved world \"Atlantis\" is not in the catalogue, using "
                               "\"Verururezodu\""),
                  std::string(c.world) == "Atlantis");
        // Saved before anything else runs.
        TablePtr saved = ReadTableFromXml(":data.xml");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->GetText("selectedCharacterId"), c.wantCharacter);
        EXPECT_EQ(saved->GetText("selectedArea"), c.wantArea);
        // The test's own reference goes first; otherwise it would keep the state alive after the
        // globals are reset.
        state.reset();
        ResetGlobals();
    }
}

TEST_F(StartUp, MissingOrEmptyCataloguesStopTheStartWithAMessage) {
    // Needs the shipped template and identifiers, so it has to come before the search paths are
    // cleared below.
    Begin(Save());
    const std::filesystem::path data = home_.Path() / "data" / "game";
    // An output file stream does not create directories, so they must exist before the cases write
    // their files.
    std::filesystem::create_directories(data / "res" / "menuItems");
    struct Case {
        const char* worlds;      // nullptr: no file
        const char* characters;  // nullptr: no file
        const char* message;
    };
    // The worlds are reported differently when the file is missing and when it is empty, while
    // both faults of the character file share one message.
    const Case cases[] = {
        {nullptr, "<characters><fennoktroll/></characters>", "Start-up: cannot read data/game/worlds.xml"},
        {"<worlds/>", "<characters><fennoktroll/></characters>",
         "Start-up: data/game/worlds.xml holds no world"},
        {"<worlds><W uid=\"W\"><areas/></W></worlds>", "<characters/>",
         "Start-up: data/game/res/menuItems/character-data.xml holds no character"},
        {"<worlds><W uid=\"W\"><areas/></W></worlds>", nullptr,
         "Start-up: data/game/res/menuItems/character-data.xml holds no character"},
    };
    platform::ClearSearchPaths();
    // The temporary directory becomes the one search path and also the working directory, so that
    // the shipped catalogues are not found by a relative name.
    platform::AddSearchPath(home_.Path().string());
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(home_.Path());
    for (const Case& c : cases) {
        // Removing a file that is not there is no error, so each case starts without either
        // catalogue, whatever the case before it wrote.
        std::filesystem::remove(data / "worlds.xml");
        std::filesystem::remove(data / "res" / "menuItems" / "character-data.xml");
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the state reads it.
        if (c.worlds) std::ofstream(data / "worlds.xml") << c.worlds;
        if (c.characters) std::ofstream(data / "res" / "menuItems" / "character-data.xml") << c.characters;
        try {
            states::LoadingState state{states::LoadingStateDef{}};
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            // An exception of another type fails the case whatever its text, since the start must
            // stop with the engine's own error.
            ADD_FAILURE() << "another error: " << e.what();
        }
    }
    // The working directory belongs to the whole process and TearDown restores neither it nor the
    // search paths. The failures recorded in the loop do not leave the test, so these lines are
    // still reached.
    std::filesystem::current_path(was);
    platform::ClearSearchPaths();
    platform::AddDefaultSearchRoots();
}

// The store-version scenarios driven frame by frame: which frame builds the title, when the dialog
// comes and goes, and when the title is on top.
TEST_F(StartUp, StoreVersionScenarios) {
    struct Case {
        const char* store;
        bool dialog;
    };
    // Only "2.0.4" brings up the dialog. An empty answer, a two-part version, words and a very
    // large number all let the start go on as if no update existed.
    for (const Case c : {Case{"", false}, Case{"2.0.3", false}, Case{"2.0.4", true}, Case{"2.0", false},
                         Case{"two.zero.four", false}, Case{"99999999.0.0", false}}) {
        SCOPED_TRACE(c.store);
        Begin(Save());
        // Lines up the seconds with the frames again for each case. The clock itself is not set
        // back, as the wait depends on the time passed since the start.
        frame_ = 0;
        store_ = c.store;
        // A new object for each case starts with no opened pages, and the test keeps a reference
        // to read them later.
        auto web = std::make_shared<platform::WebTools>();
        platform::SetWebTools(web);
        auto state = Push({});
        Frames(1);
        EXPECT_EQ(state->GameServicesMade(), 1);
        // The first frame decides: either the dialog appears, or the title and the hub are built
        // at once. With the dialog up, the achievement manager stays a placeholder as well.
        EXPECT_EQ(static_cast<bool>(state->GetUpdateInterface()), c.dialog);
        EXPECT_EQ(G().manager->IsGameStateLoaded("PreMenuState"), !c.dialog);
        EXPECT_EQ(G().manager->IsGameStateLoaded("MenuState"), !c.dialog);
        EXPECT_EQ(G().achievementManagerIsPlaceholder, c.dialog);
        if (c.dialog) {
            // In over 300 ms from above the screen; it stays, whatever the clock says.
            Frames(13);
            EXPECT_DOUBLE_EQ(state->GetUpdateInterface()->GetY(), 0);
            // 400 frames are ten seconds, far beyond the wait that ends the loading picture when
            // there is no dialog.
            Frames(400);
            EXPECT_EQ(Top(), "LoadingState");
            EXPECT_FALSE(G().manager->IsGameStateLoaded("PreMenuState"));
            // "update" and "ok" open the store page each time and leave the dialog up.
            Press(*state->GetUpdateInterface()->GetButtonByName("update"));
            Press(*state->GetUpdateInterface()->GetButtonByName("ok"));
            EXPECT_EQ(web->Opened(),
                      (std::vector<std::string>{web->Settings().gamesPage, web->Settings().gamesPage}));
            EXPECT_TRUE(state->GetUpdateInterface());
            // "cancel": up and away in 300 ms, then at least 100 ms before the title is built.
            Press(*state->GetUpdateInterface()->GetButtonByName("cancel"));
            // 10 frames are 250 ms, so the slide of 300 ms is not over.
            Frames(10);
            EXPECT_TRUE(state->GetUpdateInterface()) << "still sliding away";
            int hidden = 10;
            // Counts the frames until the dialog is gone. 300 ms are 12 frames, and the check
            // below leaves room up to 16; the bound of 40 stops the loop if it never goes.
            while (state->GetUpdateInterface() && hidden < 40) {
                Frames(1);
                ++hidden;
            }
            EXPECT_LE(hidden, 16) << "300 ms of slide";
            EXPECT_FALSE(G().manager->IsGameStateLoaded("PreMenuState")) << "built by the next frame";
            Frames(1);
            EXPECT_TRUE(G().manager->IsGameStateLoaded("PreMenuState"));
            EXPECT_TRUE(G().manager->IsGameStateLoaded("MenuState"));
            EXPECT_EQ(state->GameServicesMade(), 1) << "the game service is made once";
            // No leave while the dismissal waits its 100 ms.
            EXPECT_FALSE(state->GetTasks().Has("change"));
            // Starts at 1 because the frame that built the title already belongs to the wait. 100
            // ms are 4 frames, so 4 to 6 are accepted.
            int wait = 1;
            while (!state->GetTasks().Has("change") && wait < 20) {
                Frames(1);
                ++wait;
            }
            EXPECT_GE(wait, 4);
            EXPECT_LE(wait, 6);
            // The leave takes 2500 ms, or 100 frames: after 96 it is still running, and after 8
            // more it is over.
            Frames(96);
            EXPECT_EQ(Top(), "LoadingState") << "500 ms and the 2000 ms slide";
            Frames(8);
            EXPECT_EQ(Top(), "PreMenuState");
        } else {
            // More than 3 whole seconds of the clock: frame 160 turns second 4; the leave starts on
            // the first frame after it and takes 2500 ms.
            Frames(158);
            EXPECT_FALSE(state->GetTasks().Has("change"));
            Frames(2);
            EXPECT_TRUE(state->GetTasks().Has("change"));
            // Now at frame 259. A leave begun in frame 160 needs 100 frames, so it is not finished
            // yet, but it is by frame 265.
            Frames(98);
            EXPECT_EQ(Top(), "LoadingState");
            Frames(6);
            EXPECT_EQ(Top(), "PreMenuState");
            EXPECT_DOUBLE_EQ(state->GetBackground()->GetX(), 0.5 - 1);
            EXPECT_EQ(G().manager->GetGameStateLevel(), 1);
        }
        state.reset();
        ResetGlobals();
    }
}

// The loading picture leaves when both the clock and the authorization are done, so the later of
// the two sets the frame.
TEST_F(StartUp, SignInGateHoldsTheLoadingPictureUntilAuthorizationEnds) {
    struct Case {
        bool wasLoggedIn, ios;
        const char* store;
        int authorizingPolls;
        bool signInStarts;
        // 0 means that the end of the authorization decides, and a small range of frames is
        // accepted instead of an exact one.
        int leaveFrame;  // the frame the leaving task starts in
    };
    const Case cases[] = {
        {true, false, "2.0.3", 400, true, 0},    // longer than 3 s: the gate decides
        {true, false, "2.0.3", 10, true, 160},   // shorter: the clock decides
        {true, true, "2.0.3", 400, false, 160},  // iOS: no sign-in at start
        {true, false, "", 400, true, 160},       // no store answer: no automatic sign-in
        {false, false, "2.0.3", 400, false, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.authorizingPolls) + (c.ios ? " ios" : "") + " store " + c.store);
        TablePtr data = Save();
        data->Set("wasLoggedInToGpgs", c.wasLoggedIn);
        Begin(data);
        store_ = c.store;
        frame_ = 0;
        states::LoadingStateDef def;
        // The reference is to an element of the cases array, which outlives the state made in this
        // turn of the loop.
        def.makeGameService = [&c] { return SlowService(c.authorizingPolls); };
        const bool ios = c.ios;
        def.isIos = [ios] { return ios; };
        auto state = Push(def);
        // Checked before any frame has run, so the task must be there as soon as the state is
        // pushed. Its presence does not mean that the picture waits: with no store answer the task
        // exists, yet the leave still starts in frame 160.
        EXPECT_EQ(state->GetTasks().Has(states::LoadingState::kSignInTask), c.signInStarts);
        int started = -1;
        // Stops at the first frame that has the leaving task. The limit of 600 is above the
        // longest case, about 404, and a start that never comes stays -1 and fails either check.
        for (int f = 1; f <= 600 && started < 0; ++f) {
            Frames(1);
            if (state->GetTasks().Has("change")) started = f;
        }
        if (c.leaveFrame > 0) {
            EXPECT_EQ(started, c.leaveFrame);
        } else {
            // For 400 polls this accepts frames 401 to 404.
            EXPECT_GT(started, c.authorizingPolls);
            EXPECT_LE(started, c.authorizingPolls + 4);
        }
        state.reset();
        ResetGlobals();
    }
}

// The title, reached through the start-up as a player does.
class Title : public StartUp {
protected:
    // Returns a reference to a state the manager owns, so it must not be used after ResetGlobals.
    // With no store answer the title is on top after about 260 frames, well within the limit of
    // 400.
    states::PreMenuState& ToTitle(TablePtr data) {
        Begin(std::move(data));
        loading_ = Push({});
        for (int f = 0; f < 400 && Top() != "PreMenuState"; ++f) Frames(1);
        EXPECT_EQ(Top(), "PreMenuState");
        return *static_cast<states::PreMenuState*>(G().manager->GetTopGameState());
    }
    std::shared_ptr<states::LoadingState> loading_;
};

TEST_F(Title, ButtonsWakeAfterTheSplashAndTheTutorialHoldsQuickPlay) {
    for (bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial);
        TablePtr data = Save();
        data->Ensure("player")->Ensure("tutorials")->Set("enterVerururezodu", tutorial);
        states::PreMenuState& title = ToTitle(data);
        auto quick = title.GetBackground()->GetButtonByName("quickPlay");
        auto map = title.GetBackground()->GetButtonByName("mapMenu");
        // 1000 + 400 + more than 600 ms of frames of 25 ms: not before the title's 80th frame.
        Frames(79);
        EXPECT_FALSE(Takes(*quick));
        EXPECT_FALSE(Takes(*map));
        // Accepts the waking in frame 80 to 83 of the title.
        int more = 0;
        while (!Takes(*map) && more < 20) {
            Frames(1);
            ++more;
        }
        EXPECT_GE(more, 1);
        EXPECT_LE(more, 4);
        EXPECT_EQ(Takes(*quick), !tutorial);
        EXPECT_TRUE(Takes(*map));
        EXPECT_EQ(static_cast<bool>(title.GetRoot()->GetChildByName("tutorial")), tutorial);
        EXPECT_TRUE(title.GetQuickPlayAnimation()->IsVisible());
        // Another second, by which time the opening animation must have given way to the idle one.
        Frames(40);
        EXPECT_EQ(title.GetMapMenuAnimation()->GetCurrentAnimation(0), "en-idle");
        // The first press of the map button ends the tutorial for good.
        Press(*map);
        EXPECT_EQ(Top(), "MenuState");
        // Read from the file and not from memory, to show that the press itself saved the change.
        EXPECT_FALSE(ReadTableFromXml(":data.xml")
                         ->GetTable("player")
                         ->GetTable("tutorials")
                         ->GetBool("enterVerururezodu"));
        EXPECT_TRUE(quick->IsActivated()) << "quick play is open from now on";
        loading_.reset();
        ResetGlobals();
    }
}

TEST_F(Title, LanguageCycleChangesEveryTextAndTheFont) {
    states::PreMenuState& title = ToTitle(Save());
    // 3250 ms, past the splash, so that the buttons take touches.
    Frames(130);
    struct Step {
        const char* code;
        const char* language;
        const char* quick;
        const char* map;
        const char* font;
        double cellX;
    };
    const char* latin = SceneServices::kGameFont;
    const char* japanese = SceneServices::kJapaneseFont;
    // Starting from "en", each press moves one language on, and the third press returns to "en".
    // The last column is the x position of the picture cut out for the language button, which
    // differs for each language.
    const Step steps[] = {
        {"fi", "Kieli", "Pikakisa", "Maailmankartta", latin, 0.75},
        {"ja", "言語", "クイックレース", "ワールドマップ", japanese, 0},
        {"en", "Language", "Quick race", "World map", latin, 0.5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.code);
        // The button is looked up anew in each step because the foreground, and the button with
        // it, is replaced after a language change.
        Press(*title.GetForeground()->GetButtonByName("language"));
        EXPECT_EQ(G().data->GetText("selectedLanguage"), step.code);
        EXPECT_EQ(ReadTableFromXml(":data.xml")->GetText("selectedLanguage"), step.code);
        // The animation changes with the press itself, while the labels wait for the next frame.
        EXPECT_EQ(title.GetQuickPlayAnimation()->GetCurrentAnimation(0), std::string(step.code) + "-idle");
        Frames(1);  // the foreground is built again on the next frame
        struct Want {
            const char* id;
            const char* text;
        };
        for (const Want& w : {Want{"language", step.language}, Want{"quickPlay-text", step.quick},
                              Want{"mapMenu-text", step.map}}) {
            auto label = title.GetForeground()->GetLabelByName(w.id);
            EXPECT_EQ(label->GetString(), w.text) << w.id;
            EXPECT_EQ(label->GetFontFile(), step.font) << w.id;
            EXPECT_TRUE(label->IsVisible()) << w.id;
        }
        EXPECT_DOUBLE_EQ(title.GetForeground()->GetButtonByName("language")->GetSprite()->GetRect().x,
                         step.cellX);
        EXPECT_DOUBLE_EQ(title.GetForeground()->GetY(), 0);
    }
}

// When the title builds the hub again: only when the hub's language is not the current one.
TEST_F(Title, HubIsRebuiltAfterALanguageChangeOnly) {
    states::PreMenuState& title = ToTitle(Save());
    Frames(130);
    struct Step {
        int languagePresses;  // before the map button
        bool rebuilt;
        const char* language;
    };
    // The languages go round in three presses, so the counts show that the language matters and
    // not the pressing: 3 presses from "fi" come back to "fi" and keep the hub, while 2 lead
    // through "ja" to "en" and replace it.
    const Step steps[] = {{0, false, "en"}, {0, false, "en"}, {1, true, "fi"},
                          {0, false, "fi"}, {3, false, "fi"}, {2, true, "en"}};
    for (const Step& step : steps) {
        // A weak reference, since a shared one would itself keep the old hub alive and defeat the
        // check for its release.
        std::weak_ptr<GameState> before = G().manager->GetGameState("MenuState");
        for (int i = 0; i < step.languagePresses; ++i) {
            Press(*title.GetForeground()->GetButtonByName("language"));
            // Gives the foreground its frame to be rebuilt, so that the next press finds the new
            // button.
            Frames(1);
        }
        Press(*title.GetBackground()->GetButtonByName("mapMenu"));
        ASSERT_EQ(Top(), "MenuState");
        auto* hub = static_cast<states::MenuState*>(G().manager->GetTopGameState());
        EXPECT_EQ(hub->GetBuiltLanguage(), step.language);
        // If the old hub is already destroyed, lock() gives null, which differs from the new hub
        // and so counts as rebuilt.
        EXPECT_EQ(before.lock().get() != hub, step.rebuilt) << step.language;
        Press(*hub->GetForeground()->GetButtonByName("exit"));
        Frames(1);
        ASSERT_EQ(Top(), "PreMenuState");
        // The old hub is gone once replaced: nothing keeps it.
        if (step.rebuilt) {
            EXPECT_TRUE(before.expired());
        }
    }
}

TEST_F(Title, QuickPlayStartsARaceBehindThePostcard) {
    TablePtr data = Save();
    // With the tutorial still open, the quick play button would refuse the press.
    data->Ensure("player")->Ensure("tutorials")->Set("enterVerururezodu", false);
    states::PreMenuState& title = ToTitle(data);
    Frames(130);
    G().data->Set("selectedArea", "Beach");
    Press(*title.GetBackground()->GetButtonByName("quickPlay"));
    EXPECT_TRUE(title.GetTasks().Has(MenuRace::kStartTask));
    EXPECT_TRUE(title.GetLoadingScreen()->IsVisible());
    TablePtr selected = G().global->GetTable("selectedTrack");
    ASSERT_TRUE(selected);
    EXPECT_FALSE(selected->GetText("uid").empty()) << "a track the game can build is drawn";
    // The start task builds the race and pushes it over the title.
    for (int f = 0; f < 20 && Top() == "PreMenuState"; ++f) Frames(1);
    EXPECT_EQ(Top(), "other");
    EXPECT_TRUE(G().manager->IsGameStateLoaded("PlayState"));
}

TEST_F(Title, HubShowsTheSelectedTrackAndBrowses) {
    states::PreMenuState& title = ToTitle(Save());
    Frames(130);
    Press(*title.GetBackground()->GetButtonByName("mapMenu"));
    auto* hub = static_cast<states::MenuState*>(G().manager->GetTopGameState());
    TablePtr selected = G().global->GetTable("selectedTrack");
    ASSERT_TRUE(selected && !selected->GetText("uid").empty());
    auto selection = hub->GetTrackSelection();
    const std::string first = selection->GetLabelByName("track-label")->GetString();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, G().localizer->GetString(selected->GetText("name")));
    selection->Show();
    // Kept as a number, because browsing changes what the global "selectedTrack" holds.
    const double index = selected->GetNumber("index");
    Press(*selection->GetButtonByName("next"));
    EXPECT_NE(G().global->GetTable("selectedTrack")->GetNumber("index"), index);
    EXPECT_NE(selection->GetLabelByName("track-label")->GetString(), first);
    // One step forward and one back must lead to the same track and the same label.
    Press(*selection->GetButtonByName("previous"));
    EXPECT_EQ(G().global->GetTable("selectedTrack")->GetNumber("index"), index);
    EXPECT_EQ(selection->GetLabelByName("track-label")->GetString(), first);
}

// The hub's race button is live only on an open track whose map exists.
TEST_F(Title, HubRacesOnlyOpenTracksThatAreBuilt) {
    struct Case {
        const char* name;
        const char* area;
        const char* track;
        bool beachOpened;  // the win that opens the Beach tracks is held
        bool playable;
    };
    const Case cases[] = {
        {"open and built", "Beach", "Track1", true, true},
        {"locked and built", "Beach", "Track1", false, false},
        // Every catalogue track has its map now: the house's first track is open on a fresh save.
        {"open and built, fresh save", "Fennokhouse", "Track1", false, true},
        {"locked and built, further on", "Beach", "Track3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        states::PreMenuState& title = ToTitle(Save());
        if (c.beachOpened) {
            // Medals are stored under "guid_" and the identifier. The hub was already built during
            // the start-up, so it must take the win into account when the track is selected, not
            // when it was made.
            TablePtr opener = G().GUIDS ? G().GUIDS->GetTable("medal_Fennokhouse_Track4_win") : nullptr;
            ASSERT_TRUE(opener);
            G().data->Ensure("guids")->Ensure("medals")->Set("guid_" + opener->GetText("guid"), 1);
        }
        Frames(130);
        Press(*title.GetBackground()->GetButtonByName("mapMenu"));
        auto* hub = static_cast<states::MenuState*>(G().manager->GetTopGameState());
        // The track comes first and the area second, the reverse of their order in Case.
        hub->SelectTrack(c.track, c.area);
        EXPECT_EQ(hub->GetTrackSelection()->GetButtonByName("single")->IsActivated(), c.playable);
        EXPECT_EQ(hub->GetTrackSelection()->ArePlayButtonsLocked(), !c.playable);
        // Gives each case fresh globals within a single test. The closing SetUp pairs with the
        // TearDown that the test framework calls at the end.
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace Vesk
