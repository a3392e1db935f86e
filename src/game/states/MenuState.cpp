/*
 * Builds and drives the menu hub: its screens, counters, reward pop-ups, records board, tutorials
 * and the way into a race. The constructor creates the screens under one root node, then Start and
 * Resume refresh them from the save and the current track selection. Work that lasts longer than a
 * frame runs as a coroutine in updateCoroutines_, which Update resumes; a name in that table also
 * marks the work as still running, so finite tasks remove their own name when done. Shared data
 * lives in the global tables, mainly the player, tutorial and guid tables of the save. The
 * functions in HubServices may be empty and are tested before use.
 */
#include "game/states/MenuState.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <pugixml.hpp>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/state/Manager.h"
#include "engine/system/EngineAccess.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/MenuRace.h"
#include "game/menus/UpdateInterface.h"
#include "game/menus/hub/OwnRecordLine.h"
#include "game/menus/screens/AreaScrollView.h"
#include "game/menus/screens/CharacterSelectionInterface.h"
#include "game/menus/screens/CommercialInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/HatInterface.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/menus/screens/KitchenInterface.h"
#include "game/menus/screens/OptionInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/menus/screens/WorldMap.h"
#include "game/online/GameSharingService.h"
#include "game/progression/CharacterData.h"
#include "game/race/PlayerEntry.h"
#include "game/raceui/LoadingScreen.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/ButtonLibrary.h"
#include "game/ui/Label.h"
#include "game/ui/RootNode.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"

namespace states {

using namespace Vesk;

// One reward pop-up: its button, its labels, whether a touch counts now and whether one has.
struct MenuState::PopUp {
    // Prefix of the pop-up's task names and its index in popUps_. The bare key runs while it
    // enters or leaves, key + "-animate" while it waits, and suffixes such as "-move-x" name its
    // tweens.
    std::string key;
    std::shared_ptr<Button> button;
    // Children of the button, hidden until EntranceTask ends. Order matters for a track pop-up,
    // whose touch handler hides just the first one at once.
    std::vector<std::shared_ptr<Label>> labels;
    // Set to true at the end of EntranceTask and back to false by the touch handler and by
    // ExitTask.
    bool touchable = false;
    // Never reset, so further touches during the exit do nothing.
    bool used = false;
};

namespace {

// Red, green and blue from 0 to 255, for the player's own lines on the records board and for its
// login label.
constexpr double kHighlight[] = {129, 174, 205};
// The limit handed to CutUtf8 for a holder's name. It covers the name alone: the "1. " in front is
// added afterwards.
constexpr std::size_t kRowNameBytes = 24;

// Called as the argument of the base constructor, so the line is logged before the base class and
// the members are set up. The base receives the null table.
TablePtr Announce() {
    Log("MenuState.__constructor");
    return nullptr;
}

// Without a localizer the key itself is shown, so callers always get text to put on a label.
std::string Text(const std::string& key) {
    return G().localizer ? G().localizer->GetString(key) : key;
}

// Null without save data; the helpers below pass that on as null, false or 0, so their callers
// need no check of their own.
TablePtr Player() {
    return G().data ? G().data->GetTable("player") : nullptr;
}

TablePtr Tutorials() {
    TablePtr player = Player();
    return player ? player->GetTable("tutorials") : nullptr;
}

// A true flag means the guide is still to be shown; the RemoveTutorial methods set it to false.
// Without save data it reads as false, so no guide starts.
bool Flag(const char* name) {
    TablePtr t = Tutorials();
    return t && t->GetBool(name);
}

// Gives 0 without a player table, which keeps conditions such as jam >= 1 closed.
double PlayerNumber(const char* name) {
    TablePtr player = Player();
    return player ? player->GetNumber(name) : 0;
}

void PlaySound(const std::string& file, bool loop = false) {
    if (Audio* audio = G().audio.get()) audio->PlaySound(file, loop);
}

// Turns a readable name into the key the save tables use: if the entry "pc_tobrick" holds the guid
// "abc", the result is "guid_abc". A name without an entry gives an empty string, which callers
// must test before they look anything up with it.
std::string GuidKeyOf(const std::string& name) {
    TablePtr id = G().GUIDS ? G().GUIDS->GetTable(name) : nullptr;
    return id ? "guid_" + id->GetText("guid") : std::string();
}

platform::Color Highlight() {
    return {static_cast<std::uint8_t>(kHighlight[0]), static_cast<std::uint8_t>(kHighlight[1]),
            static_cast<std::uint8_t>(kHighlight[2]), 255};
}

const platform::Color kWhite{255, 255, 255, 255};

// Label names of one board row without their number: "holder-time" and row 3 make "holder-time3".
// RecordsTask uses the numbers 1 to 5.
const char* const kRowPrefixes[] = {"record-holder", "holder-time", "holder-score"};

// Accepts a null screen, so a caller has just one null to test, that of the label.
std::shared_ptr<Label> LabelOf(const std::shared_ptr<Interface>& screen, const std::string& id) {
    return screen ? screen->GetLabelByName(id) : nullptr;
}

}  // namespace

MenuState::MenuState() : MenuState(HubServices::FromGlobals()) {}

// The order is fixed: the screens take root_ as their parent, so the root node comes first, and
// UpdateLabels dereferences several screens and may already open a pop-up, so it comes after
// BuildScreens.
MenuState::MenuState(HubServices services) : GameState(Announce()), services_(std::move(services)) {
    // Notes the language at the time of building, "en" without save data. The strings fetched at
    // the end of this constructor are in the language the localizer has at that moment.
    builtLanguage_ = G().data ? G().data->GetText("selectedLanguage", "en") : std::string("en");
    MakeRootNode();
    BuildScreens();
    // Looked up once because Update needs it each frame; it may be null, and Update tests for
    // that.
    newInviteSprite_ = commercialInterface_->GetSpriteByName("new-invite");
    UpdateLabels();
    if (Audio* audio = G().audio.get())
        audio->LoadSound(
            {kAchievementSound, kCountScoreSound, kIngredientSound, kInviteSound, kSelectionSound});
    // Looked up once and kept, since RecordsTask and ContentTask put them on labels again each
    // time they run.
    logInText_ = Text("dblamq");
    logOutText_ = Text("3ncha1");
    yourBestText_ = Text("xk87ea");
    toSeeTopText_ = Text("2lscmy");
    notToSeeText_ = Text("Couldn't load top scores.");
}

MenuState::~MenuState() {
    Log("~~~~~~~~~MenuState.__destructor ~~~~~~~~~");
}

// root_ is the node that screens and pop-ups are attached to, while the base class is given the
// RootNode that owns the access to it.
void MenuState::MakeRootNode() {
    auto root = RootNode::Make("MenuState_RootNode");
    root_ = root->GetNode();
    SetRootNode(root);
}

// Returns false without save data or without a writer. The callers in this class ignore the
// result, so an unsuccessful write does not interrupt the menu.
bool MenuState::WriteSave() {
    if (!G().data) return false;
    return services_.writeSaveData ? services_.writeSaveData(G().data) : false;
}

// Each block reads one description, fills the parameters and creates one screen. The localZ values
// rise from 1 for the world map to 14 for the loading screen, with the update dialog at 20, and so
// set the stacking. The character catalogue must be read before the character and hat panels,
// which are both given characterData_.
void MenuState::BuildScreens() {
    // A bare file name gets kMenuItems in front, while a name with a slash is taken as a full
    // path. A description that cannot be read throws and so ends the construction; the update
    // dialog and the character catalogue below are optional and are just logged.
    auto describe = [this](MenuScreenParams& p, const std::string& file, double z) {
        const std::string path = file.find('/') == std::string::npos ? kMenuItems + file : file;
        auto doc = MenuScreen::Describe(p, path);
        if (!doc) throw Error("MenuState: cannot read the screen description " + path);
        descriptions_.push_back(doc);
        p.menuState = this;
        p.parent = root_;
        p.localZ = z;
    };
    {
        auto doc = Interface::LoadDescription("data/game/res/loading-interface/update-interface.xml");
        if (doc) {
            // A pugixml node is a handle into its document and does not own it. Keeping the
            // document in descriptions_ keeps the node given to the dialog valid after this block
            // ends.
            descriptions_.push_back(doc);
            UpdateInterfaceParams p;
            p.xml = doc->document_element();
            p.parent = root_;
            p.localZ = 20;
            p.visible = false;
            // The dialog's cancel action does not hide it at once but starts the tween of
            // HideUpdateInterfaceTask.
            p.cancelFunction = [this] { HideUpdateInterface(); };
            updateInterface_ = UpdateInterface::Create(p);
        } else {
            Log("MenuState: no update dialog");
        }
    }
    {
        MenuScreenParams p;
        describe(p, "world-map-interface.xml", 1);
        worldMap_ = WorldMap::Create(p);
    }
    {
        MenuScreenParams p;
        describe(p, "area-scroll-interface.xml", 3);
        areaScrollView_ = AreaScrollView::Create(p);
    }
    {
        MenuScreenParams p;
        describe(p, "track-selection-interface.xml", 6);
        trackSelection_ = TrackSelectionInterface::Create(p);
    }
    {
        MenuScreenParams p;
        describe(p, "commercial-interface.xml", 7);
        commercialInterface_ = CommercialInterface::Create(p);
    }
    {
        pugi::xml_document doc;
        const std::string full = platform::FullPathForFilename("data/game/res/menuItems/character-data.xml");
        // When the lookup yields no full path, the relative path is tried as it stands.
        if (doc.load_file(full.empty() ? "data/game/res/menuItems/character-data.xml" : full.c_str())) {
            try {
                // The whole list is read before the first record is stored, so an exception thrown
                // while reading leaves characterData_ empty, not half filled. The panels are then
                // built without characters.
                for (const auto& record : CharacterData::ListFromXml(doc.document_element(), G().GUIDS))
                    characterData_[record->GetId()] = record;
            } catch (const std::exception& e) {
                Log(std::string("MenuState: the character catalogue is refused: ") + e.what());
            }
        } else {
            Log("MenuState: no character catalogue");
        }
    }
    {
        CharacterSelectionParams p;
        describe(p, "character-selection-interface.xml", 8);
        // Filled by the catalogue block above; moving this block before it would give the panel an
        // empty map.
        p.characterData = characterData_;
        characterScrollView_ = CharacterSelectionInterface::Create(p);
    }
    {
        MenuScreenParams p;
        describe(p, "options-interface.xml", 8);
        optionsView_ = OptionInterface::Create(p);
    }
    {
        MenuScreenParams p;
        describe(p, "kitchen-interface.xml", 10);
        kitchenInterface_ = KitchenInterface::Create(p);
    }
    {
        CharacterSelectionParams p;
        describe(p, "hat-interface.xml", 11);
        p.characterData = characterData_;
        hatInterface_ = HatInterface::Create(p);
    }
    {
        MenuScreenParams p;
        describe(p, "menu-foreground-interface.xml", 12);
        foreGround_ = ForegroundInterface::Create(p);
    }
    {
        MenuScreenParams p;
        describe(p, "invite-interface.xml", 13);
        inviteInterface_ = InviteInterface::Create(p);
    }
    // Receives the address of the hub's own task table, not a table of its own, so tasks it starts
    // there are resumed by Update as well.
    loadingScreen_ = LoadingScreen::ForGame(root_, 14, &updateCoroutines_);
}

void MenuState::HideUpdateInterface() {
    updateCoroutines_.Start("hideUpdateInterface", HideUpdateInterfaceTask(this));
}

Task MenuState::HideUpdateInterfaceTask(MenuState* self) {
    // The local pointer keeps the dialog alive across the frames this task waits.
    auto dialog = self->updateInterface_;
    if (dialog) {
        // The tween runs under a second name, so this task can wait for it while its own name
        // stays in the table.
        Transition::EaseInOutQuad(self->updateCoroutines_, "hideUpdateInterface2", dialog, "y", -1.0, 300);
        while (self->updateCoroutines_.Has("hideUpdateInterface2")) co_await Yield();
        // Set after the tween has left the table; earlier, the tween would write its own y over
        // this value in the next frame.
        dialog->SetY(2);
        dialog->SetVisible(false);
    }
    self->updateCoroutines_.Remove("hideUpdateInterface");
}

// ---------------------------------------------------------------------------------------------
// Counters and ribbons

void MenuState::UpdateLabels() {
    // Counters are rounded down: 12.9 jam shows as 12. A label missing from the foreground is
    // skipped.
    auto set = [this](const char* id, const char* key) {
        if (auto label = LabelOf(foreGround_, id))
            label->SetString(std::to_string(static_cast<long long>(std::floor(PlayerNumber(key)))));
    };
    set("ing", "ingredients");
    set("jam", "jam");
    set("eme", "emerald");
    characterScrollView_->UpdateLabels();
    worldMap_->UpdateJamLabels();
    kitchenInterface_->UpdateLabels();
    // Ribbons depend on the jam balance, so they are worked out again whenever the counters are.
    AddJamRibbons();

    // The tent reward: the sixth tent part brings its character once the achievements are there.
    const std::string tobrick = GuidKeyOf("pc_tobrick");
    // Each step of this chain may be null; a save without these tables ends the method below,
    // because parts stays null.
    TablePtr guids = G().data ? G().data->GetTable("guids") : nullptr;
    TablePtr pc = guids ? guids->GetTable("pc") : nullptr;
    TablePtr parts = guids ? guids->GetTable("tentParts") : nullptr;
    const bool owned = pc && !tobrick.empty() && pc->Get(tobrick).Truthy();
    // The pop-up needs exactly six tent parts and a character not owned yet: five parts, or a
    // character already in the "pc" table, end here.
    if (owned || !parts || parts->Count() != 6) return;
    if (!services_.achievementsReady || !services_.achievementsReady()) return;
    // No reward function, no value and an empty text are treated alike: the reason is logged and
    // no pop-up is built.
    std::optional<std::string> reward;
    if (services_.achievementReward) reward = services_.achievementReward("achievement_collect_tent");
    if (!reward || reward->empty()) {
        Log("MenuState: the achievement achievement_collect_tent names no reward; no tent pop-up");
        return;
    }
    // UpdateLabels runs often, so this request is repeated while the conditions hold.
    // EnableCharacter and CreateCharacterPostMark drop it when the pop-up is already there or the
    // character is enabled.
    EnableCharacter(*reward, "EnableTobrick");
}

// Puts a turning ribbon over a pulsing halo on a node. fx and fy are fractions of the node's
// content size: 0.75 and 0.25 on a 200 by 100 picture give the pixel 150, 25. A node that already
// has a "ribbon" child is left as it is, so repeated calls add nothing.
void MenuState::MarkRibbon(const NodePtr& node, double fx, double fy, const std::string& name) {
    if (!node || node->GetChildByName("ribbon")) return;
    const Vec2 size = node->GetContentSize();
    SpriteParams hp;
    hp.id = "ribbon-halo";
    hp.file = "tutorial-items.png";
    // Fractions of the picture, not pixels: the halo starts at 2/7 of the width and the ribbon at
    // 4/7, each 2/7 wide.
    hp.rect = Rect{0.285714286, 0, 0.285714286, 1};
    hp.anchor = Vec2{0.5, 0.5};
    hp.scale = 0.8;
    auto halo = Sprite::Create(hp);
    halo->SetPixelPosition(fx * size.x, fy * size.y);
    node->AddChild(halo, 10);
    SpriteParams rp;
    rp.id = "ribbon";
    rp.file = "tutorial-items.png";
    rp.rect = Rect{0.571428572, 0, 0.285714286, 1};
    rp.anchor = Vec2{0.5, 0.6};
    rp.scale = 0.6;
    auto ribbon = Sprite::Create(rp);
    ribbon->SetPixelPosition(fx * size.x, fy * size.y);
    ribbon->SetRotation(-20);
    node->AddChild(ribbon, 11);
    // The name distinguishes the tasks of different nodes. UnmarkRibbon builds its task names by
    // the same rule, so both must be called with the same name for a node.
    const std::string tasks = name.empty() ? node->GetId() : name;
    RotateObject(updateCoroutines_, ribbon, tasks + "-rotate-jam-ribbon", -35, -35, -20, 200);
    ScaleObject(updateCoroutines_, halo, tasks + "-scale-jam-ribbon-halo", 0.8, 1, 2000);
}

// Undoes MarkRibbon: the two animations are removed from the table first, then the nodes they
// move. A null node or one without a ribbon is accepted, so the caller need not know the present
// state.
void MenuState::UnmarkRibbon(const NodePtr& node, const std::string& name) {
    if (!node) return;
    auto ribbon = node->GetChildByName("ribbon");
    if (!ribbon) return;
    const std::string tasks = name.empty() ? node->GetId() : name;
    updateCoroutines_.Remove(tasks + "-rotate-jam-ribbon");
    updateCoroutines_.Remove(tasks + "-scale-jam-ribbon-halo");
    ribbon->RemoveFromParent();
    if (auto halo = node->GetChildByName("ribbon-halo")) halo->RemoveFromParent();
}

// Marks each character sold for jam that the player can pay for and does not own, and the button
// that opens the panel if there is at least one. With 120 jam and unowned characters at 100 and
// 150, the first gets a ribbon, the second loses its own, and the button is marked. A balance
// equal to the price is enough.
void MenuState::AddJamRibbons() {
    const double jam = PlayerNumber("jam");
    TablePtr guids = G().data ? G().data->GetTable("guids") : nullptr;
    TablePtr pc = guids ? guids->GetTable("pc") : nullptr;
    bool any = false;
    for (const auto& [id, record] : characterData_) {
        // A record without an unlock method counts as "" and is skipped like the other non-jam
        // characters.
        if (record->GetUnlockMethod().value_or("") != "jam") continue;
        // Stays null when the panel has no stamp for this character; MarkRibbon and UnmarkRibbon
        // both accept that.
        NodePtr image;
        if (auto stamp = characterScrollView_->GetCharacterButton(id)) image = stamp->GetSprite();
        double price = 0;
        const bool numeric = record->GetPrice() && ParseNumber(*record->GetPrice(), price);
        if (!numeric) {
            // A jam character without a price cannot be bought: no ribbon, and say why.
            Log("MenuState: the jam character " + id + " has no numeric price (" +
                record->GetPrice().value_or("") + "); no ribbon");
            UnmarkRibbon(image, id);
            continue;
        }
        const bool owned = pc && pc->Get("guid_" + record->GetGuid()).Truthy();
        if (jam >= price && !owned) {
            MarkRibbon(image, 0.75, 0.25, id);
            any = true;
        } else {
            UnmarkRibbon(image, id);
        }
    }
    // No name is passed for this picture, so the tasks of its ribbon are named after the sprite's
    // own id.
    auto image = foreGround_->GetButtonByName("charSelOpen")->GetSprite();
    if (any)
        MarkRibbon(image, 0.925, 0.85);
    else
        UnmarkRibbon(image);
}

// ---------------------------------------------------------------------------------------------
// Hooks

void MenuState::ApplyScreenVisibility() {
    // Called by Update each frame, so it overrides what other methods set on the map and the area
    // list. An open panel hides both and the track selection; without a panel, a visible track
    // selection hides both; otherwise both are shown.
    bool panelOpen = false;
    // A panel counts as open at a height of 3 pixels or less: at 4 the map behind it is still
    // shown, at 3 it is hidden.
    for (const std::shared_ptr<Interface>& panel : {std::static_pointer_cast<Interface>(characterScrollView_),
                                                    std::static_pointer_cast<Interface>(optionsView_),
                                                    std::static_pointer_cast<Interface>(kitchenInterface_),
                                                    std::static_pointer_cast<Interface>(hatInterface_)})
        if (panel && panel->GetPixelY() <= 3) panelOpen = true;
    if (panelOpen) {
        worldMap_->SetVisible(false);
        areaScrollView_->SetVisible(false);
        // This method never shows the track selection again, so when the panel closes the player
        // comes back to the map.
        trackSelection_->SetVisible(false);
    } else if (trackSelection_->IsVisible()) {
        worldMap_->SetVisible(false);
        areaScrollView_->SetVisible(false);
    } else {
        worldMap_->SetVisible(true);
        areaScrollView_->SetVisible(true);
    }
}

void MenuState::Update() {
    // Without a service function no invitation counts as waiting.
    const bool waiting = services_.newInvitationsWaiting && services_.newInvitationsWaiting();
    auto inbox = commercialInterface_->GetButtonByName("inviteInbox");
    if (newInviteSprite_) {
        // Needs the inbox button too, which ContentTask shows after the player is signed in. The
        // sprite's own visibility serves as memory, so the sound starts once when the hint appears
        // and not in each frame.
        if (waiting && !newInviteSprite_->IsVisible() && inbox->IsVisible()) {
            newInviteSprite_->SetVisible(true);
            if (!updateCoroutines_.Has("rotate-invite")) {
                PlaySound(kInviteSound);
                RotateObject(updateCoroutines_, newInviteSprite_, "rotate-invite", -6, -6, 6, 23);
            }
        } else if (newInviteSprite_->IsVisible() && (!waiting || !inbox->IsVisible())) {
            // Hidden as soon as either condition ends. The rotation is taken out with it, so the
            // next invitation plays the sound again.
            newInviteSprite_->SetVisible(false);
            updateCoroutines_.Remove("rotate-invite");
        }
    }
    ApplyScreenVisibility();
    // The hub's tasks, tweens and guides move on here, one step per frame; without this call they
    // would stay at their last co_await.
    updateCoroutines_.ResumeAll();
}

// Settles which track is selected before the guides and the map's labels are brought up to date.
// PlayTutorialFirstGame reads the selected area from the save, so it has to come after the
// selection below.
void MenuState::Start() {
    Log("Starting MenuState");
    platform::GetAnalytics().ScreenName("MenuState");
    AddJamRibbons();
    UpdateLabels();
    // The limits differ: the kitchen guide needs more than 100 ingredients, so exactly 100 is not
    // enough, while one jam is enough for the character guide.
    if (PlayerNumber("ingredients") > 100 && Flag("kitchen")) PlayTutorialKitchen();
    if (PlayerNumber("jam") >= 1 && Flag("characterBought")) PlayTutorialCharacterBought();
    // Without a selection the map opens on the last open track of the world.
    TablePtr selected = G().global ? G().global->GetTable("selectedTrack") : nullptr;
    const std::string savedArea = G().data ? G().data->GetText("selectedArea") : "";
    if ((!selected || selected->GetText("uid").empty()) && areaScrollView_->GetAreaButton(savedArea)) {
        // The area the player was last in, on its last open track.
        areaScrollView_->PressArea(savedArea);
        // Read again because PressArea can change the selection; the fallback below is for the
        // case that there still is none.
        selected = G().global->GetTable("selectedTrack");
    }
    if (!selected || selected->GetText("uid").empty()) {
        const CatalogueContext c = LoadingScreen::GameServices().catalogue;
        TablePtr last = c.worlds ? TrackCatalogue::GetLastUnlockedTrack(c) : nullptr;
        // Indexes from 1 upwards are real tracks and 0 means none found. Without a last unlocked
        // track the world's first one is tried, and if that gives nothing either, no track is
        // selected.
        int index = last ? static_cast<int>(last->GetNumber("index")) : 0;
        if (index <= 0 && c.world) index = TrackCatalogue::GetFirstTrackIndex(c);
        TablePtr track = index > 0 ? TrackCatalogue::GetTrackByIndex(c, index) : nullptr;
        if (track)
            if (auto area = TrackCatalogue::GetAreaByIndex(c, index))
                SelectTrack(track->GetText("uid"), area->uid);
    }
    worldMap_->SpawnCharacters(updateCoroutines_);
    worldMap_->UpdateLabels();
    if (Flag("firstGame")) PlayTutorialFirstGame();
    CheckChangeMapTutorial();
    // Uses 40 when the global table holds no "fps" number.
    if (G().global) EngineAccess::SetVariableDeltaTime(G().global->GetNumber("fps", 40));
    if (services_.setNotRace) services_.setNotRace();
    // Brings the sign-in labels and online buttons up to date. Resume starts it again, since the
    // player's sign-in may have changed in between.
    CreateGpgsUpdateCoroutine();
    kitchenInterface_->SetCurrentTime();
    optionsView_->ShowMuteState();
    worldMap_->UpdateLabels();
}

void MenuState::Stop() {
    Log("Stopping MenuState");
}

// The task table is left untouched, so unfinished tasks keep their place in it.
void MenuState::Pause() {
    Log("Pausing MenuState");
}

// Takes the hub up again after another state, such as a race, was on top of it. It repeats the
// refresh of Start without the search for a first selection, because a selection normally exists
// by now, and adds the music and the look for a rematch.
void MenuState::Resume() {
    Log("Resuming MenuState");
    platform::GetAnalytics().ScreenName("MenuState");
    if (loadingScreen_) loadingScreen_->Hide();
    // Cleared before SpawnCharacters below puts the characters on the map again.
    worldMap_->ClearAnimations();
    AddJamRibbons();
    UpdateLabels();
    if (PlayerNumber("jam") >= 1 && Flag("characterBought")) PlayTutorialCharacterBought();
    if (PlayerNumber("ingredients") > 100 && Flag("kitchen")) PlayTutorialKitchen();
    CheckChangeMapTutorial();
    worldMap_->SpawnCharacters(updateCoroutines_);
    // The race may have moved the selection on (its "next" button): the selection screen follows.
    const std::string key = TrackSelectionInterface::SelectedTrackKey();
    if (!key.empty()) {
        // The key is split at its first underscore: "Beach_Track4" gives the area "Beach" and the
        // track "Track4". An area key must therefore contain no underscore itself.
        const auto cut = key.find('_');
        SelectTrack(key.substr(cut + 1), key.substr(0, cut));
    }
    // The selection screen has taken over the new track but is closed, so the player returns to
    // the map.
    trackSelection_->Hide();
    worldMap_->SetVisible(true);
    if (Audio* audio = G().audio.get()) audio->PlayMusic(kMusic, true);
    optionsView_->ShowMuteState();
    kitchenInterface_->SetCurrentTime();
    worldMap_->UpdateLabels();
    CreateGpgsUpdateCoroutine();
    updateCoroutines_.Start("afterRace", AfterRaceTask(this));
}

Task MenuState::AfterRaceTask(MenuState* self) {
    // A rematch is asked for after the race has left the stack: look one frame later.
    co_await Yield();
    // The rematch goes through MenuRace like a race started without a player list, with the type
    // "single".
    if (MenuRace::TakeRematch())
        MenuRace::Start(self->loadingScreen_.get(), self->updateCoroutines_, "single");
    self->updateCoroutines_.Remove("afterRace");
}

void MenuState::ApplicationEnteredForeground() {
    Log("MenuState:ApplicationEnteredForeground()");
    // No frames ran while the application was in the background, so the kitchen is given the
    // present time again.
    kitchenInterface_->SetCurrentTime();
}

void MenuState::ApplicationEnteredBackground() {
    Log("MenuState:ApplicationEnteredBackground()");
}

// ---------------------------------------------------------------------------------------------
// Reward pop-ups and guides

bool MenuState::PopUpBusy(const std::string& key) const {
    // EntranceTask starts "-animate" before it removes the bare key, and the exit swaps the two
    // within one call. So there is no frame in which a pop-up on screen looks free and a second
    // one could be built.
    return updateCoroutines_.Has(key) || updateCoroutines_.Has(key + "-animate");
}

// Null when no pop-up has this key. One that is leaving is still found until ExitTask has taken it
// out of the map.
std::shared_ptr<Button> MenuState::GetPopUpButton(const std::string& key) const {
    auto it = popUps_.find(key);
    return it == popUps_.end() ? nullptr : it->second->button;
}

// Decides whether a pop-up is still needed, and tells CharacterPostMarksTask when it may go on. A
// character that is owned but whose stamp is neither activated nor losing its lock gives false.
bool MenuState::IsCharacterEnabled(const std::string& characterId) const {
    // Enabled is what the panel shows: a prize written to the save before its pop-up (the hat's)
    // still needs the pop-up, while one whose lock is already on its way out does not.
    if (auto stamp = characterScrollView_->GetCharacterButton(characterId))
        return characterScrollView_->IsOwned(characterId) &&
               (stamp->IsActivated() || updateCoroutines_.Has(CharacterSelectionInterface::kRemoveLockTask));
    Log("MenuState: the character panel has no character " + characterId);
    // A character the panel cannot show is never announced.
    return true;
}

// Builds the button with its optional picture but does not attach it to the scene: the caller adds
// labels and the touch handler, then calls ShowPopUp. It returns null when the library or the
// button is missing, before anything is registered.
std::shared_ptr<MenuState::PopUp> MenuState::MakePopUp(const std::string& library, const std::string& id,
                                                       const std::string& key, double x, double y) {
    ButtonLibrary lib;
    if (!lib.Load(library) || !lib.ButtonElement(id)) {
        Log("MenuState: no pop-up " + id + " in " + library);
        return nullptr;
    }
    ButtonParams bp;
    bp.anchor = Vec2{0.5, 0.5};
    bp.localZ = 14;
    // Starts at scale 0, so nothing is seen until the entrance tween lets it grow.
    bp.scale = 0;
    bp.x = x;
    bp.y = y;
    bp.id = id;
    auto popUp = std::make_shared<PopUp>();
    popUp->key = key;
    popUp->button = lib.MakeButton(id, bp);
    if (lib.SpriteElement(id)) {
        SpriteParams sp;
        sp.id = "buttonImage";
        sp.anchor = Vec2{0.5, 0.5};
        auto picture = lib.MakeSprite(id, sp);
        const Vec2 size = popUp->button->GetContentSize();
        // Half the button's size, which with the centred anchor puts the picture in the middle.
        picture->SetPixelPosition(size.x / 2, size.y / 2);
        popUp->button->AddChild(picture, 20);
    }
    return popUp;
}

// The entry in popUps_ owns the pop-up while it is on screen; the touch handlers hold just weak
// pointers. Labels become children of the button, so they move, turn and scale with it.
void MenuState::ShowPopUp(const std::shared_ptr<PopUp>& popUp) {
    popUps_[popUp->key] = popUp;
    AnimationCharacterEnabled(popUp);
    root_->AddChild(popUp->button, 100);
    for (const auto& label : popUp->labels) popUp->button->AddChild(label, 101);
}

// Does nothing for a pop-up that is already waiting. The foreground's "background" button is shown
// as long as a pop-up is up, and AnimationRemoveCharacterEnabled hides it again.
void MenuState::AnimationCharacterEnabled(const std::shared_ptr<PopUp>& popUp) {
    if (updateCoroutines_.Has(popUp->key + "-animate")) return;
    foreGround_->GetButtonByName("background")->SetVisible(true);
    updateCoroutines_.Start(popUp->key, EntranceTask(this, popUp));
}

// Takes the pop-up by value, so the coroutine's own copy of the pointer keeps it alive across
// frames. Labels and touches come last, when the button has its full size.
Task MenuState::EntranceTask(MenuState* self, std::shared_ptr<PopUp> popUp) {
    TaskTable& tasks = self->updateCoroutines_;
    const std::string key = popUp->key;
    const double top = Units::GetTop();
    popUp->touchable = false;
    PlaySound(kAchievementSound);
    // First leg of the path: with a top of 1.4 the button goes to y 1.2, and the second leg brings
    // it to the middle at 0.7.
    Transition::EaseInCubic(tasks, key + "-move-y", popUp->button, "y", top * 6 / 7, 300);
    // The longest tween, which therefore times the whole entrance. The second leg starts after 300
    // and its longest part takes 1300, so it is over at about 1600, before this one ends at 1800.
    Transition::EaseInCubic(tasks, key + "-scale", popUp->button, "scale", 1.0, 1800);
    while (tasks.Has(key + "-move-y")) co_await Yield();
    Transition::EaseInCubic(tasks, key + "-move-x", popUp->button, "x", 0.5, 700);
    // The name "-move-y" is used a second time here, which is why the first leg has to be over
    // before.
    Transition::EaseInCubic(tasks, key + "-move-y", popUp->button, "y", top / 2, 900);
    Transition::EaseInCubic(tasks, key + "-rotate", popUp->button, "rotation", 720.0, 1300);
    while (tasks.Has(key + "-scale")) co_await Yield();
    // Started before the bare key is removed below, so PopUpBusy stays true without a gap.
    tasks.Start(key + "-animate", BreatheTask(popUp->button));
    for (const auto& label : popUp->labels) label->SetVisible(true);
    popUp->touchable = true;
    tasks.Remove(key);
}

// Lets a waiting pop-up swell and shrink between the scales 0.9 and 1. It has no end of its own:
// it runs until its name is removed or the button is gone.
Task MenuState::BreatheTask(std::weak_ptr<Button> weak) {
    bool growing = true;
    for (;;) {
        auto button = weak.lock();
        if (!button) co_return;
        double s = button->GetScale();
        // A change of 0.0001 per millisecond: with frames of 25 ms a step is 0.0025, so the way
        // from 0.9 to 1 takes 40 frames or one second.
        const double step = Delta() / 10000;
        if (growing) {
            s += step;
            // The direction turns after the limit has been passed, so the scale can go over it by
            // up to one step.
            if (s > 1) growing = false;
        } else {
            s -= step;
            if (s < 0.9) growing = true;
        }
        button->SetScale(s);
        // Let go before the wait, otherwise this task would itself keep the button alive from
        // frame to frame.
        button.reset();
        co_await Yield();
    }
}

// The waiting animation is removed first because it writes the scale in each frame and would work
// against the tween that shrinks the button. endX and endY are where the button flies to.
void MenuState::AnimationRemoveCharacterEnabled(const std::shared_ptr<PopUp>& popUp, double endX,
                                                double endY) {
    foreGround_->GetButtonByName("background")->SetVisible(false);
    updateCoroutines_.Remove(popUp->key + "-animate");
    updateCoroutines_.Start(popUp->key, ExitTask(this, popUp, endX, endY));
}

// Sends the pop-up to its end point while it turns back and shrinks, then takes it off the scene.
// Its own copy of the pointer keeps the pop-up alive after it has left popUps_.
Task MenuState::ExitTask(MenuState* self, std::shared_ptr<PopUp> popUp, double endX, double endY) {
    TaskTable& tasks = self->updateCoroutines_;
    const std::string key = popUp->key;
    popUp->touchable = false;
    Transition::EaseInCubic(tasks, key + "-move-x", popUp->button, "x", endX, 500);
    Transition::EaseInCubic(tasks, key + "-move-y", popUp->button, "y", endY, 600);
    Transition::EaseInCubic(tasks, key + "-rotate", popUp->button, "rotation", 0.0, 700);
    // At 800 the longest of the four tweens, so waiting for it covers the others.
    Transition::EaseInCubic(tasks, key + "-scale", popUp->button, "scale", 0.0, 800);
    co_await Yield();
    while (tasks.Has(key + "-scale")) co_await Yield();
    popUp->button->SetVisible(false);
    for (const auto& label : popUp->labels) label->SetVisible(false);
    // Clears any remainder of the other tweens, so none of them goes on moving a button that has
    // been taken off.
    tasks.Remove(key + "-rotate");
    tasks.Remove(key + "-move-x");
    tasks.Remove(key + "-move-y");
    popUp->button->RemoveFromParent();
    auto it = self->popUps_.find(key);
    // Compares the pointer as well as the key, so an entry that has meanwhile been replaced by
    // another pop-up is not erased.
    if (it != self->popUps_.end() && it->second == popUp) self->popUps_.erase(it);
    // Removed last: until then PopUpBusy refuses a new pop-up with this key.
    tasks.Remove(key);
}

// Without a start position the pop-up comes from x 1.5 at the top edge of the screen. The
// character is unlocked when the player touches it, not when it appears.
void MenuState::CreateCharacterPostMark(const std::string& characterId, const std::string& key,
                                        std::optional<double> x, std::optional<double> y) {
    // A pop-up of this key entering, waiting or leaving: nothing is built at all.
    if (PopUpBusy(key)) return;
    auto popUp = MakePopUp(ButtonLibrary::kCharacterButtons, characterId, key, x.value_or(1.5),
                           y.value_or(Units::GetTop()));
    if (!popUp) return;
    const Vec2 size = popUp->button->GetContentSize();
    LabelParams lp;
    auto it = characterData_.find(characterId);
    lp.string = "";
    auto label = Label::Create(lp);
    // A character missing from the catalogue is named by its id, untranslated.
    label->SetString((it != characterData_.end() ? Text(it->second->GetName()) : characterId) + " " +
                     Text("71fe55"));
    label->SetAnchor({0.5, 0});
    // Places the label under the button: with a height of 160 it sits at y -20.
    label->SetPixelPosition(size.x / 2, -size.y / 8);
    label->SetVisible(false);
    popUp->labels.push_back(label);
    // The pop-up owns the button and the button owns this handler, so a shared pointer in the
    // handler would form a cycle and the pop-up would never be freed.
    std::weak_ptr<PopUp> weak = popUp;
    popUp->button->SetTouchHandler([this, weak, characterId](Button&, TouchPhase phase, const TouchEvent&) {
        auto p = weak.lock();
        // One touch unlocks once: the pop-up stops counting touches before it acts.
        if (!p || phase != TouchPhase::Began || !p->touchable || p->used) return;
        p->used = true;
        p->touchable = false;
        auto menuButton = foreGround_->GetButtonByName("charSelOpen");
        // The button flies to the menu button that leads to the character panel. That panel is
        // toggled right away, so the unlocking is seen there.
        AnimationRemoveCharacterEnabled(p, menuButton->GetScreenX(), menuButton->GetScreenY());
        foreGround_->ToggleBetweenMenus(menuButton);
        characterScrollView_->UnlockCharacter(characterId, characterId);
        // ExitTask hides the labels just at its end; here they go at the touch, before the button
        // starts to turn.
        for (const auto& l : p->labels) l->SetVisible(false);
    });
    ShowPopUp(popUp);
}

// Can be called again and again: a pop-up that waits or a character that is enabled ends it here,
// and one that enters or leaves is caught in CreateCharacterPostMark.
void MenuState::EnableCharacter(const std::string& characterId, const std::string& key,
                                std::optional<double> x, std::optional<double> y) {
    if (updateCoroutines_.Has(key + "-animate") || IsCharacterEnabled(characterId)) return;
    CreateCharacterPostMark(characterId, key, x, y);
}

// One queue at a time: a call while the queue still runs is dropped together with its list.
void MenuState::EnableCharacters(const std::vector<std::pair<std::string, std::string>>& list) {
    if (updateCoroutines_.Has("CreateCharacterPostMarks")) return;
    updateCoroutines_.Start("CreateCharacterPostMarks", CharacterPostMarksTask(this, list));
}

// Shows the pop-ups one after another; the next is built when the character before it has become
// enabled. Characters that are already enabled, or that the panel does not know, are passed over.
// The list is taken by value because the loop refers to its entries across waits.
Task MenuState::CharacterPostMarksTask(MenuState* self,
                                       std::vector<std::pair<std::string, std::string>> list) {
    for (const auto& [id, key] : list) {
        if (self->IsCharacterEnabled(id)) continue;
        self->CreateCharacterPostMark(id, key);
        while (!self->IsCharacterEnabled(id)) co_await Yield();
    }
    self->updateCoroutines_.Remove("CreateCharacterPostMarks");
}

// This is an announcement: neither the method nor its touch handler changes the player's amounts.
// The kind is part of the key, so jam and emerald can be shown side by side but two jam pop-ups
// cannot.
void MenuState::EnableItem(const std::string& kind, const std::string& amount, std::optional<double> x,
                           std::optional<double> y, EndPoint end) {
    const std::string key = kind + "-enable-item";
    if (PopUpBusy(key)) return;
    const double top = Units::GetTop();
    auto kitchen = foreGround_->GetButtonByName("kitchen");
    // Without an end point the pop-up leaves toward the kitchen button: its screen x plus half its
    // width, at the top edge.
    const double endX =
        end.x.value_or(kitchen->GetScreenX() + Units::ToNormalized(kitchen->GetContentSize().x) / 2);
    const double endY = end.y.value_or(top);
    auto popUp = MakePopUp(ButtonLibrary::kItemButtons, kind, key, x.value_or(1.5), y.value_or(top));
    if (!popUp) return;
    // Translation keys by kind. A kind that is not listed is itself used as the key for the text.
    static const std::map<std::string, std::string> names = {
        {"ingredients", "0ysz4f"}, {"emerald", "vkzq77"}, {"ruby", "5ff667"}, {"jam", "5rhslv"}};
    const auto name = names.find(kind);
    const Vec2 size = popUp->button->GetContentSize();
    auto label = Label::Create(LabelParams{});
    label->SetString(Text(name == names.end() ? kind : name->second) + " + " + amount);
    label->SetAnchor({0.5, 0});
    label->SetPixelPosition(size.x / 2, size.y / 7);
    label->EnableOutline({40, 25, 10, 255}, 3);
    label->SetRotation(-8);
    label->SetVisible(false);
    popUp->labels.push_back(label);
    std::weak_ptr<PopUp> weak = popUp;
    popUp->button->SetTouchHandler([this, weak, endX, endY](Button&, TouchPhase phase, const TouchEvent&) {
        auto p = weak.lock();
        if (!p || phase != TouchPhase::Began || !p->touchable || p->used) return;
        p->used = true;
        p->touchable = false;
        AnimationRemoveCharacterEnabled(p, endX, endY);
        for (const auto& l : p->labels) l->SetVisible(false);
    });
    ShowPopUp(popUp);
}

// Announces a track, and a touch moves the world map to it. The key holds the track's uid without
// the area, so one pop-up per uid can be open at a time. Without a label key the uid is used for
// the lookup.
void MenuState::EnableTrack(const std::string& trackUid, const std::string& mapNameKey,
                            std::optional<std::string> labelKey, const std::string& buttonId,
                            std::optional<double> x, std::optional<double> y,
                            std::optional<std::string> areaUid) {
    const std::string key = trackUid + "-enable-track";
    if (PopUpBusy(key)) return;
    const double top = Units::GetTop();
    auto popUp = MakePopUp(ButtonLibrary::kItemButtons, buttonId, key, x.value_or(1.5), y.value_or(top));
    if (!popUp) return;
    const Vec2 size = popUp->button->GetContentSize();
    LabelParams lp;
    lp.size = 35;
    auto trackLabel = Label::Create(lp);
    trackLabel->SetString(Text(labelKey.value_or(trackUid)));
    trackLabel->SetAnchor({0.5, 0});
    trackLabel->SetPixelPosition(size.x * 5.8 / 8, size.y * 1.5 / 7);
    trackLabel->EnableOutline({40, 25, 10, 255}, 3);
    trackLabel->SetRotation(-25);
    trackLabel->SetVisible(false);
    auto worldLabel = Label::Create(lp);
    worldLabel->SetString(Text("mwcwrk") + ": " + Text(mapNameKey));
    worldLabel->SetAnchor({0, 0});
    worldLabel->SetPixelPosition(size.x / 20, size.y * 6 / 7);
    worldLabel->EnableOutline({40, 25, 10, 255}, 3);
    worldLabel->SetVisible(false);
    // The track label has to come first: the touch handler hides the front label at once, while
    // the world label stays until ExitTask hides both.
    popUp->labels = {trackLabel, worldLabel};
    std::weak_ptr<PopUp> weak = popUp;
    popUp->button->SetTouchHandler(
        [this, weak, trackUid, areaUid](Button&, TouchPhase phase, const TouchEvent&) {
            auto p = weak.lock();
            if (!p || phase != TouchPhase::Began || !p->touchable || p->used) return;
            p->used = true;
            p->touchable = false;
            AnimationRemoveCharacterEnabled(p, 0.5, Units::GetTop() / 2);
            // The track by its area and uid: the same uid names a track in many areas.
            const CatalogueContext c = LoadingScreen::GameServices().catalogue;
            TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
            TablePtr found;
            // Counts the areas that hold this uid. If "Track1" is in three areas and no area was
            // given, the count is 3, the result is dropped and the map stays where it is. With an
            // area given, the other areas are skipped, so one match at most remains.
            int matches = 0;
            if (areas)
                for (const auto& [areaKey, value] : areas->Entries()) {
                    if (areaUid && areaKey.AsText() != *areaUid) continue;
                    TablePtr area = value.AsTable();
                    TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
                    TablePtr track = tracks ? tracks->GetTable(trackUid) : nullptr;
                    if (!track) continue;
                    found = track;
                    ++matches;
                }
            if (matches > 1) {
                Log("MenuState: the track " + trackUid + " is in " + std::to_string(matches) +
                    " areas; the pop-up names no area, so the map stays");
                found = nullptr;
            }
            if (found) Log("Found track: " + trackUid);
            worldMap_->UpdateLabels();
            if (found) {
                foreGround_->ToggleBetweenMenus(foreGround_->GetButtonByName("hat"));
                TablePtr mapPlace = found->GetTable("map");
                // The target position is optional in the track's data; without it the menus are
                // still toggled but the map does not move.
                TablePtr transition = mapPlace ? mapPlace->GetTable("transition") : nullptr;
                if (transition)
                    worldMap_->MoveToMapPosition(transition->GetNumber("x"), transition->GetNumber("y"), 2);
            }
            if (!p->labels.empty()) p->labels.front()->SetVisible(false);
        });
    ShowPopUp(popUp);
}

void MenuState::GuideToMagrel() {
    foreGround_->ToggleBetweenMenus(foreGround_->GetButtonByName("charSelOpen"));
    characterScrollView_->MoveToSelected("magrel");
}

void MenuState::GuideToHatInterface() {
    foreGround_->ToggleBetweenMenus(foreGround_->GetButtonByName("hat"));
}

void MenuState::CanWeCook() {
    kitchenInterface_->SetIngredients();
}

// ---------------------------------------------------------------------------------------------
// Records and race start

void MenuState::SelectTrack(const std::string& trackUid, const std::string& areaKey) {
    // Makes one track the current one and shows its name, picture, records and play buttons.
    // Without save data nothing happens at all.
    if (!G().data) return;
    // Stored before the track is looked up, so the area is kept even when the track turns out not
    // to exist. It changes the save in memory; nothing is written out here.
    G().data->Set("selectedArea", areaKey);
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr track = TrackCatalogue::SelectTrack(c, trackUid, areaKey);
    // An unknown track leaves the selection screen with what it showed before.
    if (!track || track->GetText("uid").empty()) {
        Log("MenuState: no track " + areaKey + "/" + trackUid + " to select");
        return;
    }
    TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
    TablePtr area = areas ? areas->GetTable(areaKey) : nullptr;
    trackSelection_->GetLabelByName("area-label")->SetString(area ? Text(area->GetText("name")) : "");
    trackSelection_->GetLabelByName("info")->SetVisible(false);
    trackSelection_->GetLabelByName("track-label")->SetString(Text(track->GetText("name")));
    TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
    // The catalogue's own record of the track, which may be null; the lock test below receives it
    // as it is.
    TablePtr record = tracks ? tracks->GetTable(trackUid) : nullptr;
    auto picture = trackSelection_->GetSpriteByName("current-track");
    picture->SetVisible(true);
    // One picture per area, such as "tracks/Beach/tracks.png", from which the track's "rect" picks
    // the part to show.
    picture->SetTexture("tracks/" + areaKey + "/tracks.png");
    if (record && record->Has("rect")) picture->SetRect(ToRect(record->Get("rect")));
    // Joins the two parts into the form "Beach_Track4", the same that Resume takes apart and that
    // GUIDS is searched with.
    SetTrackRecordLabels(areaKey + "_" + trackUid);
    // Two separate reasons lock the buttons: the player has not opened the track yet, or the
    // catalogue does not have it as built.
    if (TrackCatalogue::IsLocked(c, record) || !TrackCatalogue::IsBuilt(c, areaKey, trackUid))
        trackSelection_->LockPlayButtons();
    else
        trackSelection_->UnlockPlayButtons();
    trackSelection_->UpdateLabels();
    trackSelection_->SetRecordsScaling(updateCoroutines_);
}

std::string MenuState::BoardTypeKey(const std::string& trackKey) const {
    // One key for reading and for saving: the identifier's guid key, else the track key itself.
    const std::string guidKey = GuidKeyOf(trackKey);
    if (!guidKey.empty()) return guidKey;
    Log("MenuState: no identifier " + trackKey + "; its board type is kept under its own name");
    return "guid_" + trackKey;
}

// Shows the records of a track on the public or the social board. A type that is passed in is
// stored for this track and saved; without one the stored choice is used, and a stored text other
// than "social" counts as public.
void MenuState::SetTrackRecordLabels(const std::string& key, std::optional<std::string> type) {
    // An unknown type is replaced here and then handled like a chosen "public", so that is also
    // what gets stored.
    if (type && *type != "public" && *type != "social") {
        Log("MenuState: unknown board type " + *type + "; the public board is shown");
        type = "public";
    }
    const std::string typeKey = BoardTypeKey(key);
    // Ensure is used where other methods use GetTable, so a save without a board table has a place
    // for the first choice.
    TablePtr types = G().data ? G().data->Ensure("guids")->Ensure("leaderboardType") : nullptr;
    std::string chosen = "public";
    if (type) {
        chosen = *type;
        if (types) {
            types->Set(typeKey, chosen);
            WriteSave();
        }
    } else if (types && types->Get(typeKey).IsText()) {
        chosen = types->GetText(typeKey) == "social" ? "social" : "public";
    }
    auto toggle = trackSelection_->GetButtonByName("toggle-type");
    // The toggle stands for the public board when it is on. It is touched just when it disagrees
    // with the chosen type, so a board shown again does not select it twice.
    if (chosen == "social" && toggle->IsToggled()) {
        toggle->ManualDeselect();
        toggle->SetToggled(false);
    } else if (chosen == "public" && !toggle->IsToggled()) {
        toggle->ManualSelect();
        toggle->SetToggled(true);
    }
    updateCoroutines_.Start(kRecordsTask, RecordsTask(this, key, chosen));
}

// Empties the board, waits for the sign-in to settle, asks the service for rows and then fills the
// labels. Key and type are taken by value because the task outlives the call that started it.
Task MenuState::RecordsTask(MenuState* self, std::string key, std::string type) {
    auto& ts = self->trackSelection_;
    HubServices& s = self->services_;
    // The rows of the previous track must go at once, since the answer may take a while. The
    // colour is reset too, because one row may have been highlighted.
    for (int i = 1; i <= 5; ++i)
        for (const char* prefix : kRowPrefixes) {
            auto label = ts->GetLabelByName(prefix + std::to_string(i));
            label->SetString(" ");
            label->SetColor(kWhite);
        }
    for (const char* id : {"you", "your-time", "your-score", "record-title"})
        ts->GetLabelByName(id)->SetString(" ");
    ts->GetLabelByName("empty-score-table")->SetVisible(false);
    auto login = ts->GetLabelByName("login");
    login->SetVisible(false);
    login->SetColor(Highlight());
    auto indicator = ts->GetSpriteByName("load-indicator");
    indicator->SetVisible(true);

    double waited = 0;
    // Waits as long as a sign-in is under way, but at least 500 ms: with frames of 25 ms that is
    // 20 frames even when no sign-in runs.
    while ((s.authorizing && s.authorizing()) || waited < 500) {
        co_await Yield();
        waited += Delta();
    }
    auto [localTime, localScore] =
        s.localRecord ? s.localRecord(key) : std::pair<std::string, std::string>{"", ""};
    TablePtr id = G().GUIDS ? G().GUIDS->GetTable(key) : nullptr;
    const std::string guid = id ? id->GetText("guid") : std::string();
    GameSharingService* boards = s.leaderboards;
    // Stays empty without a service, which leads to the message for an empty board further down.
    RecordsTable table;
    if (boards) {
        boards->UpdateLeaderboardByTrackGuid(guid);
        // A table with one row or none is not believed at first. It is asked for once more with
        // the flags false and true, then once more plainly, and the third answer is taken whatever
        // it holds: sizes of 0, 1 and 1 end with 1. More than one row ends the loop at once.
        int retries = 0;
        for (;;) {
            // The indicator turns a third of a degree per millisecond, a full turn in 1080 ms.
            indicator->SetRotation(indicator->GetRotation() + Delta() / 3);
            // No answer about the state counts as "not updating", so the loop goes on to read the
            // table.
            if (boards->IsLeaderboardUpdatingByTrackGuid(guid).value_or(false)) {
                co_await Yield();
                continue;
            }
            table = boards->GetLeaderboardByTrackGuid(guid, 5, type);
            if (table.rows.size() <= 1 && retries == 0) {
                boards->UpdateLeaderboardByTrackGuid(guid, false, true);
                retries = 1;
            } else if (table.rows.size() > 1 || retries >= 2) {
                break;
            } else {
                boards->UpdateLeaderboardByTrackGuid(guid);
                retries = 2;
            }
        }
    }
    indicator->SetVisible(false);
    ts->GetLabelByName("record-title")->SetString(table.label.empty() ? " " : table.label);
    // Chooses between the record kept on the device and the one the service reports, so the
    // player's own line can also appear without a service.
    const OwnRecordLine own = OwnRecordLine::Choose(localTime, localScore, table.currentGpgs.time,
                                                    table.currentGpgs.score, table.currentGpgs.rank);
    // The screen has labels for five rows, so a longer table is cut here.
    const std::size_t rows = std::min<std::size_t>(table.rows.size(), 5);
    for (std::size_t i = 1; i <= rows; ++i) {
        const auto& row = table.rows[i - 1];
        const std::string n = std::to_string(i);
        // Names are the players' own: shown as they are, never looked up as translation keys.
        ts->GetLabelByName("record-holder" + n)->SetString(n + ". " + CutUtf8(row.name, kRowNameBytes));
        ts->GetLabelByName("holder-time" + n)->SetString(row.time);
        ts->GetLabelByName("holder-score" + n)->SetString(row.score);
        // Marks the player's own row: rank 3 colours the three labels of row 3, while a rank
        // beyond the shown rows colours none.
        if (static_cast<int>(i) == table.currentGpgs.rank)
            for (const char* prefix : kRowPrefixes) ts->GetLabelByName(prefix + n)->SetColor(Highlight());
    }
    // Otherwise the own line stays blank from the clearing at the start.
    if (own.shown) {
        for (const char* idText : {"you", "your-time", "your-score"})
            ts->GetLabelByName(idText)->SetColor(Highlight());
        ts->GetLabelByName("you")->SetString(own.Caption(self->yourBestText_));
        ts->GetLabelByName("your-time")->SetString(own.time);
        ts->GetLabelByName("your-score")->SetString(own.score);
    }
    auto empty = ts->GetLabelByName("empty-score-table");
    // Two different messages for an empty board: a player who is signed out gets the login label
    // and a hint, one who is signed in is told that the scores could not be loaded.
    if (rows == 0) {
        const bool signedIn = s.signedIn && s.signedIn();
        if (!signedIn) {
            login->SetVisible(true);
            empty->SetString(self->toSeeTopText_);
        } else {
            empty->SetString(self->notToSeeText_);
        }
        empty->SetVisible(true);
    }
    self->updateCoroutines_.Remove(kRecordsTask);
}

void MenuState::StartPlayState(const std::string& gameType, std::optional<std::vector<PlayerEntry>> players) {
    // The first-game guide ends with the first race that is started, whichever of the two ways
    // below is taken.
    if (Flag("firstGame")) RemoveTutorialFirstGame();
    // Without a player list MenuRace sets up the race; a given list goes straight to the loading
    // screen, with the launcher of MenuRace.
    if (!players) {
        MenuRace::Start(loadingScreen_.get(), updateCoroutines_, gameType);
        return;
    }
    if (!loadingScreen_) {
        Log("MenuState: no loading screen to start the race behind");
        return;
    }
    // An exception while the race is being set up is logged and the menu goes on running.
    try {
        loadingScreen_->SetStartPlayStateCoRoutine(gameType, *players, updateCoroutines_, kStartTask, false,
                                                   MenuRace::Launcher());
    } catch (const std::exception& e) {
        Log(std::string("MenuState: the race could not be started: ") + e.what());
    }
}

// ---------------------------------------------------------------------------------------------
// The game-service content task

void MenuState::CreateGpgsUpdateCoroutine() {
    updateCoroutines_.Start(kContentTask, ContentTask(this));
}

// Works in three stages: it shows everything as signed out, switches to the signed-in view once
// the sign-in has settled, and after the first network time opens the online buttons and stores
// the result.
Task MenuState::ContentTask(MenuState* self) {
    HubServices& s = self->services_;
    auto& strip = self->commercialInterface_;
    auto& options = self->optionsView_;
    auto login = strip->GetButtonByName("loginGpgs");
    auto inbox = strip->GetButtonByName("inviteInbox");
    auto boards = options->GetButtonByName("leaderboards");
    auto achievements = options->GetButtonByName("achievements");
    // Kept here and stored at the end: a player being signed in is not recorded as signed out.
    bool wasLoggedIn = false;
    inbox->SetVisible(false);
    options->GetLabelByName("logoutGpgsLabel")->SetString(self->logInText_);
    options->GetLabelByName("loggedInWith")->SetString(" ");
    strip->GetLabelByName("loginLabel")->SetString(self->logInText_);
    login->Activate();
    login->SetVisible(true);
    boards->Deactivate();
    achievements->Deactivate();

    double waited = 0;
    // The same wait as in RecordsTask: until no sign-in is under way, and at least 500 ms.
    while ((s.authorizing && s.authorizing()) || waited < 500) {
        co_await Yield();
        waited += Delta();
    }
    self->foreGround_->GetButtonByName("background")->SetVisible(false);
    // Read once; the part after the wait for the network uses this same answer.
    const bool signedIn = s.signedIn && s.signedIn();
    if (signedIn) {
        options->GetLabelByName("logoutGpgsLabel")->SetString(self->logOutText_);
        strip->GetLabelByName("loginLabel")->SetString("");
        const std::string name = s.myName ? s.myName() : std::string();
        options->GetLabelByName("loggedInWith")->SetString(name);
        if (s.updatePlayerName) s.updatePlayerName(name);
        login->Deactivate();
        login->SetVisible(false);
        boards->Activate();
        achievements->Activate();
        inbox->Activate();
        inbox->SetVisible(true);
        wasLoggedIn = true;
        if (s.initialize) s.initialize(self->updateCoroutines_);
        if (s.analyticsEvent) s.analyticsEvent("GooglePlay", "Login", "Login", "In");
        // A records board on screen while the player signed in shows the service's rows now.
        TablePtr selected = G().global ? G().global->GetTable("selectedTrack") : nullptr;
        // Passes no board type, so the type stored for this track is kept. The key is joined from
        // area and uid as in SelectTrack.
        if (self->trackSelection_->IsVisible() && selected && !selected->GetText("uid").empty() && G().data)
            self->SetTrackRecordLabels(G().data->GetText("selectedArea") + "_" + selected->GetText("uid"));
    } else if (s.analyticsEvent) {
        s.analyticsEvent("GooglePlay", "Logout", "Logout", "Out");
    }
    while (!s.networkSeconds || s.networkSeconds() == 0) co_await Yield();
    // Reached when networkSeconds has given a value other than 0. Until then the task stays in the
    // loop above: it neither activates the online race buttons nor changes the stored sign-in
    // mark.
    if (signedIn) {
        self->trackSelection_->GetButtonByName("multi")->Activate();
        self->trackSelection_->GetButtonByName("invite")->Activate();
        inbox->Activate();
    }
    if (self->inviteInterface_->IsVisible()) self->inviteInterface_->OpenInviteBox();
    if (G().data) {
        G().data->Set("wasLoggedInToGpgs", wasLoggedIn);
        self->WriteSave();
    }
    // Needs both the loaded achievements and the function that goes through them, which gets the
    // hub's task table to work in.
    if (s.achievementsReady && s.achievementsReady() && s.testForNotUnlockedAchievements)
        s.testForNotUnlockedAchievements(self->updateCoroutines_);
    self->updateCoroutines_.Remove(kContentTask);
}

// ---------------------------------------------------------------------------------------------
// Tutorials

std::shared_ptr<SkeletonAnimation> MenuState::MakeFinger(const std::string& name, double x, double y,
                                                         const NodePtr& parent) {
    // Can be called again for the same parent: a child of this name is returned and not added
    // twice, so the guides can be started anew by both Start and Resume. A null parent gives null.
    if (!parent) return nullptr;
    if (auto existing = parent->GetChildByName(name))
        return std::dynamic_pointer_cast<SkeletonAnimation>(existing);
    SkeletonParams p;
    p.id = name;
    p.json = std::string(kMenuItems) + "finger.json";
    p.atlas = "menu-map-details.atlas";
    p.anchor = Vec2{1, 1};
    p.localZ = 24;
    p.x = x;
    p.y = y;
    auto finger = SkeletonAnimation::Create(p);
    // Scaled with the aspect coefficient, so the size follows the shape of the screen.
    finger->SetScale(Units::GetAspectCoefficient());
    finger->SetRotation(-15);
    finger->SetAnimation(0, "tap", true);
    parent->AddChild(finger, 24);
    return finger;
}

namespace {
// The finger of a button's picture, placed at the picture's own x and y.
NodePtr ImageOf(const std::shared_ptr<Button>& button) {
    // Passes a null button on as a null node, which ShowChild, RemoveChild and MakeFinger accept.
    return button ? std::static_pointer_cast<Node>(button->GetSprite()) : nullptr;
}
// A missing parent or child is ignored, so the guide loops can call this in each frame without
// asking whether the finger was ever made.
void ShowChild(const NodePtr& parent, const std::string& name, bool visible) {
    if (!parent) return;
    if (auto child = parent->GetChildByName(name)) child->SetVisible(visible);
}
void RemoveChild(const NodePtr& parent, const std::string& name) {
    if (!parent) return;
    if (auto child = parent->GetChildByName(name)) child->RemoveFromParent();
}
}  // namespace

// Places up to three fingers: on the first track of the selected area on the map, on "single" and
// on "previous". They share one name but have different parents, so RemoveTutorialFirstGame finds
// them all by it. FirstGameTask then decides which button's finger is seen.
void MenuState::PlayTutorialFirstGame() {
    const std::string areaUid = G().data ? G().data->GetText("selectedArea") : "";
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
    TablePtr area = areas ? areas->GetTable(areaUid) : nullptr;
    TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
    TablePtr first = tracks ? tracks->GetTable("Track1") : nullptr;
    TablePtr mapPlace = first ? first->GetTable("map") : nullptr;
    TablePtr position = mapPlace ? mapPlace->GetTable("position") : nullptr;
    if (position) {
        auto map = worldMap_->GetScrollViewByName("worldmap");
        // Positions in the track data are fractions of the whole map. With a normalized width of
        // 3, an x of 0.51 becomes (0.51 - 0.01) * 3 = 1.5.
        const double w = Units::ToNormalized(map->GetInnerContainerSize().x);
        const double h = Units::ToNormalized(map->GetInnerContainerSize().y);
        MakeFinger("firstGame", (position->GetNumber("x") - 0.01) * w, position->GetNumber("y") * h,
                   map->GetInnerContainer());
    } else {
        Log("MenuState: the area " + areaUid + " has no Track1 on the map; no map finger for the first game");
    }
    for (const char* id : {"single", "previous"}) {
        auto image = ImageOf(trackSelection_->GetButtonByName(id));
        MakeFinger("firstGame", image->GetX(), image->GetY(), image);
    }
    updateCoroutines_.Start("first-game-tutorial", FirstGameTask(this));
}

// Runs until its name is removed. With the track of index 1 selected the finger points at
// "single"; with another, or with none, it points at "previous" to lead the player back.
Task MenuState::FirstGameTask(MenuState* self) {
    for (;;) {
        TablePtr selected = G().global ? G().global->GetTable("selectedTrack") : nullptr;
        const bool first = selected && selected->GetNumber("index") == 1;
        ShowChild(ImageOf(self->trackSelection_->GetButtonByName("single")), "firstGame", first);
        ShowChild(ImageOf(self->trackSelection_->GetButtonByName("previous")), "firstGame", !first);
        co_await Yield();
    }
}

// The task is removed before the fingers it switches. Until this method has run the flag stays
// true, and the next Start shows the guide again.
void MenuState::RemoveTutorialFirstGame() {
    updateCoroutines_.Remove("first-game-tutorial");
    RemoveChild(worldMap_->GetScrollViewByName("worldmap")->GetInnerContainer(), "firstGame");
    for (const char* id : {"single", "previous"})
        RemoveChild(ImageOf(trackSelection_->GetButtonByName(id)), "firstGame");
    if (TablePtr t = Tutorials()) t->Set("firstGame", false);
    WriteSave();
}

// Places one finger for each step of buying "pirra": on the button that opens the panel, on the
// character's stamp and on the jam button of the buying dialog. The last two are left out when the
// panel lacks the stamp or the dialog.
void MenuState::PlayTutorialCharacterBought() {
    auto a = ImageOf(foreGround_->GetButtonByName("charSelOpen"));
    MakeFinger("character-bought-tutorial", a->GetX(), a->GetY(), a);
    if (auto stamp = characterScrollView_->GetCharacterButton("pirra"))
        if (NodePtr b = stamp->GetSprite()) MakeFinger("character-bought-tutorial", b->GetX(), b->GetY(), b);
    if (auto buy = characterScrollView_->GetBuyCharacterInterface()) {
        auto c = ImageOf(buy->GetButtonByName("jam"));
        MakeFinger("character-bought-tutorial", c->GetX(), c->GetY(), c);
    }
    updateCoroutines_.Start("character-bought-tutorial", CharacterBoughtTask(this));
}

// Shows the finger for the step the player is at: the menu button while the panel is closed, the
// stamp while it is open, and no finger on the stamp once the dialog covers it. The nodes are
// looked up in each frame, not kept across the wait.
Task MenuState::CharacterBoughtTask(MenuState* self) {
    const std::string name = "character-bought-tutorial";
    for (;;) {
        auto panel = self->characterScrollView_;
        NodePtr a = ImageOf(self->foreGround_->GetButtonByName("charSelOpen"));
        NodePtr b;
        if (auto stamp = panel->GetCharacterButton("pirra")) b = stamp->GetSprite();
        auto buy = panel->GetBuyCharacterInterface();
        NodePtr c = buy ? ImageOf(buy->GetButtonByName("jam")) : nullptr;
        if (!ForegroundInterface::IsPanelOpen(*panel)) {
            ShowChild(a, name, true);
            ShowChild(b, name, false);
        } else {
            ShowChild(a, name, false);
            ShowChild(b, name, !(buy && buy->IsVisible()));
        }
        // Comes after the choice above to overrule it: with no jam left nothing can be bought, so
        // the first two fingers are hidden.
        if (PlayerNumber("jam") == 0) {
            ShowChild(a, name, false);
            ShowChild(b, name, false);
        }
        // The guide leads to "pirra" alone, so the dialog gets no finger while another character
        // is up for buying.
        ShowChild(c, name,
                  panel->GetCurrentBuyCharacter().empty() || panel->GetCurrentBuyCharacter() == "pirra");
        co_await Yield();
    }
}

void MenuState::RemoveTutorialCharacterBought() {
    Log("remove character");
    const std::string name = "character-bought-tutorial";
    updateCoroutines_.Remove(name);
    RemoveChild(ImageOf(foreGround_->GetButtonByName("charSelOpen")), name);
    if (auto stamp = characterScrollView_->GetCharacterButton("pirra")) RemoveChild(stamp->GetSprite(), name);
    if (auto buy = characterScrollView_->GetBuyCharacterInterface())
        RemoveChild(ImageOf(buy->GetButtonByName("jam")), name);
    if (TablePtr t = Tutorials()) t->Set("characterBought", false);
    WriteSave();
}

// The condition is a count above 0 for the medal named here. Resume calls this too, so the guide
// can appear as soon as the player comes back from the race that brought the medal.
void MenuState::CheckChangeMapTutorial() {
    if (!Flag("changeWorldMap")) return;
    const std::string medal = GuidKeyOf("medal_Beach_Track4_win");
    TablePtr guids = G().data ? G().data->GetTable("guids") : nullptr;
    TablePtr medals = guids ? guids->GetTable("medals") : nullptr;
    if (!medal.empty() && medals && medals->GetNumber(medal) > 0) PlayTutorialChangeWorldMap();
}

// Two steps with a finger each: the compass that opens the area list, then the island in it. The
// island's finger is left out when that button has no "area" child.
void MenuState::PlayTutorialChangeWorldMap() {
    auto compass = ImageOf(areaScrollView_->GetButtonByName("compass"));
    MakeFinger("change-area-compass", compass->GetX(), compass->GetY(), compass);
    auto island = areaScrollView_->GetButtonByName("ZappelsIsland")->GetChildByName("area");
    if (island) MakeFinger("change-area-zappi", island->GetX(), island->GetY(), island);
    updateCoroutines_.Start("change-worldmap-area-tutorial", ChangeWorldMapTask(this));
}

// Runs until its name is removed, and shows the compass finger while the list is closed and the
// island finger while it is open.
Task MenuState::ChangeWorldMapTask(MenuState* self) {
    for (;;) {
        const bool open = self->areaScrollView_->IsOpen();
        ShowChild(ImageOf(self->areaScrollView_->GetButtonByName("compass")), "change-area-compass", !open);
        ShowChild(self->areaScrollView_->GetButtonByName("ZappelsIsland")->GetChildByName("area"),
                  "change-area-zappi", open);
        co_await Yield();
    }
}

void MenuState::RemoveTutorialChangeWorldMap() {
    updateCoroutines_.Remove("change-worldmap-area-tutorial");
    RemoveChild(ImageOf(areaScrollView_->GetButtonByName("compass")), "change-area-compass");
    RemoveChild(areaScrollView_->GetButtonByName("ZappelsIsland")->GetChildByName("area"),
                "change-area-zappi");
    if (TablePtr t = Tutorials()) t->Set("changeWorldMap", false);
    WriteSave();
}

// Builds the kitchen guide: a finger on the kitchen button, a hidden one on "cook", and an overlay
// whose banner plays the cooking as a small scene. KitchenGameTask and the banner's touches drive
// it from there.
void MenuState::PlayTutorialKitchen() {
    auto kitchenImage = ImageOf(foreGround_->GetButtonByName("kitchen"));
    // The finger on the kitchen button doubles as the mark that the guide is already set up, since
    // both Start and Resume may ask for it.
    if (kitchenImage->GetChildByName("kitchen-tutorial")) return;
    MakeFinger("kitchen-tutorial", kitchenImage->GetX(), kitchenImage->GetY(), kitchenImage);
    auto cookImage = ImageOf(kitchenInterface_->GetButtonByName("cook"));
    if (auto f = MakeFinger("kitchen-tutorial", cookImage->GetX(), cookImage->GetY(), cookImage))
        f->SetVisible(false);

    // Kept in a member because the overlay is built from a node that points into this document.
    kitchenTutorialDescription_ =
        Interface::LoadDescription(std::string(kMenuItems) + "kitchen-tutorial.xml");
    if (!kitchenTutorialDescription_) return;
    InterfaceParams ip;
    ip.xml = kitchenTutorialDescription_->document_element();
    ip.id = "kitchen-tutorial";
    ip.parent = kitchenInterface_;
    ip.localZ = 24;
    kitchenTutorial_ = Interface::Create(ip);
    auto overlay = kitchenTutorial_;
    auto background = overlay->GetButtonByName("background");
    MenuScreen::CoverScreen(*background);
    // A handler that does nothing: the button covers the screen, and touching it has no effect of
    // its own while the guide is open.
    background->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});
    auto banner = overlay->GetButtonByName("banner");
    RotateObject(updateCoroutines_, banner, "rotate-kitchen-banner", -8, -8, -2, 700);
    if (auto f = MakeFinger("kitchen-tutorial", banner->GetX(), banner->GetY(), overlay)) f->SetScale(0.8);
    // Hidden here and in the next line; KitchenStateTask brings these parts in one by one.
    for (const char* id : {"plus", "eg"}) overlay->GetLabelByName(id)->SetVisible(false);
    for (const char* id : {"jam", "halo", "ingredient"}) overlay->GetSpriteByName(id)->SetVisible(false);
    overlay->GetSpriteByName("ingredient")->SetScale(1.8);
    const Vec2 bannerSize = banner->GetContentSize();
    SkeletonParams pot;
    pot.id = "pot";
    pot.json = std::string(kMenuItems) + "kitchen/pot.json";
    pot.atlas = "kitchen-animations.atlas";
    pot.anchor = Vec2{0.5, 0.5};
    pot.scale = 0.85;
    kitchenPot_ = SkeletonAnimation::Create(pot);
    kitchenPot_->SetPixelPosition(bannerSize.x * 0.2, bannerSize.y * 0.25);
    banner->AddChild(kitchenPot_, 25);
    kitchenPot_->SetAnimation(0, "emptySmall", true);
    kitchenPot_->SetTimeScale(2);
    SkeletonParams clock;
    clock.id = "time";
    clock.json = std::string(kMenuItems) + "kitchen/clock.json";
    clock.atlas = "kitchen-animations.atlas";
    clock.anchor = Vec2{0.5, 0.5};
    kitchenClock_ = SkeletonAnimation::Create(clock);
    kitchenClock_->SetPixelPosition(bannerSize.x * 0.5, bannerSize.y * 0.5);
    banner->AddChild(kitchenClock_, 25);
    kitchenClock_->SetAnimation(0, "animationStop", false);
    kitchenClock_->SetVisible(false);
    kitchenStep_ = 0;
    // The pause in milliseconds after step 0, which sets none of its own.
    kitchenPauseMs_ = 1500;
    // UpdateButton is still called for each phase so that the button reacts to the touch; just the
    // release moves the guide on.
    banner->SetTouchHandler([this](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Ended) KitchenBannerReleased();
    });
    updateCoroutines_.Start("kitchen-game-tutorial", KitchenGameTask(this));
}

// A release means one of three things. At step 7 the scene is over, so the overlay shrinks away
// and the finger on "cook" appears. Before the scene it starts KitchenStateTask. During the scene
// it cuts the present pause short.
void MenuState::KitchenBannerReleased() {
    if (!kitchenTutorial_) return;
    if (kitchenStep_ == 7) {
        kitchenTutorial_->GetButtonByName("background")->SetVisible(false);
        ShowChild(kitchenTutorial_, "kitchen-tutorial", false);
        Transition::EaseInCubic(updateCoroutines_, "hide-tutorial-banner",
                                kitchenTutorial_->GetButtonByName("banner"), "scale", 0.0, 500);
        ShowChild(ImageOf(kitchenInterface_->GetButtonByName("cook")), "kitchen-tutorial", true);
    } else if (!updateCoroutines_.Has("kitchen-tutorial-state")) {
        updateCoroutines_.Start("kitchen-tutorial-state", KitchenStateTask(this));
    } else {
        // With a pause of 0 the wait in KitchenStateTask ends as soon as some time has passed, so
        // the next step comes at once.
        kitchenPauseMs_ = 0;
    }
}

// Shows the finger on the kitchen button just while the kitchen is closed, until the task is
// removed.
Task MenuState::KitchenGameTask(MenuState* self) {
    for (;;) {
        const bool open = ForegroundInterface::IsPanelOpen(*self->kitchenInterface_);
        ShowChild(ImageOf(self->foreGround_->GetButtonByName("kitchen")), "kitchen-tutorial", !open);
        co_await Yield();
    }
}

// Plays the steps 0 to 6 of the scene, each followed by a pause that a touch can shorten. The
// overlay can be removed during a pause, so it is tested again after each frame.
Task MenuState::KitchenStateTask(MenuState* self) {
    TaskTable& tasks = self->updateCoroutines_;
    while (self->kitchenTutorial_ && self->kitchenStep_ < 7) {
        auto overlay = self->kitchenTutorial_;
        const int step = self->kitchenStep_;
        switch (step) {
            case 0: {
                auto ingredient = overlay->GetSpriteByName("ingredient");
                ingredient->SetVisible(true);
                ingredient->SetRotation(-8);
                ShowChild(overlay, "kitchen-tutorial", false);
                const double top = Units::GetTop();
                Transition::EaseOutCubic(tasks, "kitchen-tutorial-ingredient-x", ingredient, "x",
                                         0.35 * Units::GetAspectCoefficient(), 2000);
                Transition::EaseOutExpo(tasks, "kitchen-tutorial-ingredient-y", ingredient, "y", top / 1.9,
                                        2000);
                Transition::EaseInCubic(tasks, "hide-ingredient-tutorial", ingredient, "scale", 0.0, 1000);
                PlaySound(kIngredientSound);
                break;
            }
            case 1:
                self->kitchenPot_->SetAnimation(0, "fillingSmall", false);
                // This sound loops; step 2 ends it through StopSounds, and RemoveTutorialKitchen
                // does the same when the guide is removed in between.
                PlaySound(kCountScoreSound, true);
                self->kitchenPauseMs_ = 900;
                break;
            case 2:
                // Step 2 sets no pause, so it takes over the one left by step 1: 900, or 0 if the
                // player touched the banner.
                if (Audio* audio = G().audio.get()) audio->StopSounds();
                self->kitchenPot_->SetAnimation(0, "boilingSmall", true);
                self->kitchenPot_->SetTimeScale(1);
                PlaySound(kSelectionSound);
                break;
            case 3:
                overlay->GetLabelByName("plus")->SetVisible(true);
                PlaySound(kIngredientSound);
                self->kitchenPauseMs_ = 300;
                break;
            case 4:
                self->kitchenClock_->SetVisible(true);
                self->kitchenClock_->SetAnimation(0, "animationLoop", false);
                self->kitchenClock_->SetTimeScale(3);
                PlaySound(kIngredientSound);
                self->kitchenPauseMs_ = 1200;
                break;
            case 5:
                overlay->GetLabelByName("eg")->SetVisible(true);
                PlaySound(kIngredientSound);
                self->kitchenPauseMs_ = 1000;
                break;
            // The loop ends below 7, so this is step 6, the finished jam.
            default: {
                auto jam = overlay->GetSpriteByName("jam");
                auto halo = overlay->GetSpriteByName("halo");
                jam->SetVisible(true);
                halo->SetVisible(true);
                RotateObject(tasks, jam, "rotate-tutorial-jam", -15, -15, 15, 60);
                ScaleObject(tasks, halo, "scale-tutorial-halo", 1, 1.4, 1200);
                PlaySound(kSelectionSound);
                PlaySound(kAchievementSound);
                break;
            }
        }
        // The last step has no pause: the counter goes to 7 at once, so the next release of the
        // banner closes the overlay.
        if (step == 6) {
            self->kitchenStep_ = 7;
            break;
        }
        double waited = 0;
        // Waits at least one frame and goes on when the pause is exceeded, not just reached: a
        // pause of 300 with frames of 25 ms takes 13 frames, because 300 <= 300 still waits.
        do {
            co_await Yield();
            // RemoveTutorialKitchen clears the overlay, the pot and the clock together, so the
            // task must end here before a next step uses them.
            if (!self->kitchenTutorial_) co_return;
            waited += Delta();
        } while (waited <= self->kitchenPauseMs_);
        self->kitchenStep_ = step + 1;
    }
    tasks.Remove("kitchen-tutorial-state");
}

// Takes the guide down in an order that matters: tasks, sound, fingers, overlay, then the
// description the overlay was built from. After that the flag is cleared, the back-button finger
// may appear, and the save is written.
void MenuState::RemoveTutorialKitchen() {
    // Its tasks go first, so none of them touches the overlay once it is gone.
    for (const char* task :
         {"kitchen-tutorial-state", "kitchen-game-tutorial", "rotate-kitchen-banner", "rotate-tutorial-jam",
          "scale-tutorial-halo", "hide-tutorial-banner", "kitchen-tutorial-ingredient-x",
          "kitchen-tutorial-ingredient-y", "hide-ingredient-tutorial"})
        updateCoroutines_.Remove(task);
    // The pot's filling sound loops until it is stopped.
    if (Audio* audio = G().audio.get()) audio->StopSounds();
    RemoveChild(ImageOf(foreGround_->GetButtonByName("kitchen")), "kitchen-tutorial");
    RemoveChild(ImageOf(kitchenInterface_->GetButtonByName("cook")), "kitchen-tutorial");
    // The kitchen screen holds the overlay as a child, so clearing the member alone would leave it
    // on the screen.
    if (kitchenTutorial_) kitchenTutorial_->RemoveFromParent();
    kitchenTutorial_.reset();
    kitchenPot_.reset();
    kitchenClock_.reset();
    kitchenTutorialDescription_.reset();
    kitchenStep_ = 0;
    if (TablePtr t = Tutorials()) t->Set("kitchen", false);
    BackButtonTutorial();
    WriteSave();
}

void MenuState::BackButtonTutorial() {
    auto image = ImageOf(foreGround_->GetButtonByName("exit"));
    if (image->GetChildByName("back-tutorial")) return;
    // Shown when the kitchen is more than 0.1 below the top edge: with a top of 1.5, a kitchen at
    // 0 gets the finger and one at 1.45 does not.
    if (kitchenInterface_->GetY() < Units::GetTop() - 0.1)
        MakeFinger("back-tutorial", image->GetX() - 0.05, image->GetY() - 0.06, image);
}

}  // namespace states
