/*
 * Builds the postcard, fills it for the selected track, and runs the two tasks that work behind
 * it. Create makes a hidden screen; after that either SetStartPlayStateCoRoutine shows it and
 * starts the task that builds and pushes a race, or SetWaitingGameStart shows it and starts the
 * gate that holds a race back. The gate and the touch handlers meet only in the flag startGame_:
 * StartGame raises it, and the gate reads and clears it once per frame. Tasks and handlers hold
 * the screen weakly, so they check that it still exists each time they use it.
 */
#include "game/raceui/LoadingScreen.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <sstream>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/NodeAnimations.h"
#include "game/Globals.h"
#include "game/adverts/AdManager.h"
#include "game/online/GameSharingService.h"
#include "game/save/DataTable.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

// Serves both as the reported screen name and as the label of the "Watch" event, so the two stay
// the same in the analytics.
constexpr const char* kVideoScreen = "LoadingScreenVideo";
// Dark brown ink on the cream card: the names read at a glance.
const platform::Color kBackCardText{96, 66, 40, 255};

// The video task turns the screen's spinner and writes its failure text through these.
class SpinnerNode : public VideoAdSpinner {
public:
    explicit SpinnerNode(std::shared_ptr<Node> node) : node_(std::move(node)) {}
    void SetVisible(bool v) override { node_->SetVisible(v); }
    double Rotation() const override { return node_->GetRotation(); }
    void SetRotation(double d) override { node_->SetRotation(d); }

private:
    // Shared ownership: the node outlives the screen for as long as the video task or its callback
    // holds this adapter.
    std::shared_ptr<Node> node_;
};

class LabelNode : public VideoAdLabel {
public:
    explicit LabelNode(std::shared_ptr<Label> label) : label_(std::move(label)) {}
    void SetText(const std::string& t) override { label_->SetString(t); }
    void SetVisible(bool v) override { label_->SetVisible(v); }
    double Opacity() const override { return label_->GetOpacity(); }
    void SetOpacity(double o) override { label_->SetOpacity(o); }

private:
    // Shared for the same reason as the spinner's node: a failure text can still be written after
    // the screen has gone.
    std::shared_ptr<Label> label_;
};

// A texture rectangle written as "x y width height" or as a table of those.
bool ReadRect(const Value& v, Rect& out) {
    // Filled in completely before `out` is touched, so a rectangle that fails halfway leaves the
    // caller's value as it was. The text "0 0 512 256" gives x 0, y 0, width 512 and height 256;
    // anything after the fourth number is ignored.
    double n[4];
    if (v.IsText()) {
        std::istringstream in(v.AsText());
        for (double& x : n)
            if (!(in >> x)) return false;
    } else if (v.IsTable()) {
        const auto& t = v.AsTable();
        const char* keys[] = {"x", "y", "width", "height"};
        for (int i = 0; i < 4; ++i) {
            // The named key wins; the position is the fallback and counts from 1, so the width is
            // looked up as "width" and then as entry 3.
            Value e = t->Get(keys[i]);
            if (e.IsNil()) e = t->Get(i + 1);
            // For an entry held as text, ParseNumber stores the result in n[i] inside this
            // condition; the next line only handles entries that are numbers already.
            if (!e.IsNumber() && !(e.IsText() && ParseNumber(e.AsText(), n[i]))) return false;
            if (e.IsNumber()) n[i] = e.AsNumber();
        }
    } else {
        return false;
    }
    out = {n[0], n[1], n[2], n[3]};
    return true;
}

// Looked up afresh at each use, because SelectTrack may change the selection while the screen
// lives.
TablePtr SelectedTrack(const CatalogueContext& c) {
    return c.global ? c.global->GetTable("selectedTrack") : nullptr;
}

// A table alone is no selection: its uid must be text and not empty.
bool HasSelection(const CatalogueContext& c) {
    auto t = SelectedTrack(c);
    return t && t->Get("uid").IsText() && !t->GetText("uid").empty();
}

}  // namespace

LoadingScreen::LoadingScreen() : Interface("Vesk.LoadingScreen") {}
LoadingScreen::~LoadingScreen() = default;

// Two steps, since Build calls shared_from_this, which works only once a shared_ptr owns the
// object.
std::shared_ptr<LoadingScreen> LoadingScreen::Create(const LoadingScreenParams& params) {
    auto screen = std::make_shared<LoadingScreen>();
    screen->Build(params);
    return screen;
}

LoadingScreenServices LoadingScreen::GameServices() {
    const Globals& g = G();
    LoadingScreenServices s;
    s.catalogue.global = g.global;
    s.catalogue.data = g.data;
    s.catalogue.guids = g.GUIDS;
    s.catalogue.isBuilt = TrackCatalogue::HasTrackDescription;
    s.catalogue.godMode = g.godMode;
    // The service and the ad manager are passed as plain pointers and stay owned by the globals,
    // so they must outlive the screen.
    s.gameService = g.gssService.get();
    if (g.global) {
        s.catalogue.worlds = g.global->GetTable("worlds");
        s.catalogue.world = g.global->GetTable("world");
    }
    s.analytics = &platform::GetAnalytics();
    s.ads = g.ads.get();
    // Reads the globals when it is called, not when the services are filled in, so it writes the
    // save data that is current at that moment.
    s.saveData = [] { WriteSaveData(G().data); };
    s.wallSeconds = [] { return WallSeconds(); };
    return s;
}

// The loaded description stays in scope until Create returns, because the parameters refer to its
// root element while the nodes are built.
std::shared_ptr<LoadingScreen> LoadingScreen::ForGame(const NodePtr& parent, int localZ, TaskTable* tasks) {
    auto description = Interface::LoadDescription(kDescription);
    if (!description) {
        Log("LoadingScreen: no loading screen");
        return nullptr;
    }
    LoadingScreenParams p;
    p.xml = description->document_element();
    p.parent = parent;
    p.localZ = localZ;
    p.coroutinesTable = tasks;
    p.services = GameServices();
    return Create(p);
}

// Without a translator the key itself is shown.
std::string LoadingScreen::Translate(const std::string& key) const {
    return Services().translate ? Services().translate(key) : key;
}

// The last key is the fallback: "quick" and any unknown kind of game get it.
std::string LoadingScreen::GameTypeKey(const std::string& gameType) {
    if (gameType == "single") return "lqd3gw";
    if (gameType == "friends" || gameType == "invited") return "u4o1mp";
    return "f317a3";
}

// The interface parameters go first, since they create the nodes that are then fetched by name.
// The nodes are used without a check, so the description must contain every name asked for here.
void LoadingScreen::Build(const LoadingScreenParams& params) {
    ApplyInterfaceParameters(params);
    services_ = params.services;
    coroutinesTable_ = params.coroutinesTable;

    auto background = GetButtonByName("background");
    const Vec2 b = background->GetContentSize();
    // Stretches the background over the whole screen, each axis on its own: a 512 pixel wide
    // picture on a 1024 pixel wide screen gets an x scale of 2. An empty size is skipped to avoid
    // dividing by zero.
    if (b.x > 0 && b.y > 0) {
        background->SetScaleX(Units::ToPixels(1) / b.x);
        background->SetScaleY(Units::ToPixels(Units::GetTop()) / b.y);
    }
    frontCard_ = GetSpriteByName("postcard-front");
    frontCard_->SetRotation(-10);
    backCard_ = GetSpriteByName("postcard-back");
    backCard_->SetRotation(8);
    GetSpriteByName("tip-boost")->SetRotation(-2);
    GetSpriteByName("tip-doubleJump")->SetRotation(8);
    GetSpriteByName("tip-jump")->SetRotation(-4);

    const Vec2 card = backCard_->GetContentSize();
    // Places one line of text by fractions of the back card. On a card of 400 by 300 pixels the
    // lines start at x 264, with the area at y 150, the track at 105 and the kind of game at 66.
    auto backLabel = [&](const char* id, double fy) {
        LabelParams p;
        p.id = id;
        p.size = 30;
        p.parent = backCard_;
        p.anchor = Vec2{0, 0.5};
        auto label = Label::Create(p);
        // Right of the front card, which covers the back card's left third at its lower edge.
        label->SetPixelPosition(0.66 * card.x, fy * card.y);
        label->SetTextColor(kBackCardText);
        label->SetBox(0.5 * card.x, 0, false);
        return label;
    };
    areaLabel_ = backLabel("area", 0.5);
    trackLabel_ = backLabel("track", 0.35);
    gameTypeLabel_ = backLabel("gameType", 0.22);

    startButton_ = GetButtonByName("start-game");
    videoButton_ = GetButtonByName("watch-video");
    loadIndicator_ = GetSpriteByName("load-indicator");
    noVideo_ = GetLabelByName("noVideo");
    doubleScore_ = GetLabelByName("doubleScore");
    for (const auto& n : std::initializer_list<std::shared_ptr<Node>>{startButton_, videoButton_,
                                                                      loadIndicator_, noVideo_, doubleScore_})
        n->SetVisible(false);
    // The label may take two fifths of the button's width as drawn: 500 pixels at scale 0.8 are
    // 400, which leaves 160. The cast drops any fraction.
    const double videoWidth = videoButton_->GetContentSize().x * videoButton_->GetScaleX();
    if (videoWidth > 0) doubleScore_->SetMaxWidth(static_cast<int>(videoWidth * 2 / 5));

    // The screen owns the buttons and the buttons own their handlers, so a strong pointer in a
    // handler would form a cycle and the screen would never be freed.
    std::weak_ptr<LoadingScreen> weak = std::static_pointer_cast<LoadingScreen>(shared_from_this());
    startButton_->SetTouchHandler([weak](Button& button, TouchPhase phase, const TouchEvent&) {
        button.UpdateButton(button, phase);
        if (phase != TouchPhase::Ended) return;
        if (auto self = weak.lock()) self->StartGame();
    });
    videoButton_->SetTouchHandler([weak](Button& button, TouchPhase phase, const TouchEvent&) {
        button.UpdateButton(button, phase);
        if (phase != TouchPhase::Ended) return;
        auto self = weak.lock();
        // The video needs both the ad manager and the owner's task table; without either one the
        // touch does nothing and nothing is reported.
        if (!self || !self->services_.ads || !self->coroutinesTable_) return;
        self->Report(kVideoScreen);
        if (self->services_.analytics) self->services_.analytics->Event("VideoAd", "Watch", kVideoScreen);
        auto spinner = std::make_shared<SpinnerNode>(self->loadIndicator_);
        auto label = std::make_shared<LabelNode>(self->noVideo_);
        // Runs at the end of the video and may come after the screen has gone. It reports the
        // track's own screen name again and then starts the race just as the start button does.
        auto onEnd = [weak, spinner, label] {
            auto screen = weak.lock();
            if (!screen) return;
            screen->Report("Track" + screen->SelectedAreaUid() +
                           (SelectedTrack(screen->services_.catalogue)
                                ? SelectedTrack(screen->services_.catalogue)->GetText("uid")
                                : std::string()) +
                           "LoadingScreen");
            screen->videoButton_->SetVisible(false);
            screen->StartGame();
        };
        // Kept apart from onEnd, so that a video that ends does not double the score by itself;
        // only this callback sets the flag.
        auto onReward = [weak] {
            auto screen = weak.lock();
            if (screen && screen->services_.catalogue.global)
                screen->services_.catalogue.global->Set("doubleScoreAfterTrack", true);
        };
        self->services_.ads->ShowVideoAd(*self->coroutinesTable_, spinner, label, onEnd, onReward,
                                         self->names_.videoShow);
    });

    // With an empty path the library stays unloaded, and MakeStamp then logs a line and makes no
    // stamp.
    if (!services_.characterButtonsPath.empty()) characterButtons_.Load(services_.characterButtonsPath);
    SetVisible(false);
}

// Sends the selected character's id along with the screen name, or an empty text when there is no
// save data.
void LoadingScreen::Report(const std::string& screenName) const {
    if (!services_.analytics) return;
    const auto& data = services_.catalogue.data;
    services_.analytics->ScreenNameWithDimension(screenName, 1,
                                                 data ? data->GetText("selectedCharacterId") : "");
}

// The area is found through the track's "index" and not by a uid stored in the track, so that
// index must match the catalogue.
std::string LoadingScreen::SelectedAreaUid() const {
    auto track = SelectedTrack(services_.catalogue);
    if (!track) return "";
    auto area =
        TrackCatalogue::GetAreaByIndex(services_.catalogue, static_cast<int>(track->GetNumber("index")));
    return area ? area->uid : "";
}

// Area "a1" and track "t3" give "a1_t3". This is the key under which SetStartPlayStateCoRoutine
// looks the track up in the GUIDS table.
std::string LoadingScreen::SelectedIdentifier() const {
    auto track = SelectedTrack(services_.catalogue);
    const std::string area = SelectedAreaUid();
    if (!track || area.empty()) return "";
    return area + "_" + track->GetText("uid");
}

void LoadingScreen::MakeStamp() {
    // The old stamp goes before the lookup, so showing the screen again never stacks stamps, and a
    // character without a button leaves no stamp of the previous one.
    if (stamp_) {
        stamp_->RemoveFromParent();
        stamp_.reset();
    }
    const auto& data = services_.catalogue.data;
    const std::string id = data ? data->GetText("selectedCharacterId") : "";
    if (!characterButtons_.IsLoaded() || !characterButtons_.ButtonElement(id)) {
        Log("LoadingScreen: no stamp for character " + id);
        return;
    }
    const Vec2 card = backCard_->GetContentSize();
    ButtonParams p;
    p.id = "stamp";
    p.parent = backCard_;
    p.localZ = 16;
    p.anchor = Vec2{0.5, 0.5};
    p.scale = 0.25;
    stamp_ = characterButtons_.MakeButton(id, p);
    stamp_->SetPixelPosition(0.85 * card.x, 0.8 * card.y);
    stamp_->SetRotation(1);
    if (characterButtons_.SpriteElement(id)) {
        SpriteParams sp;
        sp.id = "buttonImage";
        sp.parent = stamp_;
        sp.localZ = 16;
        sp.anchor = Vec2{0.5, 0.5};
        auto image = characterButtons_.MakeSprite(id, sp);
        // The picture is a child of the stamp, so its centre is taken from the stamp's own content
        // size and not from the card's.
        const Vec2 s = stamp_->GetContentSize();
        image->SetPixelPosition(s.x / 2, s.y / 2);
    }
}

// Can be called again while the screen is visible, as the stamp and the texts are replaced. With
// no selected track it falls back to area index 0 for the picture and the area's name.
void LoadingScreen::Show(const std::string& gameType) {
    SetVisible(true);
    MakeStamp();
    const auto& c = services_.catalogue;
    auto track = SelectedTrack(c);
    const int index = track ? static_cast<int>(track->GetNumber("index")) : 0;
    auto area = TrackCatalogue::GetAreaByIndex(c, index);
    if (area && area->area) {
        auto loading = area->area->GetTable("loading");
        auto image = loading ? loading->GetTable("image") : nullptr;
        Rect rect{0, 0, 1, 1};
        if (image && image->Get("file").IsText()) {
            frontCard_->SetTexture(image->GetText("file"));
            // The rectangle is applied after the texture and only if it could be read; an area
            // without a picture leaves the front card as it was.
            if (ReadRect(image->Get("rect"), rect)) frontCard_->SetRect(rect);
        }
    }
    trackLabel_->SetString(Translate(track ? track->GetText("name") : ""));
    areaLabel_->SetString(Translate(area && area->area ? area->area->GetText("name") : ""));
    gameTypeLabel_->SetString(Translate(GameTypeKey(gameType)));
    if (services_.ads) services_.ads->ShowNativeAdLoading();
}

// Drops the stamp as well; the next Show builds one for the character selected by then.
void LoadingScreen::Hide() {
    SetVisible(false);
    if (stamp_) {
        stamp_->RemoveFromParent();
        stamp_.reset();
    }
}

// Without save data the name and the character id are empty, but the list still holds one player.
std::vector<PlayerEntry> LoadingScreen::LocalPlayers() const {
    const auto& data = services_.catalogue.data;
    std::string name, character;
    if (data) {
        character = data->GetText("selectedCharacterId");
        if (auto player = data->GetTable("player")) name = player->GetText("name");
    }
    return {PlayerEntry::Local(name, PlayerEntry::FindCharacter(services_.characters, character))};
}

void LoadingScreen::SetStartPlayStateCoRoutine(const std::string& gameType, std::vector<PlayerEntry> players,
                                               TaskTable& tasks, const std::string& name, bool reload,
                                               RaceLauncher launcher) {
    if (players.empty()) players = LocalPlayers();
    const auto& c = services_.catalogue;
    // Must come before the identifier is read, since the count and the room variant both depend on
    // the selected track.
    if (!HasSelection(c)) TrackCatalogue::SelectTrack(c, "random");

    // Count the play.
    const std::string identifier = SelectedIdentifier();
    TablePtr guid = c.guids && !identifier.empty() ? c.guids->GetTable(identifier) : nullptr;
    if (guid && c.data) {
        auto played = c.data->Ensure("guids")->Ensure("played");
        const std::string key = "guid_" + guid->GetText("guid");
        // A track without a numeric count starts at 1; a count of 4 becomes 5.
        played->Set(key, played->Get(key).IsNumber() ? played->GetNumber(key) + 1 : 1);
        if (services_.saveData) services_.saveData();
    } else {
        Log("LoadingScreen: no identifier for the track " + identifier + ", the play is not counted");
    }

    if (gameType == "quick") {
        char* end = nullptr;
        const std::string variantText = guid ? guid->GetText("google") : "";
        // The variant is hexadecimal text: "1A" gives 26. The parser stops at the first character
        // that is no hex digit, so "1G" leaves `end` on the G and raises below, as does an empty
        // text or a track without a GUIDS entry.
        const double variant =
            variantText.empty() ? 0 : static_cast<double>(std::strtoull(variantText.c_str(), &end, 16));
        if (variantText.empty() || (end && *end != '\0'))
            throw Error("LoadingScreen:SetStartPlayStateCoRoutine Nil variant for QuickGame.");
        if (services_.gameService) services_.gameService->QuickGame(4, variant);
    }

    Show(gameType);
    auto track = SelectedTrack(c);
    Report("Track" + SelectedAreaUid() + (track ? track->GetText("uid") : std::string()) + "LoadingScreen");
    // The task receives the screen as a weak pointer, so a waiting start does not keep a closed
    // screen alive.
    tasks.Start(name,
                StartTask(std::static_pointer_cast<LoadingScreen>(shared_from_this()), &tasks, name, gameType,
                          std::move(players), reload, std::move(launcher), services_.gameService));
}

Task LoadingScreen::StartTask(std::weak_ptr<LoadingScreen> weak, TaskTable* tasks, std::string name,
                              std::string gameType, std::vector<PlayerEntry> players, bool reload,
                              RaceLauncher launcher, GameSharingService* service) {
    // A quick game polls the service while it waits, so a match that cannot be made is seen to fail.
    const bool quick = gameType == "quick" && service;
    // The frame the task first runs in counts.
    double waited = 0;
    // Lets at least 100 ms of frames pass before the race is built, because the building below
    // does not yield and no frame is drawn during it. At 16 ms a frame the loop ends in its
    // seventh pass, at 112 ms.
    for (;;) {
        waited += Delta();
        if (quick) service->Update();
        if (waited >= 100) break;
        co_await Yield();
    }
    if (quick) {
        // The match is being made or has failed once the service has left its no-race state; a
        // service that never leaves it must not keep the player behind the postcard for ever.
        double elapsed = 0;
        // Reaching the limit does not cancel the start: the loop ends and the race is built all
        // the same. The time is added after each yield, so every frame is counted once.
        while (service->NotRace()) {
            if (elapsed >= kQuickGameWaitLimitMs) {
                Log("LoadingScreen: the game service did not start a match, racing without it");
                break;
            }
            co_await Yield();
            elapsed += Delta();
            service->Update();
        }
    }
    // Dropped before isRaceLoaded is asked, so the answer is about what remains after the drop.
    if (reload && launcher.dropRunningRace) launcher.dropRunningRace();
    // A race that is already loaded is only pushed. A standard exception from building or pushing
    // ends up in the handler below instead of leaving the task.
    try {
        if (!launcher.isRaceLoaded || !launcher.isRaceLoaded()) {
            if (!launcher.constructRace) throw Error("LoadingScreen: nothing builds the race");
            launcher.constructRace(gameType, players);
        }
        if (launcher.pushRace) launcher.pushRace();
    } catch (const std::exception& e) {
        const std::string message = e.what();
        Log("LoadingScreen: the race could not be built: " + message);
        // The screen may have gone during the wait; the caller is told of the failure through
        // onFailed either way.
        if (auto self = weak.lock()) {
            if (self->services_.analytics) self->services_.analytics->ScriptError(message, false);
            self->Hide();
        }
        // The name is released before onFailed runs, so the callback no longer finds this task in
        // the table.
        tasks->Remove(name);
        if (launcher.onFailed) launcher.onFailed(message);
        co_return;
    }
    // On success the postcard stays visible; this task hides it only after a failure.
    tasks->Remove(name);
}

// The start time must come from the same clock as wallSeconds, in seconds, because the gate
// subtracts one from the other.
void LoadingScreen::SetWaitingGameStart(const std::string& gameType, TaskTable& tasks,
                                        double startTimeSeconds) {
    Show(gameType);
    tasks.Start(names_.root, GateTask(std::static_pointer_cast<LoadingScreen>(shared_from_this()), &tasks,
                                      gameType, startTimeSeconds));
}

Task LoadingScreen::GateTask(std::weak_ptr<LoadingScreen> weak, TaskTable* tasks, std::string gameType,
                             double startTime) {
    double elapsed = 0;
    for (;;) {
        elapsed += Delta();
        if (elapsed >= 100) break;
        co_await Yield();
    }
    if (gameType == "single") {
        {
            // The inner block releases the strong pointer before the wait below, so the screen can
            // be freed while the task sleeps.
            auto self = weak.lock();
            const double now =
                self && self->services_.wallSeconds ? self->services_.wallSeconds() : startTime;
            // Time already spent since the start counts towards the forced wait: a start at 100 s
            // seen at 102 s gives 2000 ms and leaves 1000 to wait, while 105 s leaves none.
            // Without a clock the difference is 0 and the full 3000 ms pass.
            elapsed = (now - startTime) * 1000;
        }
        while (elapsed < kForcedWaitMs) {
            co_await Yield();
            elapsed += Delta();
        }
        if (auto self = weak.lock()) {
            self->startButton_->SetVisible(true);
            if (auto picture = self->startButton_->GetSprite())
                ScaleObject(*tasks, picture, self->names_.startButton, 0.99, 1.01, 30000);
            AdManager* ads = self->services_.ads;
            // The video and its double score label are offered only if a video is ready at this
            // moment; one that loads later does not bring the button up.
            if (ads && ads->IsLoadedVideoAd()) {
                self->videoButton_->SetVisible(true);
                if (auto picture = self->videoButton_->GetSprite())
                    ScaleObject(*tasks, picture, self->names_.videoButton, 0.99, 1.01, 20000);
                self->doubleScore_->SetVisible(true);
            }
            if (ads) ads->HideNativeAdLoadingIndicator();
        }
    } else if (auto self = weak.lock()) {
        // Other kinds of game wait for no touch: the flag is raised here and the loop below takes
        // it in its first pass.
        self->StartGame();
    }
    if (auto self = weak.lock())
        if (self->services_.ads) self->services_.ads->HideAdBanner();
    for (;;) {
        auto self = weak.lock();
        if (!self) break;
        if (self->startGame_) {
            // Cleared when taken, so the next gate on the same screen does not open by itself.
            self->startGame_ = false;
            self->startButton_->SetVisible(false);
            self->videoButton_->SetVisible(false);
            self->doubleScore_->SetVisible(false);
            // Both button animations run as tasks of their own and would go on after the buttons
            // are hidden.
            tasks->Remove(self->names_.startButton);
            tasks->Remove(self->names_.videoButton);
            if (self->services_.ads) self->services_.ads->HideNativeAdLoading();
            self->Hide();
            break;
        }
        // Released before the yield; held across it, the pointer would keep the screen alive and
        // the check for a closed screen could never succeed.
        self.reset();
        co_await Yield();
    }
    // The screen, and its names_ with it, may be gone by now, so the name comes from a fresh
    // WaitingNames, whose default is the one the gate was started under.
    tasks->Remove(WaitingNames{}.root);
}

}  // namespace Vesk
