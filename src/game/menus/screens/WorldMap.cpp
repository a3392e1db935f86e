#include "game/menus/screens/WorldMap.h"

#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "game/Globals.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
std::string Translate(const std::string& key) {
    return G().localizer ? G().localizer->GetString(key) : key;
}
}  // namespace

WorldMap::WorldMap() : MenuScreen("Vesk.WorldMap") {}

std::shared_ptr<WorldMap> WorldMap::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<WorldMap>();
    screen->Build(params, "WorldMap");
    auto map = screen->GetScrollViewByName("worldmap");
    map->SetContentSize({Units::ToPixels(1), Units::ToPixels(Units::GetTop())});
    map->SetInnerContainerSize(map->GetContentSize());
    if (auto picture = screen->GetSpriteByName("map")) {
        const Vec2 size = picture->GetContentSize();
        if (size.x > 0 && size.y > 0) {
            picture->SetScaleX(map->GetContentSize().x / size.x);
            picture->SetScaleY(map->GetContentSize().y / size.y);
        }
    }
    return screen;
}

std::shared_ptr<Button> WorldMap::GetTrackButton(const std::string& trackUid) const {
    if (!trackLayer_) return nullptr;
    return std::dynamic_pointer_cast<Button>(trackLayer_->GetChildByName(trackUid));
}

void WorldMap::UpdateLabels() {
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    auto map = GetScrollViewByName("worldmap");
    const std::string areaUid = G().data ? G().data->GetText("selectedArea") : "";
    TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
    TablePtr area = areas ? areas->GetTable(areaUid) : nullptr;
    if (auto label = GetLabelByName("area-name"))
        label->SetString(area ? Translate(area->GetText("name")) : "");
    if (trackLayer_) trackLayer_->RemoveFromParent();
    NodeParams lp;
    lp.id = "tracks";
    trackLayer_ = Node::Create(lp);
    map->AddChild(trackLayer_, 5);
    shownArea_ = areaUid;
    TablePtr tracks = area ? area->GetTable("tracks") : nullptr;
    if (!tracks) return;
    TablePtr selected = G().global ? G().global->GetTable("selectedTrack") : nullptr;
    const double width = Units::ToNormalized(map->GetContentSize().x);
    const double height = Units::ToNormalized(map->GetContentSize().y);
    std::weak_ptr<WorldMap> weak = std::static_pointer_cast<WorldMap>(shared_from_this());
    for (const auto& [key, value] : tracks->Entries()) {
        TablePtr track = value.AsTable();
        if (!track) continue;
        TablePtr mapPlace = track->GetTable("map");
        TablePtr position = mapPlace ? mapPlace->GetTable("position") : nullptr;
        if (!position) continue;
        const std::string uid = track->GetText("uid");
        ButtonParams bp;
        bp.id = uid;
        bp.anchor = Vec2{0.5, 0.5};
        bp.x = position->GetNumber("x") * width;
        bp.y = position->GetNumber("y") * height;
        bp.normal.image = "map/track-buttons.png";
        bp.normal.rect = Rect{0, 0, 0.25, 1};
        bp.scale = 0.8;
        auto button = Button::Create(bp);
        trackLayer_->AddChild(button, 1);
        const bool locked = TrackCatalogue::IsLocked(c, track);
        if (locked) button->GetSprite()->SetOpacity(130);
        LabelParams tp;
        tp.string = std::to_string(static_cast<int>(track->GetNumber("index")));
        tp.size = 40;
        tp.anchor = Vec2{0.5, 0.5};
        auto number = Label::Create(tp);
        number->EnableOutline({40, 25, 10, 255}, 3);
        number->SetPixelPosition(button->GetContentSize().x * 0.85, button->GetContentSize().y * 0.15);
        button->AddChild(number, 2);
        if (selected && selected->GetText("uid") == uid &&
            TrackCatalogue::GetAreaByIndex(c, static_cast<int>(selected->GetNumber("index")))
                    .value_or(AreaRef{})
                    .uid == areaUid) {
            SpriteParams mp;
            mp.id = "selected-marker";
            mp.file = "ui/star.png";
            mp.anchor = Vec2{0.5, 0};
            mp.scale = 0.7;
            auto marker = Sprite::Create(mp);
            marker->SetPixelPosition(button->GetContentSize().x / 2, button->GetContentSize().y * 0.8);
            button->AddChild(marker, 3);
        }
        button->SetTouchHandler([weak, uid](Button& b, TouchPhase phase, const TouchEvent&) {
            b.UpdateButton(b, phase);
            if (phase != TouchPhase::Ended) return;
            if (auto s = weak.lock()) s->PressTrack(uid);
        });
    }
}

void WorldMap::PressTrack(const std::string& trackUid) {
    states::MenuState& hub = GetMenuState();
    const std::string areaUid = shownArea_;
    Log("WorldMap: track " + areaUid + "/" + trackUid);
    hub.SelectTrack(trackUid, areaUid);
    if (auto selection = hub.GetTrackSelection()) selection->Show();
    UpdateLabels();
}

void WorldMap::UpdateJamLabels() {}

void WorldMap::SpawnCharacters(TaskTable&) {}

void WorldMap::ClearAnimations() {}

void WorldMap::MoveToMapPosition(double x, double y, double seconds) {
    Log("WorldMap: move to " + std::to_string(x) + ", " + std::to_string(y) + " in " +
        std::to_string(seconds) + " s");
}

}  // namespace Vesk
