/*
 * Shows the side panel whose entries switch the world map. Create lays out the entries and
 * attaches the touch handlers; the compass slides the panel in and out, and a tap on a world entry
 * stores the choice, saves it and asks the map to change. PressArea is a separate way in that
 * selects a track of a given area. Tasks, the map and saving come from the menu state, so that has
 * to exist before the panel is used.
 */
#include "game/menus/screens/AreaScrollView.h"

#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/screens/WorldMap.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

constexpr platform::Color kRed{209, 57, 55, 255};

// Null when there is no save data, player or tutorials table; callers read that as no tutorial
// pending.
TablePtr Tutorials() {
    TablePtr player = G().data ? G().data->GetTable("player") : nullptr;
    return player ? player->GetTable("tutorials") : nullptr;
}

bool ChangeWorldTutorialPending() {
    TablePtr t = Tutorials();
    return t && t->GetBool("changeWorldMap");
}

bool IsSpacer(const std::string& id) {
    return id == "empty" || id == "empty-bottom";
}

bool IsWorldEntry(const std::string& id) {
    return id == "Fennokhouse" || id == "ZappelsIsland";
}

}  // namespace

AreaScrollView::AreaScrollView() : MenuScreen("Vesk.AreaScrollView") {}

// Use this instead of the constructor alone: the layout is built here, and the handlers and slides
// need a screen owned by a shared_ptr.
std::shared_ptr<AreaScrollView> AreaScrollView::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<AreaScrollView>();
    screen->Build(params, "AreaScrollView interface");
    auto list = screen->GetScrollViewByName("area-scroll");
    auto beam = screen->GetSpriteByName("area-scroll-beam-middle");
    auto compass = screen->GetButtonByName("compass");
    auto mark = screen->GetLabelByName("new");
    // The mark draws attention to the island entry only while the change-world tutorial is
    // pending.
    if (ChangeWorldTutorialPending()) {
        mark->SetTextColor(kRed);
        mark->SetRotation(-12);
        mark->EnableOutline({60, 20, 20, 255}, 2);
        mark->SetVisible(true);
    } else {
        mark->SetVisible(false);
    }
    screen->SetX(kClosedX);
    compass->SetRotation(-90);
    beam->SetRotation(90);

    std::vector<std::shared_ptr<Button>> entries;
    for (const NodePtr& child : list->GetInnerContainer()->GetChildren())
        if (auto b = std::dynamic_pointer_cast<Button>(child)) entries.push_back(b);
    // The last entry sets the size for the whole list, so the layout counts on entries of equal
    // size. The check also keeps back() from being called on an empty list.
    if (!entries.empty()) {
        const double aspect = Units::GetAspectCoefficient();
        const Vec2 last = entries.back()->GetContentSize();
        const double w = last.x * aspect, h = last.y * aspect;
        const double contentH = h * static_cast<double>(entries.size());
        list->SetContentSize({w, Units::ToPixels(Units::GetTop())});
        list->SetInnerContainerSize({w, contentH});
        for (std::size_t i = 0; i < entries.size(); ++i) {
            entries[i]->SetAnchor({0, 0});
            // Entries are stacked from the top while y counts from the bottom: with three entries
            // of height 100 the content is 300 high and they sit at 200, 100 and 0.
            entries[i]->SetPixelPosition(0, contentH - static_cast<double>(i + 1) * h);
        }
        // The mark sits on the island entry's upper corner.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i]->GetId() == "ZappelsIsland")
                mark->SetPixelPosition(list->GetPixelX() + list->GetInnerContainer()->GetPixelX() + w * 0.3,
                                       list->GetPixelY() + list->GetInnerContainer()->GetPixelY() +
                                           entries[i]->GetPixelY() + h * 0.92);
        // The beam runs down the list's left side.
        beam->SetPixelPosition(list->GetPixelX(), beam->GetPixelY());
    }
    TablePtr world = G().global ? G().global->GetTable("world") : nullptr;
    TablePtr areas = world ? world->GetTable("areas") : nullptr;
    // The handlers live in the screen's own children; a strong pointer in them would form a cycle
    // and keep the screen alive for good.
    std::weak_ptr<AreaScrollView> weak = screen;
    for (const auto& entry : entries) {
        const std::string id = entry->GetId();
        if (IsSpacer(id)) continue;
        auto picture = entry->GetChildByName("area");
        if (IsWorldEntry(id)) {
            // The entry scales its own picture; no button sound.
            entry->SetTouchHandler([weak, id](Button& b, TouchPhase phase, const TouchEvent&) {
                auto pic = b.GetChildByName("area");
                // The picture grows while held and has to shrink on both Cancelled and Ended, or
                // it would stay enlarged after a touch that slid away.
                if (phase == TouchPhase::Began && pic) pic->SetScale(1.1);
                if (phase == TouchPhase::Cancelled && pic) pic->SetScale(1);
                if (phase != TouchPhase::Ended) return;
                if (pic) pic->SetScale(1);
                if (auto s = weak.lock()) s->TapEntry(id);
            });
        } else {
            // Entries for areas that are not worlds take touches without acting on them.
            entry->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});
        }
        TablePtr area = areas ? areas->GetTable(id) : nullptr;
        // Only an area found in the current world and not enabled is greyed. An entry with no
        // record there keeps its colours.
        if (area && !area->GetBool("enabled") && picture) {
            picture->SetColor({150, 150, 150, 255});
            if (Services().grayShader) picture->SetShader(Services().grayShader());
        }
    }
    compass->SetTouchHandler([weak](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        // The panel reacts when the touch begins, unlike the entries, which wait for the release.
        if (phase != TouchPhase::Began) return;
        if (auto s = weak.lock()) s->ToggleOpen();
    });
    return screen;
}

// The task name is the one ToggleOpen checks, so both must change together.
void AreaScrollView::Slide(double x) {
    Transition::EaseInOutQuad(GetMenuState().GetTasks(), GetId() + "-toggle",
                              std::static_pointer_cast<Node>(shared_from_this()), "x", x, kSlideMs);
}

void AreaScrollView::ToggleOpen() {
    // Presses during a running slide are ignored, so two tweens never pull on x at once through
    // the compass.
    if (GetMenuState().GetTasks().Has(GetId() + "-toggle")) return;
    // The direction comes from the actual position, not from isOpen_: the open place is 0, and the
    // small tolerance lets a tiny remainder still count as open.
    if (GetX() >= 0.01)
        Open();
    else
        Close();
}

void AreaScrollView::Open() {
    // The flag changes as the slide starts, so it tells where the panel is heading rather than
    // where it is.
    isOpen_ = true;
    Slide(0);
}

void AreaScrollView::Close() {
    isOpen_ = false;
    Slide(kClosedX);
}

void AreaScrollView::TapEntry(const std::string& entryId) {
    if (!IsWorldEntry(entryId)) return;
    const std::string target = entryId == "ZappelsIsland" ? WorldMap::kIslandWorld : WorldMap::kFreeWorld;
    // Done before the check for the current world, so tapping the island ends the tutorial even if
    // its map is already selected.
    if (entryId == "ZappelsIsland" && ChangeWorldTutorialPending()) {
        GetLabelByName("new")->SetVisible(false);
        GetMenuState().RemoveTutorialChangeWorldMap();
    }
    if (G().data) G().data->Set("selectedArea", entryId);
    if (GetMenuState().GetServices().writeSaveData) GetMenuState().GetServices().writeSaveData(G().data);
    // The chosen area is stored by now; if its world is already selected, neither the map change
    // nor the sound follows.
    if (G().data && G().data->GetText("selectedWorld") == target) return;
    Log("AreaScrollView: to " + target);
    if (auto map = GetMenuState().GetWorldMap()) map->ChangeMap(GetMenuState().GetTasks(), target);
    if (G().audio) G().audio->PlaySound("data/game/sounds/area-selection.mp3");
}

// Null when no entry has that name or when the child is not a button.
std::shared_ptr<Button> AreaScrollView::GetAreaButton(const std::string& areaUid) const {
    auto list = GetScrollViewByName("area-scroll");
    return std::dynamic_pointer_cast<Button>(list->GetInnerContainer()->GetChildByName(areaUid));
}

// Selects a track without a tap on the list. With tracks 4, 5 and 6 and only 6 locked it picks 5;
// with all of them locked it picks 4. An area without a tracks table returns false and changes
// nothing.
bool AreaScrollView::PressArea(const std::string& areaUid) {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
    TablePtr area = areas ? areas->GetTable(areaUid) : nullptr;
    TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
    if (!tracks) {
        Log("AreaScrollView: no tracks in area " + areaUid);
        return false;
    }
    // The highest open track of the area, else its first.
    TablePtr pick, first;
    // One pass finds both candidates, because table order need not follow the index: `first` is
    // the lowest index, `pick` the highest unlocked one.
    for (const auto& [key, value] : tracks->Entries()) {
        TablePtr track = value.AsTable();
        if (!track) continue;
        if (!first || track->GetNumber("index") < first->GetNumber("index")) first = track;
        if (!TrackCatalogue::IsLocked(c, track) &&
            (!pick || track->GetNumber("index") > pick->GetNumber("index")))
            pick = track;
    }
    if (!pick) pick = first;
    if (G().data) G().data->Set("selectedArea", areaUid);
    // With an empty tracks table there is nothing to select: the area is still stored, but the
    // result is false.
    if (pick) GetMenuState().SelectTrack(pick->GetText("uid"), areaUid);
    return pick != nullptr;
}

}  // namespace Vesk
