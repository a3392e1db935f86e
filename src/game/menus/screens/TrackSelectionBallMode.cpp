// Ball mode on the track selection: the buy button and its panel, the badge of a held unlock, and
// the purchase with its count-down.
#include <algorithm>
#include <cmath>

#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "engine/xml/DataConverter.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/TrackSelectionInterface.h"
#include "game/raceui/LoadingScreen.h"
#include "game/states/MenuState.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/ui/Label.h"
#include "platform/Log.h"

namespace Vesk {

namespace {

// Rects hold x, y, width and height as fractions of the sheet. Cells here are 1/16 wide and 1/7
// high, so 0.3125 is column 5 and 0.714285714 is row 5, both counted from zero.
constexpr Rect kOkStart{0.3125, 0.714285714, 0.0625, 0.142857143};
constexpr Rect kOkTick{0.25, 0.714285714, 0.0625, 0.142857143};
constexpr Rect kOkCross{0.3125, 0.857142857, 0.0625, 0.142857143};
constexpr Rect kBadgeWon{0, 0, 0.33333333, 0.5};
constexpr Rect kBadgeNone{0, 0.5, 0.33333333, 0.5};
constexpr Rect kPipFilled{0.33333, 0.5, 0.3333, 0.5};
constexpr Rect kPipEmpty{0.66666, 0.5, 0.3333, 0.5};

TablePtr Player() {
    return G().data ? G().data->Ensure("player") : nullptr;
}

// Without a player table the balance counts as 0, so the price checks refuse instead of reading
// through null.
double Amount(const std::string& kind) {
    TablePtr p = Player();
    return p ? p->GetNumber(kind) : 0;
}

// Rounds down, so a label does not show more than the player has: 7.9 gives "7".
std::string Whole(double n) {
    return std::to_string(static_cast<long long>(std::floor(n)));
}

// Unlocks and medals are stored under "guid_" plus the guid that GUIDS holds for a name. A name
// without a guid gives nothing, so no caller can write an entry under a bare "guid_".
std::optional<std::string> GuidKeyOf(const std::string& name) {
    TablePtr id = G().GUIDS ? G().GUIDS->GetTable(name) : nullptr;
    if (!id || id->GetText("guid").empty()) return std::nullopt;
    return "guid_" + id->GetText("guid");
}

void PlaySound(const std::string& file) {
    if (Audio* audio = G().audio.get()) audio->PlaySound(file);
}

// Without a localizer the key itself becomes the text.
std::string Translate(const std::string& key) {
    return G().localizer ? G().localizer->GetString(key) : key;
}

// The stored difficulty may be a number or text. Anything else, or text that does not parse, gives
// 2. The result is cut to a whole number and held to 1..4: 3.7 becomes 3, 0 becomes 1 and 9
// becomes 4.
int Difficulty() {
    TablePtr s = G().global ? G().global->GetTable("selectedTrack") : nullptr;
    const Value v = s ? s->Get("ballDifficulty") : Value();
    double d = 2;
    if (v.IsNumber())
        d = v.AsNumber();
    else if (v.IsText() && !ParseNumber(v.AsText(), d))
        d = 2;
    // Has to come before the cast, since converting infinity or NaN to int is undefined.
    if (!std::isfinite(d)) d = 2;
    return std::clamp(static_cast<int>(d), 1, 4);
}

// Also false when there is no save data or the hub has no writer.
bool Save(states::MenuState& hub) {
    HubServices& s = hub.GetServices();
    return G().data && s.writeSaveData ? s.writeSaveData(G().data) : false;
}

}  // namespace

// Builds the one panel that serves both buying and inspecting, and returns it hidden for Create to
// attach. It is null when the description cannot be loaded, which is why the other ball methods
// test unlockBall_ first. The parsed document stays in a member because the element given to the
// panel is only a handle into it.
std::shared_ptr<Interface> TrackSelectionInterface::GetBallShopInterface(TaskTable& tasks) {
    ballDescription_ = Interface::LoadDescription(kBallDescription);
    if (!ballDescription_) {
        Log("TrackSelectionInterface: no ball mode panel " + std::string(kBallDescription));
        return nullptr;
    }
    InterfaceParams p;
    p.xml = ballDescription_->document_element();
    p.localZ = 20;
    auto panel = Interface::Create(p);
    std::weak_ptr<TrackSelectionInterface> weak =
        std::static_pointer_cast<TrackSelectionInterface>(shared_from_this());
    // These handlers are stored in the panel's own buttons, so a strong pointer would make the
    // panel keep itself alive.
    std::weak_ptr<Interface> weakPanel = panel;
    for (const char* id : {"no", "updateBackground"})
        OnRelease(panel->GetButtonByName(id), [weakPanel] {
            if (auto s = weakPanel.lock()) s->SetVisible(false);
        });
    OnRelease(panel->GetButtonByName("jam"), [weak] {
        auto s = weak.lock();
        // The balance is checked again on release, because the button's active state dates from
        // the last UpdateBall.
        if (!s || Amount("jam") < kJamPrice) return;
        auto fg = s->GetMenuState().GetForeground();
        s->AnimateBallBought(fg ? fg->GetLabelByName("jam") : nullptr, "jam", kJamPrice);
    });
    OnRelease(panel->GetButtonByName("emerald"), [weak] {
        auto s = weak.lock();
        if (!s || Amount("emerald") <= 0) return;
        auto fg = s->GetMenuState().GetForeground();
        s->AnimateBallBought(fg ? fg->GetLabelByName("eme") : nullptr, "emerald", kEmeraldPrice);
    });
    CoverScreen(*panel->GetButtonByName("updateBackground"));
    RotateObject(tasks, panel->GetSpriteByName("ball"), "rotate-track-ball", 0, -1200, 1200, 20);
    for (const char* id : {"jam", "emerald"}) {
        auto button = panel->GetButtonByName(id);
        auto image = button->GetSprite();
        if (!image) continue;
        SpriteParams sp;
        // UpdateBall finds the mark by this id and swaps its rect for the tick or the cross.
        sp.id = "ok";
        sp.file = "kitchen-items.png";
        sp.anchor = Vec2{0.5, 0.5};
        sp.rect = kOkStart;
        const Vec2 size = image->GetContentSize();
        // The mark sits at 17% of the image's width and half its height: pixel (34, 50) on an
        // image of 200 by 100.
        sp.x = Units::ToNormalized(size.x * 0.17);
        sp.y = Units::ToNormalized(size.y * 0.5);
        auto ok = Sprite::Create(sp);
        image->AddChild(ok, 1);
    }
    panel->GetSpriteByName("price1")->SetScale(0.7);
    panel->GetSpriteByName("price2")->SetScale(0.7);
    panel->SetVisible(false);
    return panel;
}

// Refreshes the two price marks on the panel, then the buy button and the badge for one track. A
// false result makes UpdateLabels stop before its tent and medal steps.
bool TrackSelectionInterface::UpdateBall(const std::string& area, const std::string& track) {
    if (unlockBall_) {
        for (auto [id, kind, price] :
             {std::tuple{"jam", "jam", kJamPrice}, {"emerald", "emerald", kEmeraldPrice}}) {
            auto button = unlockBall_->GetButtonByName(id);
            const bool payable = Amount(kind) >= price;
            if (auto image = button->GetSprite())
                if (auto ok = std::dynamic_pointer_cast<Sprite>(image->GetChildByName("ok")))
                    ok->SetRect(payable ? kOkTick : kOkCross);
            if (payable)
                button->Activate();
            else
                button->Deactivate();
        }
    }
    // Area "A" and track "Track1" give "A_Track1_ballUnlock" and "medal_A_Track1_ball". Both names
    // and "unlock_ball" must have a guid before any label of the track is touched.
    const std::string unlockName = area + "_" + track + "_ballUnlock";
    const std::string medalName = "medal_" + area + "_" + track + "_ball";
    const auto unlockKey = GuidKeyOf(unlockName), medalKey = GuidKeyOf(medalName),
               discovered = GuidKeyOf("unlock_ball");
    if (!unlockKey || !medalKey || !discovered) {
        Log("TrackSelectionInterface: no identifier for ball mode on " + area + "_" + track +
            "; the track's labels are left as they are");
        return false;
    }
    TablePtr guids = G().data ? G().data->Ensure("guids") : nullptr;
    if (!guids) return false;
    TablePtr unlock = guids->Ensure("unlock");
    TablePtr medals = guids->Ensure("medals");
    // The unlock is tested for truth, but the medal for being a number, because its value is also
    // the count shown beside the badge.
    const bool held = unlock->Get(*unlockKey).Truthy();
    const Value medal = medals->Get(*medalKey);
    auto badge = GetButtonByName("achievement-ball");
    auto badgeLabel = GetLabelByName("achievement-ball");
    auto buy = GetButtonByName("buyBall");
    if (held || medal.IsNumber()) {
        buy->SetVisible(false);
        // A medal won without the unlock counts as held: the unlock is written down.
        if (!held || !unlock->Get(*discovered).Truthy()) {
            unlock->Set(*unlockKey, true);
            unlock->Set(*discovered, true);
            Save(GetMenuState());
        }
        badge->SetVisible(true);
        badgeLabel->SetVisible(true);
    } else {
        // With neither unlock nor medal, the buy button needs two things: ball mode discovered and
        // the track open. A track that the catalogue does not find counts as locked.
        const CatalogueContext c = LoadingScreen::GameServices().catalogue;
        TablePtr s = G().global ? G().global->GetTable("selectedTrack") : nullptr;
        TablePtr record =
            s ? TrackCatalogue::GetTrackByIndex(c, static_cast<int>(s->GetNumber("index"))) : nullptr;
        const bool locked = !record || TrackCatalogue::IsLocked(c, record);
        buy->SetVisible(unlock->Get(*discovered).Truthy() && !locked);
        badge->SetVisible(false);
        badgeLabel->SetVisible(false);
        Log("Ball visible: false");
    }
    auto image = badge->GetSprite();
    if (medal.IsNumber()) {
        if (image) image->SetRect(kBadgeWon);
        badge->SetRotation(-10);
        badgeLabel->SetRotation(10);
        badgeLabel->SetString("x " + Whole(medal.AsNumber()));
    } else {
        Log("ball is nil " + medalName);
        if (image) image->SetRect(kBadgeNone);
        badgeLabel->SetString("x 0");
    }
    return true;
}

// Fills in what both ways of opening the panel share. Difficulty 3 fills three pips and writes
// "+300" and "+ 1 - 3"; difficulty 1 writes "+100" and a plain "+1", as there is no range to show.
void TrackSelectionInterface::SetBallInterfaceInfo() {
    if (!unlockBall_) return;
    const CatalogueContext c = LoadingScreen::GameServices().catalogue;
    const std::string area = G().data ? G().data->GetText("selectedArea") : "";
    TablePtr areas = c.world ? c.world->GetTable("areas") : nullptr;
    TablePtr areaTable = areas ? areas->GetTable(area) : nullptr;
    TablePtr s = G().global ? G().global->GetTable("selectedTrack") : nullptr;
    TablePtr track =
        s ? TrackCatalogue::GetTrackByIndex(c, static_cast<int>(s->GetNumber("index"))) : nullptr;
    unlockBall_->GetLabelByName("info")->SetString(
        (areaTable ? Translate(areaTable->GetText("name")) : area) + ": " +
        (track ? Translate(track->GetText("name")) : ""));
    const int difficulty = Difficulty();
    for (int i = 1; i <= 4; ++i)
        unlockBall_->GetSpriteByName("d" + std::to_string(i))
            ->SetRect(i <= difficulty ? kPipFilled : kPipEmpty);
    unlockBall_->GetLabelByName("price1")->SetString("+" + std::to_string(100 * difficulty));
    unlockBall_->GetLabelByName("price2")->SetString(difficulty == 1 ? "+1"
                                                                     : "+ 1 - " + std::to_string(difficulty));
}

// Makes both payment buttons visible each time, because inspecting hides them on this same panel.
void TrackSelectionInterface::OpenBuyBallInterface() {
    if (!unlockBall_) return;
    SetBallInterfaceInfo();
    unlockBall_->GetLabelByName("unlock")->SetString(unlockBallText_);
    unlockBall_->SetVisible(true);
    unlockBall_->GetButtonByName("jam")->SetVisible(true);
    unlockBall_->GetButtonByName("emerald")->SetVisible(true);
}

// Opens the same panel with the other heading and without the payment buttons, so nothing can be
// bought from the badge.
void TrackSelectionInterface::OpenInspectBallInterface() {
    if (!unlockBall_) return;
    SetBallInterfaceInfo();
    unlockBall_->GetLabelByName("unlock")->SetString(ballModeText_);
    unlockBall_->SetVisible(true);
    unlockBall_->GetButtonByName("jam")->SetVisible(false);
    unlockBall_->GetButtonByName("emerald")->SetVisible(false);
}

// Settles what is being bought before any time passes, hides the ways to buy it again and hands
// the rest to BuyTask. Without a track or a guid for its unlock nothing starts and nothing is
// paid.
void TrackSelectionInterface::AnimateBallBought(const std::shared_ptr<Label>& label, const std::string& kind,
                                                int price) {
    TaskTable& tasks = GetMenuState().GetTasks();
    // The task's name serves as the lock: a second press during the count-down is dropped, so the
    // price is taken once.
    if (tasks.Has(kBuyTask)) return;
    // The unlock belongs to the track on screen now, whatever is selected when it lands.
    const std::string area = G().data ? G().data->GetText("selectedArea") : "";
    TablePtr s = G().global ? G().global->GetTable("selectedTrack") : nullptr;
    const std::string track = s ? s->GetText("uid") : "";
    const auto unlockKey = GuidKeyOf(area + "_" + track + "_ballUnlock");
    if (track.empty() || !unlockKey) {
        Log("TrackSelectionInterface: no ball mode to buy on " + area + "_" + track);
        return;
    }
    if (unlockBall_) unlockBall_->SetVisible(false);
    GetButtonByName("buyBall")->SetVisible(false);
    auto self = std::static_pointer_cast<TrackSelectionInterface>(shared_from_this());
    tasks.Start(kBuyTask, BuyTask(self, &GetMenuState(), label, kind, price, *unlockKey));
}

// Static and holding the screen weakly, so payment and unlock still go through if the screen goes
// during the count. The hub is a plain pointer and must outlive the task, which runs in the hub's
// own table.
Task TrackSelectionInterface::BuyTask(std::weak_ptr<TrackSelectionInterface> weak, states::MenuState* hub,
                                      std::shared_ptr<Label> label, std::string kind, int price,
                                      std::string unlockKey) {
    TaskTable& tasks = hub->GetTasks();
    if (auto self = weak.lock()) {
        if (self->unlockBall_) self->unlockBall_->SetVisible(false);
        self->GetButtonByName("buyBall")->SetVisible(false);
    }

    // Used for the count-down on the label only; the payment below reads the balance again.
    const double before = Amount(kind);
    double elapsed = 0;
    int shown = 0;
    while (elapsed < 500) {
        co_await Yield();
        elapsed += Delta();
        // Whole units counted so far: for a price of 5, 250 ms gives floor(2.5) = 2. The cap at
        // 500 keeps a long last frame from counting past the price.
        const int c = static_cast<int>(std::floor(price * std::min(elapsed, 500.0) / 500));
        if (c != shown) PlaySound(kCountSound);
        shown = c;
        if (label) label->SetString(Whole(before - c));
    }
    // Comes before the payment sound, which it would otherwise cut off as well.
    if (Audio* audio = G().audio.get()) audio->StopSounds();
    // Payment and unlock go down in one write: a stop between them can lose neither. The price
    // comes off the balance of now, so jam the kitchen credited meanwhile stays.
    if (TablePtr player = Player()) player->Set(kind, player->GetNumber(kind) - price);
    if (G().data) G().data->Ensure("guids")->Ensure("unlock")->Set(unlockKey, true);
    // Shows the stored balance, which differs from before minus price when something was credited
    // during the count.
    if (label) label->SetString(Whole(Amount(kind)));
    hub->UpdateLabels();
    Save(*hub);
    PlaySound(kJamSound);

    if (label) {
        // Both tweens use this name, and its absence from the table tells that one has ended.
        // Waiting in between lets the label grow to 1.2 before it shrinks back.
        const std::string name = label->GetId() + "-scale";
        Transition::EaseOutCubic(tasks, name, label, "scale", 1.2, 310);
        while (tasks.Has(name)) co_await Yield();
        Transition::EaseOutCubic(tasks, name, label, "scale", 1.0, 310);
        while (tasks.Has(name)) co_await Yield();
    }
    // Reads the stored unlock again, which brings up the badge in place of the buy button if the
    // screen still exists.
    if (auto again = weak.lock()) again->UpdateLabels();
    PlaySound(kScaleSound);
    // Frees the name, so that the next purchase can start.
    tasks.Remove(kBuyTask);
}

}  // namespace Vesk
