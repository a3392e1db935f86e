/*
 * Drives the loading screen frame by frame against hand-made tables and the real layout file.
 * Starting a race chooses the track, counts the play and shows the postcard within the call
 * itself; a task in the shared table then waits, builds the race through the launcher callbacks
 * and pushes it. A second task, the start gate, keeps the postcard up until a player or a time
 * limit lets the race go. The fixture records launcher calls in order, so a test sets up state,
 * runs a number of frames and compares the list. The last fixture adds a scripted video advert to
 * the gate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaceTestSupport.h"
#include "engine/core/Error.h"
#include "game/adverts/AdManager.h"
#include "game/online/GameSharingService.h"
#include "game/raceui/LoadingScreen.h"
#include "game/ui/SceneTestSupport.h"
#include "platform/analytics/Analytics.h"
#include "support/TestSupport.h"

namespace Vesk {
namespace {

using testing::RunFrame;

// A service that never leaves its no-race state, whatever it is asked.
class StuckService : public GameSharingService {
public:
    // Swallowing the request leaves the service neither creating a race nor failed, so a wait on
    // it can end by its own time limit alone.
    void QuickGame(int, double) override {}
};

// Holds everything the screen is given, with launcher callbacks that write to calls_ instead of
// building a race. Tests steer it through loaded_, failConstruction_ and wall_, then read back
// calls_, players_ and saves_.
class PreRace : public ::testing::Test {
protected:
    // Fills the services and the launcher before Build, because the screen receives a copy of
    // services_ and would miss pointers or callbacks set later. The catalogue tables are shared,
    // so tests can still edit their contents after this.
    void SetUp() override {
        env_.translations = {{"wus07w", "Sandy Start"},
                             {"nq49br", "Beach"},
                             {"lqd3gw", "Single race"},
                             {"f317a3", "Quick race"},
                             {"u4o1mp", "Race with friends"}};
        characterDoc_.load_string(R"(<characters>
            <fennoktroll labelname="nameTroll" guidName="pc_a"/>
            <pirra labelname="namePirra" guidName="pc_b"/>
        </characters>)");
        // The outer keys match the guidName attributes in the XML above, which is how each
        // character element is tied to its guid record.
        auto pc =
            Table::Make({{"pc_a", Table::Make({{"guid", "pcA"}})}, {"pc_b", Table::Make({{"guid", "pcB"}})}});
        for (auto& c : CharacterData::ListFromXml(characterDoc_.document_element(), pc))
            services_.characters.push_back(c);

        // Names in these tables are translation keys, not display text: "wus07w" reaches the
        // postcard as "Sandy Start" through env_.translations.
        auto track = Table::Make({{"uid", "Track1"}, {"index", 6}, {"name", "wus07w"}});
        auto beach =
            Table::Make({{"name", "nq49br"},
                         {"loading", Table::Make({{"image", Table::Make({{"file", "postcards/beach.png"},
                                                                         {"rect", "0 0 0.5 1"}})}})},
                         {"tracks", Table::Make({{"Track1", track}})}});
        // The same table serves as an entry of worlds and as the current world, so both routes
        // lead to one Beach area.
        auto world = Table::Make({{"uid", "First"}, {"areas", Table::Make({{"Beach", beach}})}});
        auto& c = services_.catalogue;
        c.worlds = Table::Make({{"First", world}});
        c.world = world;
        c.data = Table::Make({{"selectedCharacterId", "fennoktroll"},
                              {"selectedArea", "Beach"},
                              {"player", Table::Make({{"name", "Pia"}})},
                              {"guids", Table::Make()}});
        // The key joins area and track uid with an underscore. The "google" text is hexadecimal
        // and becomes the room variant of a quick game.
        c.guids = Table::Make(
            {{"Beach_Track1", Table::Make({{"guid", "trackBeachTrack1"}, {"google", "0f5a0606"}})}});
        // An empty table stands for no selection, which makes the start choose a track. Beach has
        // a single track, so the choice is Track1 whatever the random source returns.
        c.global = Table::Make({{"selectedTrack", Table::Make()}});
        c.random = TrackCatalogue::SeededRandom(3);
        services_.analytics = &analytics_;
        services_.gameService = &service_;
        services_.saveData = [this] { ++saves_; };
        // Reads wall_ at the time of the call, so a test can move the clock after the screen has
        // been built.
        services_.wallSeconds = [this] { return wall_; };
        services_.characterButtonsPath = testing::SourcePath(ButtonLibrary::kCharacterButtons);

        launcher_.isRaceLoaded = [this] { return loaded_; };
        // Records the call before it may throw, so a failed attempt still appears in calls_. The
        // loaded_ flag is set on success alone, and the service state is copied here because a
        // later look could differ from what the race saw.
        launcher_.constructRace = [this](const std::string& type, const std::vector<PlayerEntry>& players) {
            calls_.push_back("construct " + type);
            players_ = players;
            serviceFailedAtConstruction_ = service_.FailedCreatingRace();
            if (failConstruction_) throw Error("Missing parameter: `players` required by PlayState.");
            loaded_ = true;
        };
        launcher_.pushRace = [this] { calls_.push_back("push"); };
        // Clearing loaded_ matters: with it still set, the start would take the old race as ready
        // and push it without a new construction.
        launcher_.dropRunningRace = [this] {
            calls_.push_back("drop");
            loaded_ = false;
        };
        launcher_.onFailed = [this](const std::string& e) { calls_.push_back("failed: " + e); };
        Build();
    }
    // The frame length is global and keeps its last value, so it is put back to zero for whatever
    // test runs next.
    void TearDown() override { SetDelta(0); }
    // Makes a fresh screen from services_ as it stands now. A test that swaps a service pointer
    // has to call this again, since the earlier screen keeps its own copy.
    void Build() {
        doc_ = Interface::LoadDescription(
            testing::SourcePath("data/game/res/loading-screen/loading-screen.xml"));
        ASSERT_TRUE(doc_);
        LoadingScreenParams p;
        // An XML node is just a handle into its document, which is why doc_ is a member and not a
        // local.
        p.xml = doc_->document_element();
        p.coroutinesTable = &tasks_;
        p.services = services_;
        screen_ = LoadingScreen::Create(p);
    }
    // Reads the count from the saved player data, under "guid_" followed by the track's guid. The
    // "played" table is absent until a play has been counted, which reads as zero.
    int Played() {
        auto played = services_.catalogue.data->GetTable("guids")->GetTable("played");
        return played ? static_cast<int>(played->GetNumber("guid_trackBeachTrack1")) : 0;
    }
    void Frames(int n, double ms) {
        for (int i = 0; i < n; ++i) RunFrame(tasks_, ms);
    }
    // Gives null if the child is something other than a label, so a changed layout shows up at the
    // cast.
    std::shared_ptr<Label> BackLabel(const std::string& id) {
        return std::dynamic_pointer_cast<Label>(
            screen_->GetSpriteByName("postcard-back")->GetChildByName(id));
    }

    // Members are destroyed in reverse order, so the fixture lets go of the screen before the
    // document, task table, services and scene environment it was built on.
    testing::SceneEnvironment env_;
    pugi::xml_document characterDoc_;
    LoadingScreenServices services_;
    platform::AnalyticsRecorder analytics_;
    GameSharingService service_;
    RaceLauncher launcher_;
    TaskTable tasks_;
    std::shared_ptr<pugi::xml_document> doc_;
    std::shared_ptr<LoadingScreen> screen_;
    std::vector<std::string> calls_;
    std::vector<PlayerEntry> players_;
    bool loaded_ = false, failConstruction_ = false, serviceFailedAtConstruction_ = false;
    int saves_ = 0;
    double wall_ = 100;
};

TEST_F(PreRace, ASingleRaceMakesTheLocalPlayerPicksATrackCountsThePlayAndStartsTheRace) {
    EXPECT_FALSE(screen_->IsVisible()) << "built hidden";
    // The checks up to the first Frames call pass without a single frame: track choice, count,
    // save, postcard and analytics all happen inside this call.
    screen_->SetStartPlayStateCoRoutine("single", {}, tasks_, "startPlayState", false, launcher_);
    auto selected = services_.catalogue.global->GetTable("selectedTrack");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->GetText("uid"), "Track1") << "a random track when none was selected";
    EXPECT_EQ(Played(), 1);
    EXPECT_EQ(saves_, 1);
    EXPECT_TRUE(screen_->IsVisible());
    EXPECT_EQ(BackLabel("track")->GetString(), "Sandy Start");
    EXPECT_EQ(BackLabel("area")->GetString(), "Beach");
    EXPECT_EQ(BackLabel("gameType")->GetString(), "Single race");
    EXPECT_EQ(screen_->GetSpriteByName("postcard-front")->GetTextureName(), "postcards/beach.png");
    EXPECT_DOUBLE_EQ(screen_->GetSpriteByName("postcard-front")->GetRect().width, 0.5);
    const auto screens = analytics_.RecordsOf("screen");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].name, "TrackBeachTrack1LoadingScreen");
    EXPECT_EQ(screens[0].label, "fennoktroll");

    // Three frames make 75 ms. The fourth reaches 100 ms, and in that same frame the race is built
    // and pushed and the task removes itself.
    Frames(3, 25);
    EXPECT_TRUE(calls_.empty()) << "not before 100 ms";
    Frames(1, 25);
    EXPECT_EQ(calls_, (std::vector<std::string>{"construct single", "push"}));
    EXPECT_FALSE(tasks_.Has("startPlayState"));
    // An empty player list is replaced by one local player, made from the saved name and the
    // selected character.
    ASSERT_EQ(players_.size(), 1u);
    EXPECT_EQ(players_[0].name, "Pia");
    ASSERT_TRUE(players_[0].character);
    EXPECT_EQ(players_[0].character->GetId(), "fennoktroll");
    EXPECT_EQ(players_[0].gssId, std::optional<std::string>(""));

    // No frames follow, so the second count comes from the call alone and does not depend on the
    // race being built.
    screen_->SetStartPlayStateCoRoutine("single", {}, tasks_, "startPlayState", false, launcher_);
    EXPECT_EQ(Played(), 2) << "every play counts";
}

// An error thrown by constructRace must end inside the task: it is logged, reported to analytics
// and handed to onFailed, and nothing is pushed.
TEST_F(PreRace, AFailedConstructionTakesThePostcardAwayAndReturns) {
    failConstruction_ = true;
    screen_->SetStartPlayStateCoRoutine("single", {}, tasks_, "startPlayState", false, launcher_);
    testing::LogCapture log;
    // 250 ms is well past the 100 ms delay, so a second attempt at building would show up as an
    // extra entry in calls_.
    Frames(10, 25);
    EXPECT_EQ(calls_,
              (std::vector<std::string>{"construct single",
                                        "failed: Missing parameter: `players` required by PlayState."}));
    EXPECT_FALSE(screen_->IsVisible());
    EXPECT_EQ(screen_->GetStamp(), nullptr);
    EXPECT_FALSE(tasks_.Has("startPlayState"));
    EXPECT_EQ(analytics_.RecordsOf("error").size(), 1u);
    EXPECT_TRUE(log.Contains(
        "LoadingScreen: the race could not be built: Missing parameter: `players` required by PlayState."));
}

// The match is requested at once, while the postcard is shown, and is still being created when the
// call returns. By the time the race is built the service reports failure, and the race goes ahead
// all the same.
TEST_F(PreRace, AQuickGameAsksForAMatchAndFallsBackWhenTheSignedOutServiceFails) {
    screen_->SetStartPlayStateCoRoutine("quick", {}, tasks_, "startPlayState", false, launcher_);
    EXPECT_EQ(service_.MaximumPlayers(), 4);
    // The text "0f5a0606" from the guids table has been parsed as base 16.
    EXPECT_DOUBLE_EQ(service_.Variant(), 0x0f5a0606);
    EXPECT_TRUE(service_.CreatingRace());
    EXPECT_EQ(BackLabel("gameType")->GetString(), "Quick race");
    Frames(5, 25);
    EXPECT_EQ(calls_, (std::vector<std::string>{"construct quick", "push"}));
    EXPECT_TRUE(serviceFailedAtConstruction_) << "the race sees the failed match and races bots";
}

TEST_F(PreRace, AQuickGameNeverWaitsForEverOnAServiceThatStaysOutOfRaces) {
    StuckService stuck;
    services_.gameService = &stuck;
    // Needed for the screen to get the stuck service; the one from SetUp still points at service_.
    Build();
    screen_->SetStartPlayStateCoRoutine("quick", {}, tasks_, "startPlayState", false, launcher_);
    Frames(4 + 399, 25);  // 100 ms, then 9975 ms of waiting
    EXPECT_TRUE(calls_.empty());
    EXPECT_TRUE(tasks_.Has("startPlayState"));
    // The total is now 405 frames, or 10025 ms after the first 100 ms. The wait therefore ends
    // later than 9975 ms and by 10025 ms, a limit of about ten seconds.
    Frames(2, 25);
    EXPECT_EQ(calls_, (std::vector<std::string>{"construct quick", "push"}));
}

// The missing variant throws out of the call itself and not from the task. The play has been
// counted by then, but the postcard, the task and the match request have not been started.
TEST_F(PreRace, AQuickGameWithoutRoomVariantIsRefusedAfterCountingThePlay) {
    services_.catalogue.guids->GetTable("Beach_Track1")->Remove("google");
    try {
        screen_->SetStartPlayStateCoRoutine("quick", {}, tasks_, "startPlayState", false, launcher_);
        // Reached when nothing was thrown; it leaves the test, so the state checks below run after
        // a caught error.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "LoadingScreen:SetStartPlayStateCoRoutine Nil variant for QuickGame.");
    }
    EXPECT_EQ(Played(), 1);
    EXPECT_FALSE(screen_->IsVisible());
    EXPECT_FALSE(tasks_.Has("startPlayState"));
    EXPECT_TRUE(service_.NotRace());
}

TEST_F(PreRace, ARestartDropsTheRunningRaceFirstAndGivenPlayersAreKept) {
    // Pretends a race is already running, so that the reload flag has something to drop.
    loaded_ = true;
    std::vector<PlayerEntry> players{PlayerEntry::Local("Host", services_.characters[1])};
    // The given list is passed through as it is: "Host" arrives, not the saved name "Pia" that an
    // empty list would produce.
    screen_->SetStartPlayStateCoRoutine("single", players, tasks_, "startPlayState", true, launcher_);
    Frames(5, 25);
    EXPECT_EQ(calls_, (std::vector<std::string>{"drop", "construct single", "push"}));
    ASSERT_EQ(players_.size(), 1u);
    EXPECT_EQ(players_[0].name, "Host");
    // Without reload, a race already loaded is pushed as it is.
    calls_.clear();
    screen_->SetStartPlayStateCoRoutine("single", {}, tasks_, "startPlayState", false, launcher_);
    Frames(5, 25);
    EXPECT_EQ(calls_, (std::vector<std::string>{"push"}));
}

// The gate first waits 100 ms, which is 4 frames, then whatever is left of 3 s since construction
// began at second 100. At wall second 101 one second has gone, so 2 s remain, or 80 frames; at 104
// nothing remains.
TEST_F(PreRace, TheStartGateHoldsASingleRaceForThreeSecondsSinceItsConstructionBegan) {
    struct Case {
        std::string name;
        double wallAtGate;      // the wall clock in whole seconds when the gate reads it
        int framesUntilButton;  // 25 ms frames
    };
    const std::vector<Case> cases{
        {"construction took four seconds", 104, 4},
        {"construction took one second", 101, 4 + 80},
        {"still the same second", 100, 4 + 120},
    };
    for (const auto& c : cases) {
        // All cases use one screen and one table, so a task left from the case before must not run
        // beside the new gate.
        tasks_.Clear();
        wall_ = c.wallAtGate;
        screen_->SetWaitingGameStart("single", tasks_, 100);
        EXPECT_TRUE(screen_->IsVisible());
        auto start = screen_->GetButtonByName("start-game");
        // Stopping one frame short and then adding one pins the button to an exact frame, neither
        // early nor late.
        Frames(c.framesUntilButton - 1, 25);
        EXPECT_FALSE(start->IsVisible()) << c.name;
        Frames(1, 25);
        EXPECT_TRUE(start->IsVisible()) << c.name;
        EXPECT_TRUE(tasks_.Has("WaitingGameStartStartButton")) << c.name;
        EXPECT_FALSE(screen_->GetButtonByName("watch-video")->IsVisible()) << "no video without adverts";
        EXPECT_FALSE(screen_->GetLabelByName("doubleScore")->IsVisible());
        // Another 2.5 s without a press: once the button is up, a single race has no time limit.
        Frames(100, 25);
        EXPECT_TRUE(tasks_.Has("WaitingGameStart")) << "held until the player starts";
        // The press just leaves a mark. The gate sees it in the next frame, ends both tasks and
        // hides the screen, and clears the mark so that the next gate does not open at once.
        testing::Press(*start);
        Frames(1, 25);
        EXPECT_FALSE(tasks_.Has("WaitingGameStart")) << c.name;
        EXPECT_FALSE(tasks_.Has("WaitingGameStartStartButton")) << c.name;
        EXPECT_FALSE(start->IsVisible());
        EXPECT_FALSE(screen_->IsVisible());
        EXPECT_FALSE(screen_->IsStartGame()) << "the mark is cleared";
    }
}

// These types go through after 4 frames of 25 ms with no button and no three-second hold, and the
// gate hides the postcard itself.
TEST_F(PreRace, OtherGamesPassTheGateAfterATenthOfASecond) {
    for (const char* type : {"quick", "friends", "invited"}) {
        tasks_.Clear();
        screen_->SetWaitingGameStart(type, tasks_, 100);
        Frames(4, 25);
        EXPECT_FALSE(tasks_.Has("WaitingGameStart")) << type;
        EXPECT_FALSE(screen_->GetButtonByName("start-game")->IsVisible()) << type;
        EXPECT_FALSE(screen_->IsVisible()) << type;
    }
    // The gate's tasks share one root name with a suffix for each part, and the other tests look
    // them up by these exact strings.
    const LoadingScreen::WaitingNames names = screen_->GetWaitingCoroutineNames();
    EXPECT_EQ(names.root, "WaitingGameStart");
    EXPECT_EQ(names.videoShow, "WaitingGameStartVideoShow");
}

// Invited games share the text of games with friends, and an unknown type falls back to the quick
// race text. The second half shows the postcard twice with different characters and expects the
// newer stamp to replace the older.
TEST_F(PreRace, KindsOfGameAndOneStampOfTheLatestCharacter) {
    struct Case {
        std::string type, key;
    };
    for (const auto& c : std::vector<Case>{{"single", "lqd3gw"},
                                           {"quick", "f317a3"},
                                           {"friends", "u4o1mp"},
                                           {"invited", "u4o1mp"},
                                           {"anything", "f317a3"}})
        EXPECT_EQ(LoadingScreen::GameTypeKey(c.type), c.key) << c.type;

    // Show is called directly here, without the start call that would have chosen a track, so the
    // selection is filled in by hand.
    services_.catalogue.global->Set("selectedTrack",
                                    Table::Make({{"uid", "Track1"}, {"index", 6}, {"name", "wus07w"}}));
    screen_->Show("friends");
    services_.catalogue.data->Set("selectedCharacterId", "pirra");
    screen_->Show("friends");
    auto back = screen_->GetSpriteByName("postcard-back");
    // Counts by id among the children, because GetStamp alone would not reveal an old stamp still
    // attached to the postcard.
    int stamps = 0;
    for (const auto& child : back->GetChildren()) stamps += child->GetId() == "stamp";
    EXPECT_EQ(stamps, 1);
    ASSERT_TRUE(screen_->GetStamp());
    auto image = std::dynamic_pointer_cast<Sprite>(screen_->GetStamp()->GetChildByName("buttonImage"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetTextureName(), "stamps/pirra.png");
    EXPECT_EQ(screen_->GetStamp()->GetLocalZ(), 16);
    EXPECT_DOUBLE_EQ(screen_->GetStamp()->GetScale(), 0.25);
    EXPECT_DOUBLE_EQ(screen_->GetStamp()->GetRotation(), 1);
    EXPECT_EQ(BackLabel("gameType")->GetString(), "Race with friends");
    screen_->Hide();
    EXPECT_EQ(screen_->GetStamp(), nullptr);
    EXPECT_FALSE(screen_->IsVisible());
}

// The game's character buttons: one stamp for every character the game has.
TEST(CharacterButtons, EveryCharacterHasItsButtonAndPortrait) {
    ButtonLibrary library;
    ASSERT_TRUE(library.Load(testing::SourcePath(ButtonLibrary::kCharacterButtons)));
    pugi::xml_document characters;
    ASSERT_TRUE(
        characters.load_file(testing::SourcePath("data/game/res/menuItems/character-data.xml").c_str()));
    int count = 0;
    for (pugi::xml_node c : characters.document_element().children()) {
        // Skips text and other nodes that are not elements, which would otherwise be counted and
        // looked up as characters.
        if (c.type() != pugi::node_element) continue;
        ++count;
        const std::string id = c.name();
        ASSERT_TRUE(library.ButtonElement(id)) << id;
        ASSERT_TRUE(library.SpriteElement(id)) << id;
        // The portrait file follows from the element name, so "pirra" needs "stamps/pirra.png".
        EXPECT_EQ(std::string(library.SpriteElement(id).attribute("file").value()), "stamps/" + id + ".png");
    }
    // Without a fixed count an empty character file would pass, since the loop would check
    // nothing. Adding a character means raising this number.
    EXPECT_EQ(count, 12);
    EXPECT_FALSE(library.ButtonElement("nobody"));
}

}  // namespace
}  // namespace Vesk

namespace Vesk {
namespace {

// The start gate with a rewarded video ready: the offer, the doubled score and the start.
class PreRaceVideo : public PreRace {
protected:
    // Builds the audio, video and advert objects first, each on the ones before it. The base SetUp
    // makes a screen without adverts, so Build runs again once services_.ads is set.
    void SetUp() override {
        // SDL reads this variable when its audio starts, so it has to be set before the engine is
        // made. The name matches no driver, which keeps the test off real sound hardware.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        engine_ = std::make_unique<platform::AudioEngine>();
        audioData_ = MakeTable();
        audio_ = std::make_unique<Audio>(*engine_, audioData_, [] {});
        video_ = std::make_unique<platform::RewardedVideo>(platform::RewardedVideo::Def{5000, 2000});
        ads_ = std::make_unique<AdManager>(*video_, *audio_);
        PreRace::SetUp();
        services_.ads = ads_.get();
        Build();
    }
    // The video moves before the tasks, so a video that ends in a frame is seen by the gate in
    // that same frame.
    void VideoFrames(int n) {
        for (int i = 0; i < n; ++i) {
            video_->Update(25);
            RunFrame(tasks_, 25);
        }
    }
    // The order of declaration counts: the advert manager is destroyed before the video and audio
    // it refers to, and the engine last.
    std::unique_ptr<platform::AudioEngine> engine_;
    TablePtr audioData_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<platform::RewardedVideo> video_;
    std::unique_ptr<AdManager> ads_;
};

// Both outcomes open the gate without a press on the start button; the doubled score is what a
// dismissed video costs.
TEST_F(PreRaceVideo, AWatchedVideoDoublesTheScoreAndLetsTheRaceBegin) {
    struct Case {
        platform::RewardedVideo::Outcome outcome;
        bool doubled;
    };
    for (const auto& c : std::vector<Case>{{platform::RewardedVideo::Outcome::Watched, true},
                                           {platform::RewardedVideo::Outcome::Dismissed, false}}) {
        tasks_.Clear();
        // Takes away the flag set by the watched case, which would otherwise make the dismissed
        // case look doubled.
        services_.catalogue.global->Remove("doubleScoreAfterTrack");
        video_->SetLoaded(true);
        // Four seconds after second 100 there is no hold left, so the 4 frames below are enough to
        // bring up the offer.
        wall_ = 104;
        screen_->SetWaitingGameStart("single", tasks_, 100);
        VideoFrames(4);
        auto watch = screen_->GetButtonByName("watch-video");
        EXPECT_TRUE(watch->IsVisible());
        EXPECT_TRUE(screen_->GetLabelByName("doubleScore")->IsVisible());
        EXPECT_TRUE(tasks_.Has("WaitingGameStartVideoButton"));
        // The outcome has to be scripted before the press, because the press starts the video task
        // straight away.
        video_->ScriptNext(c.outcome, 500);
        testing::Press(*watch);
        EXPECT_TRUE(tasks_.Has("WaitingGameStartVideoShow"));
        VideoFrames(100);
        EXPECT_EQ(services_.catalogue.global->GetBool("doubleScoreAfterTrack"), c.doubled);
        EXPECT_FALSE(tasks_.Has("WaitingGameStart")) << "the race begins once the video is over";
        EXPECT_FALSE(screen_->IsVisible());
        EXPECT_FALSE(watch->IsVisible());
        bool reported = false;
        for (const auto& e : analytics_.RecordsOf("event"))
            reported |= e.name == "VideoAd" && e.action == "Watch" && e.label == "LoadingScreenVideo";
        EXPECT_TRUE(reported);
    }
}

}  // namespace
}  // namespace Vesk
