/*
 * Builds the scrolling map of one world, opens and marks its track buttons from the save, and lets
 * the player buy or change worlds. MakeWorld puts the world into the global table first, because
 * BuildMapPart and the price labels read it from there. UpdateLabels then decides for each button
 * whether it is hidden, haloed or dropping in, and scrolls to the track that matters. Whatever
 * takes time runs as a named task in the hub's table: the names keep a purchase or a world change
 * from starting twice and let a world change stop work on buttons about to go.
 */
#include "game/menus/screens/WorldMap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/system/Util.h"
#include "engine/tween/Easing.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/InviteInterface.h"
#include "game/menus/screens/MapCharacterGenerator.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/menus/screens/WorldUnlock.h"
#include "game/progression/AchievementManager.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/Rect.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

constexpr platform::Color kRed{209, 57, 55, 255};
constexpr platform::Color kWhite{255, 255, 255, 255};
// These are the ids of the badges on a track button and also the last part of the medal names, so
// both must use the same words.
const char* const kMedalKinds[] = {"ball", "ingredients", "time", "win"};
const char* const kScrollTask = "worldmap-scroll";
const char* const kHaloTexture = "map/new-track-halo.png";

CatalogueContext Catalogue() {
    return LoadingScreen::GameServices().catalogue;
}

TablePtr Tutorials() {
    TablePtr player = G().data ? G().data->GetTable("player") : nullptr;
    return player ? player->GetTable("tutorials") : nullptr;
}

// True when the save holds something under the name's guid in that family. Presence decides, not
// the value; a name without a guid, or a save without the family, gives false.
bool HasGuid(const std::string& family, const std::string& name) {
    const std::string key = WorldUnlock::GuidKey(G().GUIDS, name);
    TablePtr guids = G().data ? G().data->GetTable("guids") : nullptr;
    TablePtr t = guids ? guids->GetTable(family) : nullptr;
    return !key.empty() && t && !t->Get(key).IsNil();
}

// The scroll position stored with a track. Null for index 0 or below and for a track without one,
// so callers have to test it.
TablePtr TransitionOf(const CatalogueContext& c, int index) {
    TablePtr track = index > 0 ? TrackCatalogue::GetTrackByIndex(c, index) : nullptr;
    TablePtr map = track ? track->GetTable("map") : nullptr;
    return map ? map->GetTable("transition") : nullptr;
}

void ScreenName(const std::string& name) {
    platform::GetAnalytics().ScreenName(name);
}

void Sound(const std::string& file, bool loop = false) {
    if (G().audio) G().audio->PlaySound(file, loop);
}

}  // namespace

WorldMap::WorldMap() : MenuScreen("Vesk.WorldMap") {}

std::shared_ptr<WorldMap> WorldMap::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<WorldMap>();
    screen->Build(params, "WorldMap interface");
    // Filled before MakeWorld, because KnownWorld turns each key that is not listed here into the
    // free world.
    screen->currentWorlds_ = {kFreeWorld, kIslandWorld};
    auto map = screen->GetScrollViewByName("worldmap");
    auto blocker = screen->GetButtonByName("background");
    auto banner = screen->GetSpriteByName("banner");
    screen->shortPlate_ = screen->GetButtonByName("short");
    blocker->SetVisible(false);
    banner->SetVisible(false);
    // Sets the global world, which the character, lock and price steps below read; it has to come
    // before them.
    screen->MakeWorld(G().data ? G().data->GetText("selectedWorld") : "", true);

    auto doc = std::make_shared<pugi::xml_document>();
    TablePtr world = G().global ? G().global->GetTable("world") : nullptr;
    TablePtr chars = world ? world->GetTable("mapCharacters") : nullptr;
    const std::string path = chars ? chars->GetText("path") : "";
    const std::string full = platform::FullPathForFilename(path);
    // When the file lookup finds no full path, the path is tried as it stands. A missing path, a
    // file that does not parse and one without a root element all end in an empty "mapCharacters"
    // root, so the generator still gets a document with an element.
    if (path.empty() || !doc->load_file(full.empty() ? path.c_str() : full.c_str()) ||
        !doc->document_element()) {
        Log("WorldMap: no map-character description at \"" + path + "\"; the map has no characters");
        doc->reset();
        doc->append_child("mapCharacters");
    }
    MapCharacterParams gp;
    gp.id = "characterGen";
    gp.localZ = 20;
    gp.menuState = &screen->GetMenuState();
    gp.map = map;
    gp.characters = doc;
    gp.panelParent = screen;
    screen->characterGenerator_ = MapCharacterGenerator::Create(gp);
    map->AddChild(screen->characterGenerator_, 20);
    screen->SpawnCharacters(screen->GetMenuState().GetTasks());

    CoverScreen(*blocker);
    blocker->GetSprite()->SetOpacity(160);
    // The blocker swallows every touch so nothing on a locked map reacts.
    blocker->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});
    std::weak_ptr<WorldMap> weak = screen;
    screen->shortPlate_->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});
    OnRelease(screen->GetButtonByName("yes"), [weak] {
        if (auto s = weak.lock()) s->Buy();
    });
    OnRelease(screen->GetButtonByName("no"), [weak] {
        if (auto s = weak.lock()) s->ChangeMap(s->GetMenuState().GetTasks(), kFreeWorld);
    });
    // Creates the price labels and icons on both buttons. UpdateJamLabels below then chooses which
    // of the two is shown and colours it by the player's real balance.
    screen->SetImagesForButton(screen->shortPlate_, true, true);
    screen->SetImagesForButton(screen->GetButtonByName("yes"), false, false);
    if (WorldUnlock::IsLocked(world, G().data, G().GUIDS)) {
        blocker->SetVisible(true);
        banner->SetVisible(true);
    }
    screen->UpdateJamLabels();
    return screen;
}

// Guards against a save that names no world or an unknown one: both give the free world.
std::string WorldMap::KnownWorld(const std::string& key) const {
    return std::find(currentWorlds_.begin(), currentWorlds_.end(), key) != currentWorlds_.end() ? key
                                                                                                : kFreeWorld;
}

void WorldMap::SaveData() {
    if (GetMenuState().GetServices().writeSaveData) GetMenuState().GetServices().writeSaveData(G().data);
}

// Switches the global world, the saved selection and the map to the given key. At the start a
// locked world is replaced by the free one; later it is built all the same, under the banner with
// its price.
bool WorldMap::MakeWorld(std::string key, bool atStart) {
    key = KnownWorld(key);
    const CatalogueContext c = Catalogue();
    TablePtr world = c.worlds ? c.worlds->GetTable(key) : nullptr;
    bool locked = WorldUnlock::IsLocked(world, G().data, G().GUIDS);
    if (atStart && locked) {
        // A player who left on the locked island comes back to the free world.
        key = kFreeWorld;
        world = c.worlds ? c.worlds->GetTable(key) : nullptr;
        locked = false;
    }
    // Set before the banner and the map are made, since UpdateJamLabels and BuildMapPart take the
    // world from here and not from an argument.
    if (G().global) G().global->Set("world", world ? Value(world) : Value());
    if (locked) {
        GetButtonByName("background")->SetVisible(true);
        auto banner = GetSpriteByName("banner");
        banner->SetVisible(true);
        const std::string image = world->GetTable("unlock")->GetText("image");
        if (!image.empty()) banner->SetTexture(image);
        auto back = banner->GetChildByName("pcBack");
        // The banner outlives world changes, so the runner is added only once; without this test
        // each visit to a locked world would add another.
        if (back && !back->GetChildByName("animation")) {
            SkeletonParams sp;
            sp.id = "animation";
            sp.json = "data/game/res/tobrick.json";
            sp.atlas = "character-atlas.atlas";
            sp.anchor = Vec2{0.5, 0.5};
            auto runner = SkeletonAnimation::Create(sp);
            runner->SetPixelPosition(back->GetContentSize().x * 0.5, back->GetContentSize().y * 0.4);
            back->AddChild(runner, 1);
            runner->SetAnimation(0, "run", true);
        }
        UpdateJamLabels();
    }
    // A locked world is stored too. That is how the next start can find one here, and why the
    // atStart branch exists.
    if (G().data) G().data->Set("selectedWorld", key);
    SaveData();
    BuildMapPart();
    return true;
}

// Lays out the pieces and then the track buttons. It does not remove the nodes of an earlier
// world: ChangeMapTask takes them off before it calls MakeWorld. The buttons come last because
// their places are fractions of the inner container, whose size has to be known by then.
void WorldMap::BuildMapPart() {
    trackButtons_.clear();
    auto map = GetScrollViewByName("worldmap");
    TablePtr world = G().global ? G().global->GetTable("world") : nullptr;
    TablePtr pieces = world ? world->GetTable("pieces") : nullptr;
    std::vector<std::shared_ptr<Sprite>> sprites;
    if (pieces)
        for (const Value& v : pieces->ListPart()) {
            TablePtr piece = v.AsTable();
            if (!piece) continue;
            if (sprites.size() == 9) {
                Log("WorldMap: a map holds at most nine pieces; the rest are left out");
                break;
            }
            SpriteParams sp;
            sp.id = "piece" + std::to_string(sprites.size() + 1);
            sp.texture = piece->GetText("file");
            sp.anchor = Vec2{0, 0};
            auto sprite = Sprite::Create(sp);
            map->AddChild(sprite, 0);
            sprites.push_back(sprite);
        }
    // The visible window is one screen. Without pieces the inner container gets the same size,
    // which leaves nothing to scroll.
    const Vec2 frame{Units::ToPixels(1), Units::ToPixels(Units::GetTop())};
    map->SetContentSize(frame);
    if (sprites.empty()) {
        Log("WorldMap: the world has no map pieces");
        map->SetInnerContainerSize(frame);
    } else {
        // The size of the last piece is used for the whole grid, so the pieces have to be equally
        // large. They fill rows of three: index 4 lands in column 1, row 1, counted from zero.
        const Vec2 piece = sprites.back()->GetContentSize();
        for (std::size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->SetPixelPosition((i % 3) * piece.x, (i / 3) * piece.y);
        // The rows in use make the content, so a world of six pieces has no empty band above.
        const double cols = static_cast<double>(std::min<std::size_t>(sprites.size(), 3));
        // Six pieces give ceil(6 / 3) = 2 rows, seven give 3. The division is in floating point,
        // or the part row would be lost.
        const double rows = std::ceil(sprites.size() / 3.0);
        map->SetInnerContainerSize({cols * piece.x, rows * piece.y});
    }
    TablePtr areas = world ? world->GetTable("areas") : nullptr;
    if (!areas) return;
    for (const auto& [key, value] : areas->Entries()) {
        TablePtr area = value.AsTable();
        TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
        if (!tracks || !key.IsText()) continue;
        for (const auto& [tkey, tvalue] : tracks->Entries())
            if (TablePtr track = tvalue.AsTable()) MakeTrackButton(key.AsText(), track);
    }
}

// Adds one button with its four badges hidden and keeps it in trackButtons_. A track without a
// place or an image on the map is logged and gets no button; the others are not affected.
void WorldMap::MakeTrackButton(const std::string& areaKey, const TablePtr& track) {
    const std::string uid = track->GetText("uid");
    // The button id is "<area>_<uid>" and is cut at its first "_" elsewhere. An area "a_b" with
    // track "t" would come back as area "a" and track "b_t".
    if (areaKey.find('_') != std::string::npos || uid.find('_') != std::string::npos || uid.empty()) {
        Log("WorldMap: the track " + areaKey + "/" + uid + " cannot have a map button (\"_\" in its names)");
        return;
    }
    TablePtr mapPlace = track->GetTable("map");
    TablePtr position = mapPlace ? mapPlace->GetTable("position") : nullptr;
    TablePtr image = mapPlace ? mapPlace->GetTable("image") : nullptr;
    if (!position || !image) {
        Log("WorldMap: the track " + areaKey + "/" + uid + " has no map place");
        return;
    }
    auto map = GetScrollViewByName("worldmap");
    const double width = Units::ToNormalized(map->GetInnerContainerSize().x);
    const double height = Units::ToNormalized(map->GetInnerContainerSize().y);
    ButtonParams bp;
    bp.id = areaKey + "_" + uid;
    bp.anchor = Vec2{0.5, 0.5};
    bp.localZ = 4;
    // Places are fractions of the whole map and not of the screen: x = 0.25 on a map three screens
    // wide gives 0.75.
    bp.x = position->GetNumber("x") * width;
    bp.y = position->GetNumber("y") * height;
    bp.soundEffectPath = "data/game/sounds/menu-button.mp3";
    bp.normal.image = image->GetText("file");
    bp.normal.rect = ToRect(image->Get("rect"));
    auto button = Button::Create(bp);
    map->AddChild(button, 4);
    auto picture = button->GetSprite();
    const Vec2 size = picture->GetContentSize();
    struct Badge {
        const char* id;
        const char* texture;
        Rect cell;
        double fx, fy, rotation, scale;
    };
    // fx and fy are fractions of the button's image. The ids must match kMedalKinds, because
    // UpdateLabels looks the badges up by them to show them.
    const Badge badges[] = {
        {"time", "map/medal-badges.png", {0, 0.75, 0.333333333, 0.25}, 0.12, 0.8, 0, 0.3},
        {"ingredients", "map/medal-badges.png", {0.333333333, 0.75, 0.333333333, 0.25}, 0.12, 0.5, 0, 0.3},
        {"win", "map/medal-badges.png", {0.666666667, 0.75, 0.333333333, 0.25}, 0.12, 0.2, 0, 0.3},
        {"ball", "menu-items.png", {0.375, 0.875, 0.125, 0.125}, 0.88, 0.85, -25, 0.45},
    };
    for (const Badge& b : badges) {
        SpriteParams sp;
        sp.id = b.id;
        sp.texture = b.texture;
        sp.rect = b.cell;
        sp.anchor = Vec2{0.5, 0.5};
        sp.scale = b.scale;
        auto badge = Sprite::Create(sp);
        badge->SetPixelPosition(size.x * b.fx, size.y * b.fy);
        badge->SetRotation(b.rotation);
        badge->SetVisible(false);
        picture->AddChild(badge, 6);
    }
    std::weak_ptr<WorldMap> weak = std::static_pointer_cast<WorldMap>(shared_from_this());
    const std::string id = bp.id.value_or("");
    // Captures the id by value and the screen weakly, since the button stores this handler and
    // belongs to the screen itself. The image grows while touched and goes back to 1 on release as
    // well as on cancel.
    button->SetTouchHandler([weak, id](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Began) b.GetSprite()->SetScale(1.1);
        if (phase == TouchPhase::Cancelled) b.GetSprite()->SetScale(1);
        if (phase != TouchPhase::Ended) return;
        if (auto s = weak.lock()) s->PressTrack(id);
        b.GetSprite()->SetScale(1);
    });
    trackButtons_.push_back(button);
}

// Takes either the full id or the uid alone. With a bare uid the first match wins, so the uid
// should be unique within the world if it is used that way.
std::shared_ptr<Button> WorldMap::GetTrackButton(const std::string& id) const {
    for (const auto& b : trackButtons_) {
        const std::string& bid = b->GetId();
        if (bid == id || bid.substr(bid.find('_') + 1) == id) return b;
    }
    return nullptr;
}

bool WorldMap::IsBannerShown() const {
    return GetSpriteByName("banner")->IsVisible();
}

// The track is selected before the track selection is shown, so that screen never appears with the
// old choice. The map hides at the end; an id without "_" does nothing.
void WorldMap::PressTrack(const std::string& buttonId) {
    const auto cut = buttonId.find('_');
    if (cut == std::string::npos) return;
    const std::string area = buttonId.substr(0, cut), uid = buttonId.substr(cut + 1);
    ScreenName("TrackSelection" + area + uid);
    Log("WorldMap: track " + area + "/" + uid);
    states::MenuState& hub = GetMenuState();
    hub.SelectTrack(uid, area);
    if (auto selection = hub.GetTrackSelection()) selection->Show();
    SetVisible(false);
}

// Decides where the map scrolls, from indices alone. With newest 5, beforeNewest 4 and first 1:
// selected 3 stays put at 3; selected 4, or none, travels from 4 to 5; selected 9 is out of range,
// so the newest is selected and the map stands at 5.
WorldMap::ScrollPlan WorldMap::PlanScroll(std::optional<int> selected, int newest, int first,
                                          int beforeNewest) {
    ScrollPlan plan;
    if (newest <= 0) return plan;  // nothing unlocked: nowhere to go
    plan.scroll = true;
    if (selected && *selected > 0) {
        int target = *selected;
        if (target > newest || target < first) {
            plan.selectNewest = true;
            target = newest;
        }
        // The track just before the newest is the exception: the player has probably just finished
        // it, so the map travels on to the newest instead of resting there.
        if (target != beforeNewest) {
            plan.from = plan.to = target;
            return plan;
        }
    }
    plan.from = beforeNewest;
    plan.to = newest;
    return plan;
}

// Brings every button in line with the save and then scrolls. It can run repeatedly: halos are not
// doubled, and a drop-in no longer starts once it has been recorded as shown.
bool WorldMap::UpdateLabels() {
    const CatalogueContext c = Catalogue();
    TablePtr world = c.world;
    const std::string worldUid = world ? world->GetText("uid") : "";
    ScreenName(worldUid + (IsBannerShown() ? "MapBuy" : "Map"));
    TablePtr areas = world ? world->GetTable("areas") : nullptr;
    TaskTable& tasks = GetMenuState().GetTasks();
    const bool firstGame = Tutorials() && Tutorials()->GetBool("firstGame");
    auto map = GetScrollViewByName("worldmap");
    const double height = Units::ToNormalized(map->GetInnerContainerSize().y);
    for (const auto& button : trackButtons_) {
        const std::string& id = button->GetId();
        const auto cut = id.find('_');
        const std::string areaKey = id.substr(0, cut), uid = id.substr(cut + 1);
        TablePtr area = areas ? areas->GetTable(areaKey) : nullptr;
        TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
        TablePtr track = tracks ? tracks->GetTable(uid) : nullptr;
        // A button whose track is not in the current world's data is left as it is.
        if (!track) continue;
        if (TrackCatalogue::IsLocked(c, track)) {
            button->SetVisible(false);
            button->Deactivate();
            continue;
        }
        button->SetVisible(true);
        button->Activate();
        // Badges are only switched on here. They start hidden, and a world change builds new
        // buttons, so they need no switching off.
        for (const char* kind : kMedalKinds)
            if (HasGuid("medals", "medal_" + id + "_" + kind))
                if (auto badge = button->GetSprite()->GetChildByName(kind)) badge->SetVisible(true);
        // A won track needs no attention any more: its halo goes, and the drop-in below is skipped
        // even if it was never recorded as shown.
        if (HasGuid("medals", "medal_" + id + "_win")) {
            RemoveAnimateTrackUnlock(button);
            continue;
        }
        // Comes before the drop-in starts, because the halo takes its place from the button's
        // current position, which the drop-in then changes.
        AnimateTrackUnlock(button);
        if (!HasGuid("shown", id)) {
            // The resting height is worked out from the data, not read from the button, which may
            // still be up in the air from an earlier drop-in.
            const double restY = track->GetTable("map")->GetTable("position")->GetNumber("y") * height;
            tasks.Start("asterix-" + id, DropInTask(std::static_pointer_cast<WorldMap>(shared_from_this()),
                                                    button, areaKey, uid, restY));
        }
    }
    (void)firstGame;
    if (trackButtons_.empty() || !world) return true;
    TablePtr newest = TrackCatalogue::GetLastUnlockedTrack(c);
    const int newestIndex = newest ? static_cast<int>(newest->GetNumber("index")) : 0;
    TablePtr previous = newestIndex > 0 ? TrackCatalogue::GetPreviousTrackFromIndex(c, newestIndex) : nullptr;
    // Without a track before the newest both indices are equal, and the scroll then starts and
    // ends at the same place.
    const int beforeNewest = previous ? static_cast<int>(previous->GetNumber("index")) : newestIndex;
    TablePtr selected = G().global ? G().global->GetTable("selectedTrack") : nullptr;
    std::optional<int> selectedIndex;
    // An index of 0 or below means no track is selected, which PlanScroll receives as an empty
    // optional.
    if (selected && selected->GetNumber("index") > 0)
        selectedIndex = static_cast<int>(selected->GetNumber("index"));
    const ScrollPlan plan =
        PlanScroll(selectedIndex, newestIndex, TrackCatalogue::GetFirstTrackIndex(c), beforeNewest);
    if (!plan.scroll) {
        Log("WorldMap: no open track in " + worldUid + "; the map stays where it is");
        return true;
    }
    // The selection was outside the open tracks, so it is moved to the newest one. A plan that
    // scrolls implies a newest index above 0, so newest is not null here.
    if (plan.selectNewest)
        if (auto area = TrackCatalogue::GetAreaByIndex(c, newestIndex))
            TrackCatalogue::SelectTrack(c, newest->GetText("uid"), area->uid);
    TablePtr from = TransitionOf(c, plan.from), to = TransitionOf(c, plan.to);
    if (!to) return true;
    // When the starting track has no scroll position the map jumps straight to the target without
    // travelling.
    if (!from) from = to;
    MoveFromToMapPosition(from->GetNumber("x"), from->GetNumber("y"), to->GetNumber("x"), to->GetNumber("y"));
    return true;
}

// Lifts a new button, waits, lets it fall to restY, then records it as shown and selects its
// track. Screen and button are held weakly and locked again after the waits, since either may go
// meanwhile. If it stops early nothing is recorded, so the drop-in plays again later.
Task WorldMap::DropInTask(std::weak_ptr<WorldMap> self, std::weak_ptr<Button> button, std::string areaKey,
                          std::string uid, double restY) {
    const std::string id = areaKey + "_" + uid;
    TaskTable* tasks = nullptr;
    {
        auto s = self.lock();
        auto b = button.lock();
        if (!s || !b) co_return;
        tasks = &s->GetMenuState().GetTasks();
        TablePtr tutorials = Tutorials();
        // In the first game the button is not lifted, so the later move starts from the place
        // where it already is.
        if (tutorials && !tutorials->GetBool("firstGame")) b->SetY(3);
        // The halo lies at the resting place, so it is hidden while the button is away and shown
        // again after the landing.
        if (auto halo =
                s->GetScrollViewByName("worldmap")->GetInnerContainer()->GetChildByName(id + "-unlock-halo"))
            halo->SetVisible(false);
    }
    // A random wait in milliseconds, drawn for each button, so several new tracks do not all land
    // at once.
    const int wait = Util::RandomInt(1900, 2400);
    double elapsed = 0;
    while (elapsed <= wait) {
        co_await Yield();
        elapsed += Delta();
    }
    // The tween's name leaves the table when it ends, and the loop below waits for that. Without
    // the button no tween starts and the check after the loop ends the task.
    if (auto b = button.lock()) Transition::EaseOutCubic(*tasks, "asterix-move-" + id, b, "y", restY, 400);
    while (tasks->Has("asterix-move-" + id)) co_await Yield();
    auto s = self.lock();
    if (!s || !button.lock()) co_return;
    Sound("data/game/sounds/banner-end.mp3");
    // Recorded under the same name that UpdateLabels asks HasGuid for; this is what stops the
    // drop-in from coming back.
    const std::string key = WorldUnlock::GuidKey(G().GUIDS, id);
    if (!key.empty() && G().data) G().data->Ensure("guids")->Ensure("shown")->Set(key, true);
    // A drop-in selects its track only on the bare map: once the player has picked a track (its
    // selection open, an invitation or a race on its way) that pick is what gets raced.
    states::MenuState& hub = s->GetMenuState();
    const auto shown = [](const auto& screen) { return screen && screen->IsVisible(); };
    if (shown(hub.GetTrackSelection()) || shown(hub.GetInviteInterface()) ||
        hub.GetTasks().Has(states::MenuState::kStartTask))
        Log("WorldMap: " + id + " landed; the picked track stays selected");
    else
        TrackCatalogue::SelectTrack(Catalogue(), uid, areaKey);
    // Saves once, after both the shown mark and the selection have been set.
    s->SaveData();
    if (auto halo =
            s->GetScrollViewByName("worldmap")->GetInnerContainer()->GetChildByName(id + "-unlock-halo"))
        halo->SetVisible(true);
    tasks->Remove("asterix-" + id);
}

// Stops the drop-ins themselves but not moves already under way; DropTrackTasks removes those too.
void WorldMap::ClearAnimations() {
    for (const auto& button : trackButtons_) GetMenuState().GetTasks().Remove("asterix-" + button->GetId());
}

// Puts a turning, pulsing halo behind the button. It sits at z 1 and the button at z 4, so it
// stays underneath.
void WorldMap::AnimateTrackUnlock(const std::shared_ptr<Button>& button) {
    auto map = GetScrollViewByName("worldmap");
    const std::string name = button->GetId() + "-unlock-halo";
    // One halo per button: its name is the test, which lets UpdateLabels call this each time it
    // runs.
    if (map->GetInnerContainer()->GetChildByName(name)) return;
    const Vec2 size = button->GetSprite()->GetContentSize();
    SpriteParams sp;
    sp.id = name;
    sp.texture = kHaloTexture;
    sp.anchor = Vec2{0.5, 0.5};
    sp.scale = 1.8;
    auto halo = Sprite::Create(sp);
    // Shifted by a fifth of the width to the left and a tenth of the height up: a button of 100 by
    // 80 at (300, 200) puts the halo at (280, 208).
    halo->SetPixelPosition(button->GetPixelX() - size.x / 5, button->GetPixelY() + size.y / 10);
    map->AddChild(halo, 1);
    TaskTable& tasks = GetMenuState().GetTasks();
    RotateObject(tasks, halo, button->GetId() + "-rotate-new-track", 0.0, 0, 365, 100);
    ScaleObject(tasks, halo, button->GetId() + "-scale-new-tracks", 1.2, 1.8, 2000);
}

// Stops the two animations before the halo is taken off, so that they do not go on with a node
// that has left the map.
void WorldMap::RemoveAnimateTrackUnlock(const std::shared_ptr<Button>& button) {
    auto map = GetScrollViewByName("worldmap");
    auto halo = map->GetInnerContainer()->GetChildByName(button->GetId() + "-unlock-halo");
    if (!halo) return;
    GetMenuState().GetTasks().Remove(button->GetId() + "-rotate-new-track");
    GetMenuState().GetTasks().Remove(button->GetId() + "-scale-new-tracks");
    halo->RemoveFromParent();
}

// Removes the four tasks named after a button. A new per-button task needs its name added here, or
// it would go on after a world change.
void WorldMap::DropTrackTasks(const std::string& id) {
    TaskTable& tasks = GetMenuState().GetTasks();
    for (const std::string& name :
         {"asterix-" + id, "asterix-move-" + id, id + "-rotate-new-track", id + "-scale-new-tracks"})
        tasks.Remove(name);
}

// Stops a scroll already running before it jumps, because that scroll would pull the map back to
// its own course on the next frame. Equal start and end need no task.
void WorldMap::MoveFromToMapPosition(double fromX, double fromY, double toX, double toY) {
    auto map = GetScrollViewByName("worldmap");
    GetMenuState().GetTasks().Remove(kScrollTask);
    map->JumpToPercentHorizontal(fromX);
    map->JumpToPercentVertical(fromY);
    if (fromX != toX || fromY != toY) MoveToMapPosition(toX, toY, 2);
}

void WorldMap::MoveToMapPosition(double x, double y, double seconds) {
    auto map = GetScrollViewByName("worldmap");
    Log("WorldMap: move to " + std::to_string(x) + ", " + std::to_string(y) + " in " +
        std::to_string(seconds) + " s");
    // A time of zero or less jumps at once; ScrollTask divides by the duration, so it must not get
    // zero.
    if (seconds <= 0) {
        map->JumpToPercentHorizontal(x);
        map->JumpToPercentVertical(y);
        return;
    }
    GetMenuState().GetTasks().Start(
        kScrollTask,
        ScrollTask(std::static_pointer_cast<WorldMap>(shared_from_this()), map->GetPercentHorizontal(),
                   map->GetPercentVertical(), x, y, seconds * 1000));
}

// Moves the map by elapsed time rather than by frames, so the duration does not depend on the
// frame rate. It ends when the screen is gone.
Task WorldMap::ScrollTask(std::weak_ptr<WorldMap> self, double fromX, double fromY, double toX, double toY,
                          double ms) {
    double elapsed = 0;
    for (;;) {
        co_await Yield();
        elapsed += Delta();
        auto s = self.lock();
        if (!s) co_return;
        // The cap at 1 makes the last step land exactly on the target, however long the last frame
        // was.
        const double t = std::min(1.0, elapsed / ms);
        // Halfway through the time, t = 0.5 gives k = 1 - 0.125 = 0.875, so most of the way is
        // already covered.
        const double k = 1 - std::pow(1 - t, 3);  // slows down towards the end
        auto map = s->GetScrollViewByName("worldmap");
        map->JumpToPercentHorizontal(fromX + (toX - fromX) * k);
        map->JumpToPercentVertical(fromY + (toY - fromY) * k);
        if (t >= 1) {
            s->GetMenuState().GetTasks().Remove(kScrollTask);
            co_return;
        }
    }
}

// Writes the world's price in jam and emeralds on a button and marks what the player is short of
// in red with a faded icon. It can be called again at any balance, as the text, colours and
// opacity are all set anew.
void WorldMap::SetImagesForButton(const std::shared_ptr<Button>& button, bool jamShort, bool emeraldShort) {
    auto picture = button->GetSprite();
    const Vec2 size = picture->GetContentSize();
    TablePtr world = G().global ? G().global->GetTable("world") : nullptr;
    // Finds the label by id and creates it only the first time, so repeated calls reuse the same
    // nodes. fx is a fraction of the image's width. The icon helper below works the same way.
    auto label = [&](const char* id, double size_, double fx) {
        auto l = std::dynamic_pointer_cast<Label>(picture->GetChildByName(id));
        if (!l) {
            LabelParams lp;
            lp.id = id;
            lp.string = "";
            lp.size = size_;
            lp.anchor = Vec2{0.5, 0.5};
            l = Label::Create(lp);
            l->EnableOutline({40, 25, 10, 255}, 3);
            l->SetPixelPosition(size.x * fx, size.y * 0.5);
            picture->AddChild(l, 2);
        }
        return l;
    };
    auto icon = [&](const char* id, const Rect& cell, double fx) {
        auto s = picture->GetChildByName(id);
        if (!s) {
            SpriteParams sp;
            sp.id = id;
            sp.texture = "kitchen-items.png";
            sp.rect = cell;
            sp.scale = 0.6;
            sp.anchor = Vec2{0.5, 0.5};
            s = Sprite::Create(sp);
            s->SetPixelPosition(size.x * fx, size.y * 0.5);
            picture->AddChild(s, 2);
        }
        return s;
    };
    auto cost = label("cost", 35, 0.18);
    auto jam = icon("image", {0.9375, 0, 0.0625, 0.142857143}, 0.36);
    label("plus", 55, 0.5)->SetString("+");
    auto emerald = label("emerald", 35, 0.64);
    auto gem = icon("image2", {0.9375, 0.428571429, 0.0625, 0.142857143}, 0.82);
    cost->SetString(std::to_string(WorldUnlock::Price(world)));
    emerald->SetString(std::to_string(WorldUnlock::EmeraldPrice(world)));
    cost->SetTextColor(jamShort ? kRed : kWhite);
    jam->SetOpacity(jamShort ? 100 : 255);
    emerald->SetTextColor(emeraldShort ? kRed : kWhite);
    gem->SetOpacity(emeraldShort ? 100 : 255);
}

// Shows either the "yes" button or the plate with the missing amounts, never both. With a price of
// 30 jam and 2 emeralds and a balance of 40 and 1, the plate appears with the jam in white and the
// emeralds in red.
void WorldMap::UpdateJamLabels() {
    TablePtr world = G().global ? G().global->GetTable("world") : nullptr;
    TablePtr player = G().data ? G().data->GetTable("player") : nullptr;
    const double jam = player ? player->GetNumber("jam") : 0,
                 emeralds = player ? player->GetNumber("emerald") : 0;
    const int price = WorldUnlock::Price(world), emerald = WorldUnlock::EmeraldPrice(world);
    auto yes = GetButtonByName("yes");
    shortPlate_->SetScale(1.2);
    if (jam < price || emeralds < emerald) {
        yes->SetVisible(false);
        shortPlate_->SetVisible(true);
        SetImagesForButton(shortPlate_, jam < price, emeralds < emerald);
    } else {
        yes->SetVisible(true);
        SetImagesForButton(yes, false, false);
        shortPlate_->SetVisible(false);
    }
}

// The purchase itself happens here at once, and PurchaseTask only plays it out. Nothing happens
// when WorldUnlock::Buy gives no result.
void WorldMap::Buy() {
    TaskTable& tasks = GetMenuState().GetTasks();
    // While the last purchase is still being shown a second press is dropped.
    if (tasks.Has("Unlock-map-animation")) return;
    TablePtr world = G().global ? G().global->GetTable("world") : nullptr;
    const auto bought = WorldUnlock::Buy(world, G().data, G().GUIDS);
    if (!bought) return;
    // Paid, unlocked and saved before anything moves: leaving now loses nothing and gets nothing free.
    SaveData();
    ScreenName(world->GetText("uid") + "Map");
    Log("WorldMap: bought " + world->GetText("uid"));
    // The amounts taken are the differences between the old and new balances, so the count-down on
    // screen matches the booking: 40 down to 15 counts off 25.
    tasks.Start("Unlock-map-animation",
                PurchaseTask(std::static_pointer_cast<WorldMap>(shared_from_this()), bought->oldJam,
                             bought->oldEmerald, bought->oldJam - bought->newJam,
                             bought->oldEmerald - bought->newEmerald));
}

// Counts both balances down, pulses the jam label and slides the banner away. The foreground
// labels are held strongly, so the count can go on if the screen goes; the screen is locked again
// before each step that needs it.
Task WorldMap::PurchaseTask(std::weak_ptr<WorldMap> self, int oldJam, int oldEmerald, int price,
                            int emerald) {
    TaskTable* tasks = nullptr;
    std::shared_ptr<Label> jamLabel, emeLabel;
    {
        auto s = self.lock();
        if (!s) co_return;
        tasks = &s->GetMenuState().GetTasks();
        if (auto fg = s->GetMenuState().GetForeground()) {
            jamLabel = fg->GetLabelByName("jam");
            emeLabel = fg->GetLabelByName("eme");
        }
    }
    Sound("data/game/sounds/count-score-menu.mp3", true);
    double elapsed = 0;
    while (elapsed < WorldUnlock::kCountMs) {
        co_await Yield();
        elapsed += Delta();
        if (jamLabel) jamLabel->SetString(std::to_string(WorldUnlock::CountedValue(oldJam, price, elapsed)));
        if (emeLabel)
            emeLabel->SetString(std::to_string(WorldUnlock::CountedValue(oldEmerald, emerald, elapsed)));
    }
    // Writes the final amounts outright, so the labels end on the right figures whatever the last
    // frame of the count showed.
    if (jamLabel) jamLabel->SetString(std::to_string(oldJam - price));
    if (emeLabel) emeLabel->SetString(std::to_string(oldEmerald - emerald));
    // The counting sound loops and would not end by itself. It is stopped before the next sound,
    // which would otherwise be cut off too.
    if (G().audio) G().audio->StopSounds();
    Sound("data/game/sounds/jam.mp3");
    if (jamLabel) {
        // Growing and shrinking share one task name, so the first has to end before the second
        // starts.
        Transition::EaseOutCubic(*tasks, "jam-scale", jamLabel, "scale", 1.2, 310);
        while (tasks->Has("jam-scale")) co_await Yield();
        Transition::EaseOutCubic(*tasks, "jam-scale", jamLabel, "scale", 1, 310);
        while (tasks->Has("jam-scale")) co_await Yield();
    }
    std::shared_ptr<Sprite> banner;
    {
        auto s = self.lock();
        if (!s) co_return;
        s->GetMenuState().AddJamRibbons();
        banner = s->GetSpriteByName("banner");
    }
    // x = -1 lies beyond the left edge, as the screen is 1 wide. The banner is hidden only after
    // it has left, and ChangeMapTask puts it back to the right for the next locked world.
    Transition::EaseInOutCubic(*tasks, "bought-map-transition-x", banner, "x", -1, 800);
    Sound("data/game/sounds/achievement.mp3");
    while (tasks->Has("bought-map-transition-x")) co_await Yield();
    auto s = self.lock();
    if (!s) co_return;
    banner->SetVisible(false);
    s->GetButtonByName("background")->SetVisible(false);
    // The placeholder achievement manager is passed over; only a real one counts the bought map.
    if (G().achievements && !G().achievementManagerIsPlaceholder)
        G().achievements->IncrementAchievementByStep("unlockFirst", "map");
    tasks->Remove("Unlock-map-animation");
}

void WorldMap::SpawnCharacters(TaskTable& tasks) {
    if (characterGenerator_) characterGenerator_->SpawnCharacters(tasks, GetScrollViewByName("worldmap"));
}

// Tests whether the change can work before anything moves: the target world must have an open
// track. An unknown key means the free world.
void WorldMap::ChangeMap(TaskTable& tasks, const std::string& worldKey) {
    // While one change is running, further presses are dropped.
    if (tasks.Has("add-loading-clouds")) return;
    const std::string key = KnownWorld(worldKey);
    CatalogueContext c = Catalogue();
    // Only this local copy of the context points to the target world, so the lookup looks there
    // while the current world stays in place.
    c.world = c.worlds ? c.worlds->GetTable(key) : nullptr;
    TablePtr last = c.world ? TrackCatalogue::GetLastUnlockedTrack(c) : nullptr;
    if (!last || last->GetNumber("index") <= 0) {
        Log("WorldMap: " + key + " has no open track; the world stays");
        return;
    }
    tasks.Start("add-loading-clouds",
                ChangeMapTask(std::static_pointer_cast<WorldMap>(shared_from_this()), &tasks, key));
}

// Closes the clouds over the map, swaps the world behind them and opens them again. The swap runs
// without a yield in between, so no frame shows a half-built map.
Task WorldMap::ChangeMapTask(std::weak_ptr<WorldMap> self, TaskTable* tasks, std::string worldKey) {
    std::shared_ptr<ScrollView> map;
    std::shared_ptr<Button> cloud1, cloud2;
    {
        auto s = self.lock();
        if (!s) co_return;
        // Stops the drop-ins first, so that none lands during the change and selects a track of
        // the old world.
        s->ClearAnimations();
        TablePtr tutorials = Tutorials();
        if (tutorials && tutorials->GetBool("firstGame")) s->GetMenuState().RemoveTutorialFirstGame();
        map = s->GetScrollViewByName("worldmap");
        cloud1 = s->GetButtonByName("cloud1");
        cloud2 = s->GetButtonByName("cloud2");
    }
    Transition::EaseInOutCubic(*tasks, "cloud-loading-scale-map", map, "scale", 0.5, 500);
    Transition::EaseOutCubic(*tasks, "cloud-loading-move-1", cloud1, "x", 0.5, 400);
    Transition::EaseOutCubic(*tasks, "cloud-loading-move-2", cloud2, "x", 0.5, 400);
    // The wait ends with the first of the three tweens. The clouds take 400 ms and the map 500, so
    // the clouds decide.
    while (tasks->Has("cloud-loading-scale-map") && tasks->Has("cloud-loading-move-1") &&
           tasks->Has("cloud-loading-move-2"))
        co_await Yield();
    bool locked = false;
    {
        auto s = self.lock();
        if (!s) co_return;
        s->GetButtonByName("background")->SetVisible(false);
        auto banner = s->GetSpriteByName("banner");
        // Hidden before MakeWorld, which shows the banner only for a locked world. Its visibility
        // afterwards then tells whether the new world is locked.
        banner->SetVisible(false);
        // Parks the banner beyond the right edge, from where it slides in to 0.45 at the end.
        banner->SetX(2);
        if (worldKey.empty()) worldKey = kFreeWorld;
        for (const auto& button : s->trackButtons_) {
            // Has to run while the old buttons and halos are still on the map, because it finds
            // the halo and its tasks by the button's id.
            s->RemoveAnimateTrackUnlock(button);
            // No task may keep working on a button that is about to go.
            s->DropTrackTasks(button->GetId());
        }
        s->GetMenuState().GetTasks().Remove(kScrollTask);
        s->characterGenerator_->RemoveCharacters(*tasks);
        auto inner = map->GetInnerContainer();
        // A copy of the list, because removing a child changes the container that is being walked.
        // The character generator is kept; its characters were removed just before.
        const std::vector<NodePtr> children = inner->GetChildren();
        for (const NodePtr& child : children)
            if (child->GetId() != "characterGen") inner->RemoveChild(child);
        // From here the order counts: the new world is built, a track in it selected, the
        // characters placed and only then the labels updated, since UpdateLabels needs the new
        // buttons and the new selection.
        s->MakeWorld(worldKey, false);
        const CatalogueContext c = Catalogue();
        TrackCatalogue::SelectTrack(c, "random", std::nullopt);
        s->SpawnCharacters(*tasks);
        s->UpdateLabels();
        map->SetScale(0.5);
        locked = s->IsBannerShown();
        banner->SetVisible(locked);
    }
    // Keeps the clouds closed for another half second before they part.
    double elapsed = 0;
    while (elapsed <= 500) {
        co_await Yield();
        elapsed += Delta();
    }
    std::shared_ptr<Sprite> banner;
    if (auto s = self.lock()) banner = s->GetSpriteByName("banner");
    if (!banner) co_return;
    // The clouds leave on opposite sides, to x = -1 and x = 2, both outside the screen, where they
    // are ready for the next change.
    Transition::EaseInCubic(*tasks, "cloud-loading-move-1", cloud1, "x", -1, 1000);
    Transition::EaseInCubic(*tasks, "cloud-loading-move-2", cloud2, "x", 2, 1000);
    Transition::EaseInOutCubic(*tasks, "cloud-loading-scale-map", map, "scale", 1, 800);
    Transition::EaseOutCubic(*tasks, "cloud-loading-move-banner", banner, "x", 0.45, 1200);
    banner->SetVisible(locked);
    while (tasks->Has("cloud-loading-scale-map") && tasks->Has("cloud-loading-move-1") &&
           tasks->Has("cloud-loading-move-2") && tasks->Has("cloud-loading-move-banner"))
        co_await Yield();
    // Frees the name, so that ChangeMap accepts a new change.
    tasks->Remove("add-loading-clouds");
}

}  // namespace Vesk
