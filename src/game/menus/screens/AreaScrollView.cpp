#include "game/menus/screens/AreaScrollView.h"

#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/menus/screens/WorldMap.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
constexpr double kClosedX = 1.3;
constexpr double kOpenX = 0;
}  // namespace

AreaScrollView::AreaScrollView() : MenuScreen("Vesk.AreaScrollView") {}

std::shared_ptr<AreaScrollView> AreaScrollView::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<AreaScrollView>();
    screen->Build(params, "AreaScrollView");
    std::weak_ptr<AreaScrollView> weak = screen;
    OnRelease(screen->GetButtonByName("compass"), [weak] {
        if (auto s = weak.lock()) s->IsOpen() ? s->Close() : s->Open();
    });
    OnRelease(screen->GetButtonByName("ZappelsIsland"), [weak] {
        auto s = weak.lock();
        if (!s) return;
        Log("AreaScrollView: the island");
        TablePtr player = G().data ? G().data->GetTable("player") : nullptr;
        TablePtr tutorials = player ? player->GetTable("tutorials") : nullptr;
        if (tutorials && tutorials->GetBool("changeWorldMap"))
            s->GetMenuState().RemoveTutorialChangeWorldMap();
    });
    screen->BuildAreaButtons();
    return screen;
}

void AreaScrollView::BuildAreaButtons() {
    NodeParams lp;
    lp.id = "areas";
    lp.x = kClosedX;
    list_ = Node::Create(lp);
    AddChild(list_, 3);
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
    if (!areas) return;
    const double top = Units::GetTop();
    int n = 0;
    std::weak_ptr<AreaScrollView> weak = std::static_pointer_cast<AreaScrollView>(shared_from_this());
    for (const auto& [key, value] : areas->Entries()) {
        TablePtr area = value.AsTable();
        if (!area || !key.IsText()) continue;
        const std::string uid = key.AsText();
        ButtonParams bp;
        bp.id = uid;
        bp.anchor = Vec2{0.5, 0.5};
        bp.x = 0.8;
        bp.y = top * (0.78 - 0.12 * n);
        bp.normal.image = "ui/button-wide-blue.png";
        bp.scale = 0.55;
        auto button = Button::Create(bp);
        list_->AddChild(button, 1);
        LabelParams tp;
        tp.string = area->GetText("name");
        tp.size = 44;
        tp.anchor = Vec2{0.5, 0.5};
        auto name = Label::Create(tp);
        name->SetPixelPosition(button->GetContentSize().x / 2, button->GetContentSize().y / 2);
        button->AddChild(name, 2);
        button->SetTouchHandler([weak, uid](Button& b, TouchPhase phase, const TouchEvent&) {
            b.UpdateButton(b, phase);
            if (phase != TouchPhase::Ended) return;
            if (auto s = weak.lock()) s->PressArea(uid);
        });
        ++n;
    }
}

std::shared_ptr<Button> AreaScrollView::GetAreaButton(const std::string& areaUid) const {
    return list_ ? std::dynamic_pointer_cast<Button>(list_->GetChildByName(areaUid)) : nullptr;
}

void AreaScrollView::Open() {
    open_ = true;
    Transition::EaseOutCubic(GetMenuState().GetTasks(), "area-list-slide", list_, "x", kOpenX, kSlideMs);
}

void AreaScrollView::Close() {
    open_ = false;
    Transition::EaseInCubic(GetMenuState().GetTasks(), "area-list-slide", list_, "x", kClosedX, kSlideMs);
}

void AreaScrollView::PressArea(const std::string& areaUid) {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
    TablePtr area = areas ? areas->GetTable(areaUid) : nullptr;
    TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
    if (!tracks) {
        Log("AreaScrollView: no tracks in area " + areaUid);
        return;
    }
    // The highest open track of the area, else its first.
    TablePtr pick;
    for (const auto& [key, value] : tracks->Entries()) {
        TablePtr track = value.AsTable();
        if (!track) continue;
        const bool better =
            !pick ||
            (!TrackCatalogue::IsLocked(c, track) &&
             (TrackCatalogue::IsLocked(c, pick) || track->GetNumber("index") > pick->GetNumber("index")));
        const bool earlier = pick && TrackCatalogue::IsLocked(c, pick) &&
                             TrackCatalogue::IsLocked(c, track) &&
                             track->GetNumber("index") < pick->GetNumber("index");
        if (better || earlier) pick = track;
    }
    if (G().data) G().data->Set("selectedArea", areaUid);
    if (pick) GetMenuState().SelectTrack(pick->GetText("uid"), areaUid);
    if (auto map = GetMenuState().GetWorldMap()) map->UpdateLabels();
    Close();
}

}  // namespace Vesk
