/*
 * Builds the hat panel and connects its buttons, labels and skeleton to two models: HatRolls,
 * which draws the prizes, and HatVideos, which runs the rewarded video. Presses go from the
 * buttons to the models, and results come back through two adapters: Hub passes prizes on to the
 * menu state, VideoView changes this screen's widgets. Both models put their tasks in the screen's
 * own table, which a driver task on the hub's table steps. Construction order matters, because the
 * models hold raw pointers to the adapters and the table. A per-frame watcher refreshes the labels
 * whenever the panel changes from closed to open.
 */
#include "game/menus/screens/HatInterface.h"

#include <cmath>
#include <vector>

#include "engine/core/Error.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/tween/NodeAnimations.h"
#include "game/Globals.h"
#include "game/adverts/AdManager.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/MenuNetworkTime.h"
#include "game/menus/screens/ScreenTaskDriver.h"
#include "game/progression/CharacterData.h"
#include "game/progression/HatRolls.h"
#include "game/progression/HatVideos.h"
#include "game/save/DataTable.h"
#include "game/states/MenuState.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

// Without a localizer the key itself is returned, so a label still shows something.
std::string Translate(const std::string& key) {
    return G().localizer ? G().localizer->GetString(key) : key;
}

// The load indicator as the video task turns it.
class SpinnerNode : public VideoAdSpinner {
public:
    // Holds the node weakly, so a video task that runs longer than the node does no harm: writes
    // are dropped and the rotation reads as 0.
    explicit SpinnerNode(std::weak_ptr<Node> node) : node_(std::move(node)) {}
    void SetVisible(bool visible) override {
        if (auto n = node_.lock()) n->SetVisible(visible);
    }
    double Rotation() const override {
        auto n = node_.lock();
        return n ? n->GetRotation() : 0;
    }
    void SetRotation(double degrees) override {
        if (auto n = node_.lock()) n->SetRotation(degrees);
    }

private:
    std::weak_ptr<Node> node_;
};

// The "noVideo" label as the video task writes its failure text there.
class LabelNode : public VideoAdLabel {
public:
    // Weak for the same reason as the spinner: once the label is gone, texts are dropped and the
    // opacity reads as 0.
    explicit LabelNode(std::weak_ptr<Label> label) : label_(std::move(label)) {}
    void SetText(const std::string& text) override {
        if (auto l = label_.lock()) l->SetString(text);
    }
    void SetVisible(bool visible) override {
        if (auto l = label_.lock()) l->SetVisible(visible);
    }
    double Opacity() const override {
        auto l = label_.lock();
        return l ? l->GetOpacity() : 0;
    }
    void SetOpacity(double opacity) override {
        if (auto l = label_.lock()) l->SetOpacity(opacity);
    }

private:
    std::weak_ptr<Label> label_;
};

constexpr platform::Color kShadow{40, 25, 10, 255};

}  // namespace

// What the draws ask of the hub and of this screen.
class HatInterface::Hub : public HatHub {
public:
    // The plain reference is enough because the screen owns this object through hub_ and destroys
    // it with itself.
    explicit Hub(HatInterface& screen) : screen_(screen) {}
    void EnableCharacter(const std::string& id, const std::string& key, double x, double y) override {
        screen_.GetMenuState().EnableCharacter(id, key, x, y);
        // The prize is the player's already; the count shows it with its pop-up.
        screen_.UpdateUnlockLabels();
    }
    void EnableTrack(const HatTrack& track, double x, double y) override {
        screen_.GetMenuState().EnableTrack(track.uid, track.mapName, track.name, track.hatButton, x, y);
        screen_.UpdateUnlockLabels();
    }
    // Works out where the prize's flight from (x, y) ends. Any target other than Banner and
    // Counter leaves the end point at its default.
    void EnableItem(const std::string& item, const std::string& amount, double x, double y,
                    HatItemTarget target) override {
        states::MenuState::EndPoint end;
        if (target == HatItemTarget::Banner) {
            auto banner = screen_.GetSpriteByName("banner");
            // The width is in pixels and must be scaled and normalized before it is added to a
            // screen position. A banner 0.4 wide on screen gives an end point 0.1 to the right of
            // its screen x.
            const double width = Units::ToNormalized(banner->GetContentSize().x * banner->GetScaleX());
            end.x = banner->GetScreenX() + width / 4;
            end.y = banner->GetScreenY();
        } else if (target == HatItemTarget::Counter) {
            // The counter's end point is a fixed spot at the top edge of the screen, not read from
            // the counter itself.
            end.x = 0.8;
            end.y = Units::GetTop();
        }
        screen_.GetMenuState().EnableItem(item, amount, x, y, end);
    }
    void GuideToMagrel() override { screen_.GetMenuState().GuideToMagrel(); }
    void UpdateLabels() override { screen_.UpdateLabels(); }
    void AddJamRibbons() override { screen_.GetMenuState().AddJamRibbons(); }
    // The check covers calls made while there is no skeleton; the animation is then skipped.
    void PlayHatAnimation(const std::string& name, bool loop) override {
        if (screen_.hat_) screen_.hat_->SetAnimation(0, name, loop);
    }

private:
    HatInterface& screen_;
};

// The video button, its count-down and the load indicator.
class HatInterface::VideoView : public HatVideoView {
public:
    explicit VideoView(HatInterface& screen) : screen_(screen) {}
    // The halo belongs to the button and has to be shown and hidden with it.
    void ShowVideoButton(bool visible) override {
        screen_.GetButtonByName("video")->SetVisible(visible);
        screen_.GetSpriteByName("halo")->SetVisible(visible);
    }
    void SetVideoButtonActive(bool active) override {
        auto video = screen_.GetButtonByName("video");
        if (active)
            video->Activate();
        else
            video->Deactivate();
    }
    void ShowVideoTimer(bool visible) override { screen_.GetLabelByName("videoTimer")->SetVisible(visible); }
    void SetVideoTimerText(const std::string& text) override {
        screen_.GetLabelByName("videoTimer")->SetString(text);
    }
    // Adds to the current angle, so repeated calls keep the sprite turning, and shows it each
    // time. Hiding it again is left to the spinner, which wraps the same sprite.
    void TurnLoadIndicator(double degrees) override {
        auto indicator = screen_.GetSpriteByName("load-indicator");
        indicator->SetVisible(true);
        indicator->SetRotation(indicator->GetRotation() + degrees);
    }
    void ScreenName(const std::string& name) override { platform::GetAnalytics().ScreenName(name); }
    void Event(const std::string& category, const std::string& action, const std::string& label) override {
        platform::GetAnalytics().Event(category, action, label);
    }

private:
    HatInterface& screen_;
};

HatInterface::HatInterface() : MenuScreen("Vesk.HatInterface") {}

HatInterface::~HatInterface() {
    // The models' tasks go before the views they report to.
    videos_.reset();
    // The rolls go second because the videos' addEmerald callback calls into them.
    rolls_.reset();
}

// Construct runs only after make_shared, as it calls shared_from_this and weak_from_this, which
// need a shared owner and so cannot be used in the constructor.
std::shared_ptr<HatInterface> HatInterface::Create(const CharacterSelectionParams& params) {
    auto screen = std::make_shared<HatInterface>();
    screen->Construct(params);
    return screen;
}

// Sets the screen up in dependency order: widgets, task driver, skeleton, adapters, rolls, videos,
// buttons, then the first label refresh, which needs both models. Throws an Error when the global
// save table is missing.
void HatInterface::Construct(const CharacterSelectionParams& params) {
    Build(params, "hat interface");
    SetContentSize({Units::ToPixels(1), Units::ToPixels(Units::GetTop())});
    // A refused catalogue leaves the hub without characters; the hat then gives the lesser prizes
    // rather than taking the whole hub down with it.
    if (params.characterData.empty()) Log("HatInterface: no characters in the catalogue, none to win");
    characterData_ = params.characterData;
    states::MenuState& hub = GetMenuState();
    TaskTable& tasks = tasks_;
    // The driver sits in the hub's table but steps this screen's tasks_. It gets a weak pointer
    // beside the raw table pointer because the table dies with the screen.
    hub.GetTasks().Start(kDriverTask, DriveScreenTasks(weak_from_this(), &tasks_, "HatInterface"));

    auto background = GetSpriteByName("background");
    {
        SkeletonParams sp;
        sp.id = "hat";
        sp.json = kHatSkeleton;
        sp.atlas = kAtlas;
        sp.anchor = Vec2{0.5, 0.5};
        hat_ = SkeletonAnimation::Create(sp);
        const Vec2 size = background->GetContentSize();
        // The position is relative to the background: on one of 400 by 500 pixels the hat sits at
        // (200, 220).
        hat_->SetPixelPosition(size.x * 0.5, size.y * 0.44);
        background->AddChild(hat_, 5);
        hat_->SetAnimation(0, "idle", true);
    }

    TablePtr data = G().data;
    if (!data) throw Error("Missing parameter: `data` required by hat interface.");
    // A writer supplied by the hub's services goes before the global WriteSaveData. It is looked
    // up at each write, and the hub is captured by reference, so it must still exist when either
    // model saves.
    auto write = [&hub](const TablePtr& d) {
        const auto& w = hub.GetServices().writeSaveData;
        return w ? w(d) : WriteSaveData(d);
    };

    // Both adapters have to exist before the models, which are handed raw pointers to them.
    hub_ = std::make_unique<Hub>(*this);
    videoView_ = std::make_unique<VideoView>(*this);
    {
        HatRolls::Def def;
        def.data = data;
        // A missing GUID table is replaced by an empty one, so the rolls get a valid table either
        // way.
        def.guids = G().GUIDS ? G().GUIDS : MakeTable();
        // Null records are skipped. The cast is needed because the catalogue holds const records
        // while the rolls take mutable ones; the objects stay shared, so a change made by the
        // rolls shows in every holder of the record.
        for (const auto& [id, record] : characterData_)
            if (record) def.characters.push_back(std::const_pointer_cast<CharacterData>(record));
        def.tasks = &tasks;
        def.hub = hub_.get();
        def.write = write;
        rolls_ = std::make_unique<HatRolls>(std::move(def));
    }

    auto indicator = GetSpriteByName("load-indicator");
    indicator->SetVisible(false);
    auto noVideo = GetLabelByName("noVideo");
    noVideo->EnableOutline(kShadow, 3);
    noVideo->SetAlignment(platform::TextStyle::Align::Center);
    noVideo->SetVisible(false);
    spinner_ = std::make_shared<SpinnerNode>(indicator);
    noVideo_ = std::make_shared<LabelNode>(noVideo);
    {
        HatVideos::Def def;
        def.data = data;
        def.tasks = &tasks;
        def.view = videoView_.get();
        def.ads = G().ads.get();
        def.spinner = spinner_;
        def.noVideoLabel = noVideo_;
        def.networkTime = [&hub] { return MenuNetworkSeconds(hub.GetServices()); };
        // Goes through this to rolls_ at call time, so an emerald earned by video ends up in the
        // same model as the paid rolls.
        def.addEmerald = [this] { rolls_->AddEmerald(); };
        def.updateLabels = [this] { UpdateLabels(); };
        def.translate = &Translate;
        def.write = write;
        videos_ = std::make_unique<HatVideos>(std::move(def));
    }

    // The handlers sit on buttons that belong to this screen. A shared pointer captured there
    // would form a cycle and keep the screen alive for good.
    std::weak_ptr<HatInterface> weak = std::static_pointer_cast<HatInterface>(shared_from_this());
    OnRelease(GetButtonByName("jam"), [weak] {
        if (auto s = weak.lock()) s->PressJam();
    });
    OnRelease(GetButtonByName("emerald"), [weak] {
        if (auto s = weak.lock()) s->PressEmerald();
    });
    OnRelease(GetButtonByName("video"), [weak] {
        if (auto s = weak.lock()) s->PressVideo();
    });
    GetLabelByName("jam-price")->SetString(std::to_string(HatRolls::kJamPrice));
    GetLabelByName("emerald-price")->SetString(std::to_string(HatRolls::kEmeraldPrice));
    for (const char* id : {"jam-price", "emerald-price"}) GetLabelByName(id)->EnableOutline(kShadow, 3);
    // The two paying buttons and the banner share one scale, so they stay in proportion at every
    // aspect ratio. With a coefficient of 1 it is 0.8.
    const double buttonScale = 0.8 * Units::GetAspectCoefficient();
    GetButtonByName("emerald")->SetScale(buttonScale);
    GetButtonByName("jam")->SetScale(buttonScale);
    GetSpriteByName("banner")->SetScale(buttonScale);

    auto timer = GetLabelByName("videoTimer");
    timer->SetRotation(-7);
    timer->EnableOutline(kShadow, 3);
    timer->SetVisible(false);
    auto gotAll = GetLabelByName("gotAll");
    gotAll->SetRotation(-20);
    gotAll->EnableOutline(kShadow, 4);
    gotAll->SetVisible(false);
    for (const char* id : {"characters", "tracks", "ruby"}) GetLabelByName(id)->EnableOutline(kShadow, 3);

    // The idle movements run in the screen's own table, each under its own name, so they end with
    // the screen.
    ScaleObject(tasks, GetSpriteByName("halo"), "scale-hat-video-halo", 1, 2.1, 1800);
    RotateObject(tasks, GetButtonByName("emerald"), "rotate-hat-emerald-button", -1, -3, 3, 700);
    RotateObject(tasks, GetButtonByName("jam"), "rotate-hat-jam-button", 1, -3, 3, 700);
    RotateObject(tasks, GetButtonByName("video"), "rotate-hat-video-button", -10, -10, 0, 250);

    // The labels follow the save from the first frame; afterwards whenever the panel comes into
    // view, as prizes may have come from races or the map in the meantime.
    RefreshOwnLabels();
    tasks.Start(kOpenWatchTask, OpenWatch(weak));
}

// Compares the panel's state with that of the previous frame and refreshes only on the change to
// open. For closed, open, open, closed, open the labels are updated on the second and the fifth
// frame.
Task HatInterface::OpenWatch(std::weak_ptr<HatInterface> self) {
    for (;;) {
        {
            // The inner block releases the shared pointer before the yield, so the waiting task
            // does not keep the screen alive.
            auto s = self.lock();
            if (!s) co_return;
            const bool open = ForegroundInterface::IsPanelOpen(*s);
            if (open && !s->wasOpen_) s->UpdateLabels();
            s->wasOpen_ = open;
        }
        co_await Yield();
    }
}

// Where prizes start from. Without a skeleton the middle of the screen stands in, here and in
// HatY.
double HatInterface::HatX() const {
    return hat_ ? hat_->GetScreenX() : 0.5;
}

double HatInterface::HatY() const {
    return hat_ ? hat_->GetScreenY() : Units::GetTop() / 2;
}

// The position is passed on at each press, before the roll starts, because the hat moves with the
// sliding panel and the prize should fly from where it is now.
void HatInterface::PressJam() {
    rolls_->SetHatPosition(HatX(), HatY());
    rolls_->PayWithJam();
}

void HatInterface::PressEmerald() {
    rolls_->SetHatPosition(HatX(), HatY());
    rolls_->PayWithEmerald();
}

// Sets the position on the rolls too, as a finished video can add its emerald through them.
void HatInterface::PressVideo() {
    rolls_->SetHatPosition(HatX(), HatY());
    videos_->PressVideo();
}

// The full refresh, hub counters included. Construct calls only RefreshOwnLabels, since the hub
// may not have its counters by then.
void HatInterface::UpdateLabels() {
    GetMenuState().UpdateLabels();
    RefreshOwnLabels();
}

// Takes every button state from the models instead of keeping any here, so it can be called at any
// time once both models exist.
void HatInterface::RefreshOwnLabels() {
    auto jam = GetButtonByName("jam");
    auto emerald = GetButtonByName("emerald");
    if (rolls_->CanPayWithJam())
        jam->Activate();
    else
        jam->Deactivate();
    if (rolls_->CanPayWithEmerald())
        emerald->Activate();
    else
        emerald->Deactivate();
    videos_->UpdateVideoBuffer();
    UpdateUnlockLabels();
    // Has to come after the CanPayWithJam branch: a player with enough jam would otherwise get the
    // button back although nothing is left to win. The emerald button is not affected.
    if (rolls_->AllDone()) jam->Deactivate();
}

// The rolls count and format; this only displays. It is separate from RefreshOwnLabels so that Hub
// can renew the counts after a prize without touching the buttons.
void HatInterface::UpdateUnlockLabels() {
    const HatCounts counts = rolls_->UpdateUnlockLabels();
    GetLabelByName("characters")->SetString(counts.charactersText);
    GetLabelByName("tracks")->SetString(counts.tracksText);
    GetLabelByName("ruby")->SetString(counts.rubyText);
    // Once everything is won the hat says so; the jam roll stays off from then on.
    GetLabelByName("gotAll")->SetVisible(rolls_->AllDone());
}

}  // namespace Vesk
