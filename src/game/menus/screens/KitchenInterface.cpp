/*
 * Runs the kitchen screen: the cooking pot, the banner that sells a bigger one, and the book of
 * jam records. Construct looks up the built widgets and hands two models, cooking_ and upgrade_,
 * their data and a view each; button presses go to the models, and the models draw through the
 * views. Models, transitions and coroutines share the table tasks_, where a task's name also
 * serves as a state flag, such as "still cooking" or "book still sliding". Coroutines hold the
 * screen weakly and lock it again after each wait.
 */
#include "game/menus/screens/KitchenInterface.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/UpdateInterface.h"
#include "game/menus/screens/CharacterSelectionInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/MenuNetworkTime.h"
#include "game/menus/screens/ScreenTaskDriver.h"
#include "game/online/GameSharingService.h"
#include "game/progression/AchievementManager.h"
#include "game/progression/KitchenCooking.h"
#include "game/progression/KitchenJamBook.h"
#include "game/progression/KitchenUpgrade.h"
#include "game/save/DataTable.h"
#include "game/states/MenuState.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

constexpr platform::Color kWhite{255, 255, 255, 255};
constexpr platform::Color kShadow{40, 25, 10, 255};
constexpr const char* kBannerMove = "banner-move-kettle-update";
constexpr const char* kBookToggle = "book-toggle";
constexpr const char* kJamSound = "data/game/sounds/jam.mp3";
// The cost display's icons on "kitchen-items.png".
constexpr Rect kJamIcon{0.9375, 0, 0.0625, 0.142857143};
// Both icons are cells in the last of 16 columns (15/16 = 0.9375) on a sheet of 7 rows: the jam
// cell starts at 0, this one at 3/7 = 0.428571429.
constexpr Rect kEmeraldIcon{0.9375, 0.428571429, 0.0625, 0.142857143};

std::string Translate(const std::string& key) {
    return G().localizer ? G().localizer->GetString(key) : key;
}

// Rounds down, so 12.9 gives "12". NaN and infinity are caught first because converting them to an
// integer is undefined behaviour.
std::string Whole(double n) {
    if (!std::isfinite(n)) return "0";
    return std::to_string(static_cast<long long>(std::floor(n)));
}

// Without save data this is a new, detached table at each call: numbers can be read from it, but
// nothing written to it is kept.
TablePtr Player() {
    return G().data ? G().data->Ensure("player") : MakeTable();
}

void Play(const std::string& file, bool loop = false) {
    if (G().audio) G().audio->PlaySound(file, loop);
}

void StopAll() {
    if (G().audio) G().audio->StopSounds();
}

// A label child of `parent` made once and found by its id afterwards.
std::shared_ptr<Label> ChildLabel(const std::shared_ptr<Node>& parent, const std::string& id, double size) {
    if (auto found = std::dynamic_pointer_cast<Label>(parent->GetChildByName(id))) return found;
    LabelParams lp;
    lp.id = id;
    lp.size = size;
    auto label = Label::Create(lp);
    label->SetAnchor({0, 0.5});
    label->EnableOutline(kShadow, 3);
    parent->AddChild(label, 2);
    return label;
}

// The rect counts only when the icon is first made. A later call with the same id returns the
// existing sprite unchanged, whatever rect it passes.
std::shared_ptr<Sprite> ChildIcon(const std::shared_ptr<Node>& parent, const std::string& id,
                                  const Rect& rect) {
    if (auto found = std::dynamic_pointer_cast<Sprite>(parent->GetChildByName(id))) return found;
    SpriteParams sp;
    sp.id = id;
    sp.file = "kitchen-items.png";
    sp.rect = rect;
    sp.scale = 0.6;
    sp.anchor = Vec2{0, 0.5};
    auto icon = Sprite::Create(sp);
    parent->AddChild(icon, 2);
    return icon;
}

// Scales a node to a value and back again, each step waited for.
Task ScaleThereAndBack(std::weak_ptr<Node> node, TaskTable* tasks, std::string name, double to, double ms,
                       std::string owner) {
    // The second transition reuses the name of the first, so it may start only once that name has
    // left the table. If the node is gone, no transition starts and the wait ends at once.
    if (auto n = node.lock()) Transition::EaseOutCubic(*tasks, name, n, "scale", to, ms);
    while (tasks->Has(name)) co_await Yield();
    if (auto n = node.lock()) Transition::EaseOutCubic(*tasks, name, n, "scale", 1.0, ms);
    while (tasks->Has(name)) co_await Yield();
    // owner is the name this coroutine itself was started under, so removing it is the last thing
    // it does.
    tasks->Remove(owner);
}

}  // namespace

// What cooking shows: the kitchen's widgets, the foreground's labels and the hub.
class KitchenInterface::CookingView : public KitchenView {
public:
    explicit CookingView(KitchenInterface& screen) : s_(screen) {}
    void SetPotLabel(const std::string& text) override { s_.GetLabelByName("pot")->SetString(text); }
    void SetLoadingLabel(const std::string& text) override { s_.GetLabelByName("loading")->SetString(text); }
    void ShowCookButton(bool visible) override { s_.GetButtonByName("cook")->SetVisible(visible); }
    void SetCookButtonActive(bool active) override {
        auto cook = s_.GetButtonByName("cook");
        if (active)
            cook->Activate();
        else
            cook->Deactivate();
    }
    void ShowBanner(bool visible) override { s_.GetSpriteByName("banner-bg")->SetVisible(visible); }
    void ShowOffline(bool visible) override { s_.GetLabelByName("offline")->SetVisible(visible); }
    void PlayPot(const std::string& animation, bool loop) override {
        if (s_.pot_) s_.pot_->SetAnimation(0, animation, loop);
    }
    void SetLoadingBarRect(double x, double y, double width, double height) override {
        s_.GetSpriteByName("loading-bar")->SetRect(Rect{x, y, width, height});
    }
    // PulseLoading takes a weak pointer, so the shared pointer made here does not stay in the
    // coroutine and keep the screen alive.
    void PulseLoadingLabel() override {
        TaskTable& tasks = s_.tasks_;
        tasks.Start(kLoadingPulseTask,
                    PulseLoading(std::static_pointer_cast<KitchenInterface>(s_.shared_from_this())));
    }
    void PlaySound(const std::string& file) override { Play(file); }
    void StopSounds() override { StopAll(); }
    void SetCookTimeLabel(const std::string& text) override {
        // The counters belong to the foreground, not to this screen, and may not be there; the
        // text is then dropped.
        if (auto label = s_.ForegroundLabel("cookTime")) label->SetString(text);
    }
    void SetIngredientsLabel(const std::string& text) override {
        if (auto label = s_.ForegroundLabel("ing")) label->SetString(text);
    }
    void SetMammaLabel() override { s_.SetMammaLabel(); }
    void AnimateJamLabel() override { s_.AnimateJamLabel(); }
    bool HasKitchenTutorial() const override {
        return s_.GetMenuState().GetTasks().Has("kitchen-game-tutorial");
    }
    void RemoveTutorialKitchen() override { s_.GetMenuState().RemoveTutorialKitchen(); }
    void PlayTutorialCharacterBought() override { s_.GetMenuState().PlayTutorialCharacterBought(); }
    void AddJamRibbons() override { s_.GetMenuState().AddJamRibbons(); }
    void UpdateLabels() override { s_.GetMenuState().UpdateLabels(); }

private:
    // A plain reference is enough because the screen owns this view and its destructor ends the
    // model that uses it first.
    KitchenInterface& s_;
};

// What the upgrade shows: the pay count-down on the foreground's counters, the new pot, the banner.
class KitchenInterface::UpgradeView : public KitchenUpgradeView {
public:
    explicit UpgradeView(KitchenInterface& screen) : s_(screen) {}
    void ShowPayCount(double jam, double emerald) override {
        if (auto label = s_.ForegroundLabel("jam")) label->SetString(Whole(jam));
        if (auto label = s_.ForegroundLabel("eme")) label->SetString(Whole(emerald));
    }
    void PlaySound(const std::string& file, bool loop) override { Play(file, loop); }
    void StopSounds() override {
        StopAll();
        // The paid count has landed: the jam counter swells once.
        if (auto label = s_.ForegroundLabel("jam")) {
            TaskTable& tasks = s_.tasks_;
            // The sequence and the transition it waits for need different names: under one name,
            // the sequence would be waiting for itself to leave the table.
            tasks.Start("jam-update-scale-steps", ScaleThereAndBack(label, &tasks, "jam-update-scale", 1.2,
                                                                    310, "jam-update-scale-steps"));
        }
    }
    void SetCurrentPot(const std::string& pot) override {
        // The model changes first, because the screen's SetCurrentPot reads the new pot back from
        // cooking_ to choose the animation, the size text and the label's height.
        s_.cooking_->SetCurrentPot(pot);
        s_.SetCurrentPot();
        Transition::EaseInOutQuad(s_.tasks_, kBannerMove, s_.GetSpriteByName("banner"), "x", -1.0, 600);
    }
    void UpdateLabels() override { s_.GetMenuState().UpdateLabels(); }
    // The cover has to go with the banner, or it would stay over the screen after the upgrade is
    // done.
    void HideBanner() override {
        s_.GetSpriteByName("banner")->SetVisible(false);
        s_.GetButtonByName("updateBackground")->SetVisible(false);
    }

private:
    KitchenInterface& s_;
};

KitchenInterface::KitchenInterface() : MenuScreen("Vesk.KitchenInterface") {}

KitchenInterface::~KitchenInterface() {
    // The models' tasks go before the views they report to.
    upgrade_.reset();
    // Cooking is released after the upgrade, since the upgrade's view calls
    // cooking_->SetCurrentPot.
    cooking_.reset();
}

// Construction takes two steps because shared_from_this and weak_from_this, which Construct relies
// on, work only once a shared_ptr owns the screen. They could not be used from the constructor.
std::shared_ptr<KitchenInterface> KitchenInterface::Create(const MenuScreenParams& params) {
    auto screen = std::make_shared<KitchenInterface>();
    screen->Construct(params);
    return screen;
}

// Returns null when the hub has no foreground or no label carries the id, so callers check the
// result before they use it.
std::shared_ptr<Label> KitchenInterface::ForegroundLabel(const std::string& id) const {
    const auto& fg = GetMenuState().GetForeground();
    if (!fg) return nullptr;
    for (const auto& label : fg->GetLabels())
        if (label && label->GetId() == id) return label;
    return nullptr;
}

std::shared_ptr<Button> KitchenInterface::ForegroundButton(const std::string& id) const {
    const auto& fg = GetMenuState().GetForeground();
    if (!fg) return nullptr;
    for (const auto& button : fg->GetButtons())
        if (button && button->GetId() == id) return button;
    return nullptr;
}

// A leaderboard service supplied by the hub wins over the global one. The result may be null,
// which callers treat as having no leaderboards.
GameSharingService* KitchenInterface::Service() const {
    if (GameSharingService* s = GetMenuState().GetServices().leaderboards) return s;
    return G().gssServiceIsPlaceholder ? nullptr : G().gssService.get();
}

// An empty result means that the board is unknown; RecordsTask then neither asks for a refresh nor
// waits for one.
std::string KitchenInterface::MostJamGuid() const {
    TablePtr entry = G().GUIDS ? G().GUIDS->GetTable(GameSharingService::kMostJam) : nullptr;
    return entry ? entry->GetText("guid") : "";
}

// The order matters: Build comes before any lookup by name, the views before the models that point
// to them, and the models before the pot, whose first animation and size text come from cooking_.
// The handlers and the open watch come last, when everything they touch exists.
void KitchenInterface::Construct(const MenuScreenParams& params) {
    Build(params, "kitchen interface");
    SetContentSize({Units::ToPixels(1), Units::ToPixels(Units::GetTop())});
    states::MenuState& hub = GetMenuState();
    TaskTable& tasks = tasks_;
    // The driver is started in the hub's table and is handed this screen's own table, so the tasks
    // started below in tasks_ depend on it.
    hub.GetTasks().Start(kDriverTask, DriveScreenTasks(weak_from_this(), &tasks_, "KitchenInterface"));
    TablePtr data = G().data;
    if (!data) throw Error("Missing parameter: `data` required by kitchen interface.");
    // The hub's writer is looked up at each save, so one that is set later is still used; without
    // one the standard writer runs. The hub is captured by reference and must outlive both models.
    auto write = [&hub](const TablePtr& d) {
        const auto& w = hub.GetServices().writeSaveData;
        return w ? w(d) : WriteSaveData(d);
    };

    cookingView_ = std::make_unique<CookingView>(*this);
    upgradeView_ = std::make_unique<UpgradeView>(*this);
    {
        KitchenCooking::Def def;
        def.data = data;
        def.guids = G().GUIDS;
        def.tasks = &tasks;
        def.view = cookingView_.get();
        def.leaderboards = Service();
        // Looked up on demand rather than stored, because the achievements may become ready after
        // this screen is built. Until then, and for a placeholder, the answer is null.
        def.findAchievements = [&hub]() -> AchievementManager* {
            const auto& ready = hub.GetServices().achievementsReady;
            if (!ready || !ready()) return nullptr;
            return G().achievementManagerIsPlaceholder ? nullptr : G().achievements.get();
        };
        def.networkTime = [&hub] { return MenuNetworkSeconds(hub.GetServices()); };
        def.translate = &Translate;
        def.write = write;
        cooking_ = std::make_unique<KitchenCooking>(std::move(def));
    }
    {
        KitchenUpgrade::Def def;
        def.data = data;
        def.tasks = &tasks;
        def.view = upgradeView_.get();
        def.write = write;
        upgrade_ = std::make_unique<KitchenUpgrade>(std::move(def));
    }

    // These texts are translated once and kept for the life of the screen; SetMammaLabel and
    // RecordsTask reuse them.
    yourBestText_ = Translate("xk87ea");
    toSeeTopText_ = Translate("2lscmy");
    notTopScoreText_ = Translate("rjsbts");
    mammaUnlocked_ = Translate("0zgiao");

    // The pot and the banner's two pots, with the cross-fades that make the pot grow.
    auto background = GetSpriteByName("background");
    const Vec2 bgSize = background->GetContentSize();
    const KitchenPot& current = cooking_->CurrentPot();
    {
        SkeletonParams sp;
        sp.id = "pot";
        sp.json = kPotSkeleton;
        sp.atlas = kAtlas;
        sp.anchor = Vec2{0.5, 0.5};
        pot_ = SkeletonAnimation::Create(sp);
        pot_->SetPixelPosition(bgSize.x * 0.5, bgSize.y * 0.3);
        background->AddChild(pot_, 10);
        pot_->SetAnimation(0, current.empty, true);
        for (const char* kind : {"empty", "filling", "boiling"}) {
            const std::string k = kind;
            // Animation names are a kind plus a size, such as "boilingSmall" and "boilingMedium".
            // Only the steps up to the next size get a mix here, so a new size needs its own line.
            pot_->SetMix(k + "Small", k + "Medium", 1.5);
            pot_->SetMix(k + "Medium", k + "Large", 1.5);
        }
    }
    auto banner = GetSpriteByName("banner");
    const Vec2 bannerSize = banner->GetContentSize();
    auto bannerPot = [&](const char* id, double fx) {
        SkeletonParams sp;
        sp.id = id;
        sp.json = kPotSkeleton;
        sp.atlas = kAtlas;
        sp.anchor = Vec2{0.5, 0.5};
        auto pot = SkeletonAnimation::Create(sp);
        // Our pots are drawn small; at the banner's size they read as the big one does.
        pot->SetScale(1.1);
        pot->SetPixelPosition(bannerSize.x * fx, bannerSize.y * 0.6);
        banner->AddChild(pot, 3);
        return pot;
    };
    // The two pots stand mirrored about the middle: on a banner 1000 pixels wide they sit at 240
    // and 760.
    oldPot_ = bannerPot("oldPot", 0.24);
    updatePot_ = bannerPot("updatePot", 0.76);
    banner->SetVisible(false);
    auto updateBackground = GetButtonByName("updateBackground");
    CoverScreen(*updateBackground);
    // Pressing the cover does nothing, not even close the banner. The banner is left through its
    // own buttons.
    updateBackground->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});
    updateBackground->SetVisible(false);

    GetLabelByName("pot")->SetString("0/" + std::to_string(current.size));
    GetLabelByName("offline")->SetVisible(false);
    GetSpriteByName("banner-bg")->SetVisible(false);
    // The bar is cut from its full cell; it starts empty and grows with the batch.
    GetSpriteByName("loading-bar")
        ->SetRect(Rect{KitchenCooking::kBarX, KitchenCooking::kBarY, 0, KitchenCooking::kBarHeight});
    for (const char* id :
         {"pot", "loading", "offline", "mamma-req", "mamma-current", "mamma-data", "old", "new"})
        GetLabelByName(id)->EnableOutline(kShadow, 3);

    RotateObject(tasks, GetButtonByName("cook"), std::nullopt, -1, -3, 3, 700);
    RotateObject(tasks, GetLabelByName("pot"), std::nullopt, 1, -3, 3, 700);
    RotateObject(tasks, GetButtonByName("update"), std::nullopt, 0.5, -3, 3, 700);
    // labelY is a share of the background's height: 0.25 on a background 800 pixels high puts the
    // label at 200. SetCurrentPot repeats this for each new pot.
    GetLabelByName("pot")->SetPixelY(current.labelY * bgSize.y);

    // The jar-count hint.
    for (const char* id : {"mamma-req", "mamma-current"}) GetLabelByName(id)->SetRotation(6);
    auto imgJam = GetSpriteByName("img-jam");
    imgJam->SetRotation(6);
    imgJam->SetScale(0.8);
    GetLabelByName("mamma-data")->SetString("");

    // The book.
    auto book = GetSpriteByName("book");
    book->SetScale(0.92 * Units::GetAspectCoefficient());
    // The start position also sets the state, since IsBookOpen judges only by the book's x.
    book->SetX(kBookClosedX);
    GetSpriteByName("load-indicator")->SetVisible(false);
    GetLabelByName("no-data")->SetVisible(false);
    GetLabelByName("login")->SetVisible(false);
    for (const char* id : {"you", "your-jam", "login"}) GetLabelByName(id)->SetTextColor(kOwnColor);
    // Only the image is hidden, so the button itself stays visible and keeps its handler.
    for (const char* id : {"toggle", "score"})
        if (const auto& image = GetButtonByName(id)->GetSprite()) image->SetVisible(false);

    GetButtonByName("update")->SetScale(0.8);
    GetButtonByName("yes")->SetScale(1.1);
    GetButtonByName("no")->SetScale(0.8);
    priceTag_ = GetSpriteByName("price-tag");
    priceTag_->SetScale(1.1);
    priceTag_->SetVisible(false);

    // The handlers are stored in this screen's own buttons. Capturing a shared pointer there would
    // form a cycle and the screen would never be destroyed.
    std::weak_ptr<KitchenInterface> weak = std::static_pointer_cast<KitchenInterface>(shared_from_this());
    OnRelease(GetButtonByName("cook"), [weak] {
        if (auto s = weak.lock()) s->cooking_->PressCook();
    });
    OnRelease(GetButtonByName("update"), [weak] {
        if (auto s = weak.lock()) s->OpenKettleInterface();
    });
    OnRelease(GetButtonByName("yes"), [weak] {
        if (auto s = weak.lock()) s->UpdateKettle();
    });
    OnRelease(GetButtonByName("no"), [weak] {
        if (auto s = weak.lock()) s->PressNo();
    });
    OnRelease(GetButtonByName("toggle"), [weak] {
        if (auto s = weak.lock()) s->PressToggle();
    });
    GetButtonByName("score")->SetTouchHandler([weak](Button&, TouchPhase phase, const TouchEvent&) {
        if (phase != TouchPhase::Ended) return;
        if (auto s = weak.lock()) s->PressScore();
    });
    GetButtonByName("toggle-type")->SetTouchHandler([weak](Button& b, TouchPhase phase, const TouchEvent&) {
        // The button handles the touch first, in every phase, so that IsToggled below is read
        // after its update. Other phases end here; just the end of a touch changes the board.
        b.UpdateButton(b, phase);
        if (phase != TouchPhase::Ended) return;
        if (auto s = weak.lock()) s->PressToggleType(b.IsToggled());
    });
    SetImagesForButton(GetButtonByName("yes")->GetSprite(), false, false, current.updateCost,
                       current.updateEmerald);

    // The first refresh sends no analytics, because building the screen does not mean that the
    // player has opened it. OpenWatch reports that later.
    SetMammaLabel();
    UpdateLabels();
    tasks.Start(kOpenWatchTask, OpenWatch(weak));
}

Task KitchenInterface::OpenWatch(std::weak_ptr<KitchenInterface> self) {
    for (;;) {
        {
            // This scope releases the screen before the wait. A shared pointer held across
            // co_await would live on in the suspended coroutine and keep the screen alive.
            auto s = self.lock();
            if (!s) co_return;
            const bool open = ForegroundInterface::IsPanelOpen(*s);
            // Reacts only to the change from closed to open: frames reading closed, open, open
            // give one refresh and one analytics entry. wasOpen_ must therefore be updated in
            // every frame.
            if (open && !s->wasOpen_) s->UpdateLabels(true);
            s->wasOpen_ = open;
        }
        co_await Yield();
    }
}

Task KitchenInterface::PulseLoading(std::weak_ptr<KitchenInterface> self) {
    std::shared_ptr<Label> label;
    // Points to the table that PulseLoadingLabel started this coroutine in.
    TaskTable* tasks = nullptr;
    if (auto s = self.lock()) {
        label = s->GetLabelByName("loading");
        tasks = &s->tasks_;
    }
    if (!tasks) co_return;
    std::weak_ptr<Label> weakLabel = label;
    // The strong reference is dropped before the first wait; from here on the label is locked only
    // for the moment a transition is started.
    label.reset();
    if (auto l = weakLabel.lock()) Transition::EaseOutCubic(*tasks, "loading-scale", l, "scale", 1.04, 40);
    while (tasks->Has("loading-scale")) co_await Yield();
    if (auto l = weakLabel.lock()) Transition::EaseOutCubic(*tasks, "loading-scale", l, "scale", 1.0, 40);
    while (tasks->Has("loading-scale")) co_await Yield();
    tasks->Remove(kLoadingPulseTask);
}

// Judged by position and not by a flag, so during a slide the answer changes when the book passes
// the threshold. A smaller x means further open.
bool KitchenInterface::IsBookOpen() const {
    return GetSpriteByName("book")->GetX() < kBookCountsClosedX;
}

void KitchenInterface::SetIngredients() {
    cooking_->SetIngredients();
}

void KitchenInterface::SetCurrentTime() {
    cooking_->SetCurrentTime();
}

void KitchenInterface::UpdateKettle() {
    upgrade_->UpdateKettle();
}

// Reads the offer afresh, so prices, the upgrade button and the ingredients agree after any change
// in jam or emeralds. With sendAnalytics it also reports which page is showing, the book or the
// kitchen.
void KitchenInterface::UpdateLabels(bool sendAnalytics) {
    const KettleOffer offer = upgrade_->Offer();
    ShowOffer(offer);
    auto update = GetButtonByName("update");
    if (offer.canUpgrade)
        update->Activate();
    else
        update->Deactivate();
    SetIngredients();
    if (sendAnalytics) platform::GetAnalytics().ScreenName(IsBookOpen() ? "KitchenScore" : "Kitchen");
}

// Exactly one of the button and the price tag is visible. The button passes false for both
// shortages, because it appears only when the price can be paid; the tag marks what is lacking.
void KitchenInterface::ShowOffer(const KettleOffer& offer) {
    auto yes = GetButtonByName("yes");
    if (offer.canPay) {
        yes->SetVisible(true);
        priceTag_->SetVisible(false);
        SetImagesForButton(yes->GetSprite(), false, false, offer.jamPrice, offer.emeraldPrice);
    } else {
        yes->SetVisible(false);
        priceTag_->SetVisible(true);
        SetImagesForButton(priceTag_, offer.jamShort, offer.emeraldShort, offer.jamPrice, offer.emeraldPrice);
    }
}

// May be called any number of times on one target: the five children are found by id after the
// first call and just get new texts, colours and opacity.
void KitchenInterface::SetImagesForButton(const std::shared_ptr<Node>& target, bool jamShort,
                                          bool emeraldShort, double jamPrice, double emeraldPrice) {
    if (!target) return;
    const Vec2 size = target->GetContentSize();
    auto cost = ChildLabel(target, "cost", 35);
    auto image = ChildIcon(target, "image", kJamIcon);
    auto plus = ChildLabel(target, "plus", 55);
    auto emerald = ChildLabel(target, "emerald", 35);
    auto image2 = ChildIcon(target, "image2", kEmeraldIcon);
    plus->SetString("+");
    plus->SetAnchor({0.5, 0.5});
    cost->SetString(Whole(jamPrice));
    emerald->SetString(Whole(emeraldPrice));
    cost->SetTextColor(jamShort ? kShortColor : kWhite);
    image->SetOpacity(jamShort ? 100 : 255);
    emerald->SetTextColor(emeraldShort ? kShortColor : kWhite);
    image2->SetOpacity(emeraldShort ? 100 : 255);
    // Each icon sits right after its text; the two prices share the button's width.
    const double y = size.y * 0.5;
    // Texts are set before this point because the icons are placed by measured width. On a target
    // 200 wide, the jam price starts at 16; if it is 30 wide at scale 1, its icon goes to 16 + 30
    // + 4 = 50. The plus stands at 100 and the emerald price at 116.
    cost->SetPixelPosition(size.x * 0.08, y);
    image->SetPixelPosition(size.x * 0.08 + cost->GetContentSize().x * cost->GetScaleX() + 4, y);
    plus->SetPixelPosition(size.x * 0.5, y);
    emerald->SetPixelPosition(size.x * 0.58, y);
    image2->SetPixelPosition(size.x * 0.58 + emerald->GetContentSize().x * emerald->GetScaleX() + 4, y);
}

void KitchenInterface::OpenKettleInterface() {
    auto banner = GetSpriteByName("banner");
    banner->SetVisible(true);
    GetButtonByName("updateBackground")->SetVisible(true);
    // The banner may have left to 1.5 through "no" or to -1 after an upgrade. Resetting x makes it
    // enter from the same side each time.
    banner->SetX(1.5);
    Transition::EaseInOutQuad(tasks_, kBannerMove, banner, "x", 0.5, 300);
    const KettleOffer offer = upgrade_->Offer();
    GetLabelByName("old")->SetString(offer.oldText);
    GetLabelByName("new")->SetString(offer.newText);
    ShowOffer(offer);
    // An empty name means there is no animation to show for a next pot, so the picture stays as it
    // was.
    if (!offer.newBoiling.empty()) updatePot_->SetAnimation(0, offer.newBoiling, true);
    oldPot_->SetAnimation(0, offer.oldBoiling, true);
}

// The slide uses the same task name as the opening and the upgrade, as all three move the banner's
// x. The cover goes at once, without waiting for the slide to end.
void KitchenInterface::PressNo() {
    Transition::EaseInOutQuad(tasks_, kBannerMove, GetSpriteByName("banner"), "x", 1.5, 300);
    GetButtonByName("updateBackground")->SetVisible(false);
}

void KitchenInterface::SetCurrentPot() {
    const KitchenPot& pot = cooking_->CurrentPot();
    auto label = GetLabelByName("pot");
    // A batch is under way exactly while its task is in the table, so no separate flag has to be
    // kept in step.
    if (!tasks_.Has(KitchenCooking::kCookingTask)) {
        pot_->SetAnimation(0, pot.empty, true);
        label->SetString("0/" + std::to_string(pot.size));
    } else {
        pot_->SetAnimation(0, pot.boiling, true);
        TablePtr kitchen = Player()->GetTable("kitchen");
        const double remaining = kitchen ? kitchen->GetNumber("remainingJam") : 0;
        // The amount is rounded down: a product of 7.9 in a pot of size 20 reads "7/20". A missing
        // kitchen table counts as 0.
        label->SetString(Whole(remaining * KitchenCooking::kJamConversionRatio) + "/" +
                         std::to_string(pot.size));
    }
    label->SetPixelY(pot.labelY * GetSpriteByName("background")->GetContentSize().y);
}

void KitchenInterface::SetMammaLabel() {
    const auto& services = GetMenuState().GetServices();
    const bool built = services.achievementsReady && services.achievementsReady();
    const MammaHint hint = KitchenJamBook::Hint(G().data, G().GUIDS, built, services.achievementReward);
    GetLabelByName("mamma-current")->SetString(hint.current);
    // The current count is shown in any case, but the unlocked text and the character offer need
    // both the goal reached and the achievements ready.
    if (!hint.reached || !built) return;
    GetLabelByName("mamma-data")->SetString(mammaUnlocked_);
    if (hint.rewardCharacter.empty()) return;
    states::MenuState& hub = GetMenuState();
    const auto& panel = hub.GetCharacterScrollView();
    // The offer comes back at every refresh until the character is taken, one at a time.
    if (panel && panel->IsOwned(hint.rewardCharacter)) return;
    // This runs at every refresh, so an offer whose key is still busy must not be raised a second
    // time.
    if (hub.PopUpBusy(hint.offerKey)) return;
    hub.EnableCharacter(hint.rewardCharacter, hint.offerKey);
}

void KitchenInterface::AnimateJamLabel() {
    auto jam = ForegroundLabel("jam");
    if (jam) jam->SetString(Whole(Player()->GetNumber("jam")));
    Play(kJamSound);
    auto kitchen = ForegroundButton("kitchen");
    // The kitchen button joins the animation only while it is not selected. Its present scale is
    // passed along so that it returns there and not to 1: a button at 0.8 grows to 1.1 and goes
    // back to 0.8.
    const bool notSelected = kitchen && !kitchen->IsSelected();
    const double scale = kitchen ? kitchen->GetScale() : 1;
    tasks_.Start(kJamLabelTask, JamLabelTask(std::static_pointer_cast<KitchenInterface>(shared_from_this()),
                                             notSelected, scale));
}

Task KitchenInterface::JamLabelTask(std::weak_ptr<KitchenInterface> self, bool kitchenButton,
                                    double kitchenScale) {
    std::weak_ptr<Label> jam, pot;
    std::weak_ptr<Button> kitchen;
    TaskTable* tasks = nullptr;
    if (auto s = self.lock()) {
        jam = s->ForegroundLabel("jam");
        pot = s->GetLabelByName("pot");
        if (kitchenButton) kitchen = s->ForegroundButton("kitchen");
        tasks = &s->tasks_;
    }
    if (!tasks) co_return;
    if (auto n = jam.lock()) Transition::EaseOutCubic(*tasks, "jam-scale", n, "scale", 1.5, 180);
    if (auto n = pot.lock()) Transition::EaseOutCubic(*tasks, "pot-scale", n, "scale", 1.5, 180);
    if (auto n = kitchen.lock()) Transition::EaseOutCubic(*tasks, "kitchen-scale", n, "scale", 1.1, 180);
    while (tasks->Has("jam-scale")) co_await Yield();
    if (auto n = jam.lock()) Transition::EaseOutCubic(*tasks, "jam-scale", n, "scale", 1.0, 620);
    if (auto n = pot.lock()) Transition::EaseOutCubic(*tasks, "pot-scale", n, "scale", 1.0, 620);
    if (auto n = kitchen.lock())
        Transition::EaseOutCubic(*tasks, "kitchen-scale", n, "scale", kitchenScale, 620);
    // The task leaves without waiting for the 620 ms return; those transitions are entries of
    // their own and finish by themselves.
    tasks->Remove(kJamLabelTask);
}

void KitchenInterface::PressToggle() {
    TaskTable& tasks = tasks_;
    // A press during the slide is ignored, because the book's position, which decides between
    // opening and closing, is still changing.
    if (tasks.Has(kBookToggle)) return;
    auto book = GetSpriteByName("book");
    if (!IsBookOpen()) {
        Transition::EaseInOutQuad(tasks, kBookToggle, book, "x", kBookOpenX, 300);
        // Records are fetched on opening only, so the book may slide in with its loading indicator
        // turning.
        SetTotalJamRecords();
        platform::GetAnalytics().ScreenName("KitchenScore");
    } else {
        Transition::EaseInOutQuad(tasks, kBookToggle, book, "x", kBookClosedX, 300);
        platform::GetAnalytics().ScreenName("Kitchen");
    }
}

void KitchenInterface::PressScore() {
    states::MenuState& hub = GetMenuState();
    GameSharingService* service = Service();
    const auto& signedIn = hub.GetServices().signedIn;
    if (signedIn && signedIn()) {
        platform::GetAnalytics().ScreenName("GoogleUiLeaderboards");
        if (service) service->ShowLeaderboardByTrackGuid(MostJamGuid());
    } else {
        platform::GetAnalytics().ScreenName("GoogleUiLogin");
        if (service) service->SignIn(hub.GetUpdateInterface(), &hub.GetTasks());
        hub.CreateGpgsUpdateCoroutine();
        // Started right after the sign-in: RecordsTask waits while the hub reports authorizing, so
        // the board is read once that is over.
        SetTotalJamRecords();
    }
    platform::GetAnalytics().ScreenName("Kitchen");
}

void KitchenInterface::PressToggleType(bool toggled) {
    const std::string type = toggled ? "public" : "social";
    SetTotalJamRecords(type);
    platform::GetAnalytics().Event("Button", toggled ? "Show_public" : "Show_social",
                                   "KitchenScoreToggleRecordType");
}

// Without a type, the saved choice is used and nothing is written. With one, anything other than
// "social" becomes "public", and the choice is stored and saved before the records are loaded.
void KitchenInterface::SetTotalJamRecords(std::optional<std::string> type) {
    std::string chosen;
    if (!type) {
        chosen = KitchenJamBook::BoardType(G().data);
    } else {
        chosen = *type == "social" ? "social" : "public";
        KitchenJamBook::SaveBoardType(G().data, chosen);
        const auto& w = GetMenuState().GetServices().writeSaveData;
        if (w)
            w(G().data);
        else
            WriteSaveData(G().data);
    }
    auto toggle = GetButtonByName("toggle-type");
    // Brings the button in line when the type came from the save data. After a press on the button
    // itself the two already agree and neither branch runs.
    if (chosen == "social" && toggle->IsToggled()) {
        toggle->ManualDeselect();
        toggle->SetToggled(false);
    } else if (chosen == "public" && !toggle->IsToggled()) {
        toggle->ManualSelect();
        toggle->SetToggled(true);
    }
    SetMammaLabel();
    tasks_.Start(kRecordsTask,
                 RecordsTask(std::static_pointer_cast<KitchenInterface>(shared_from_this()), chosen));
}

// Works in three stages: it clears the page and asks for a refresh, waits for the sign-in and the
// service, then fills the page. If the screen goes away during a wait, the next lock fails and the
// task ends.
Task KitchenInterface::RecordsTask(std::weak_ptr<KitchenInterface> self, std::string type) {
    TaskTable* tasks = nullptr;
    std::string guid;
    {
        auto s = self.lock();
        if (!s) co_return;
        tasks = &s->tasks_;
        guid = s->MostJamGuid();
        if (GameSharingService* service = s->Service(); service && !guid.empty())
            service->UpdateLeaderboardByTrackGuid(guid);
        for (int i = 1; i <= KitchenJamBook::kRows; ++i) {
            for (const std::string prefix : {"record-holder", "jam-record"}) {
                auto label = s->GetLabelByName(prefix + std::to_string(i));
                label->SetString(" ");
                label->SetTextColor(kWhite);
            }
        }
        for (const char* id : {"you", "your-jam", "head"}) s->GetLabelByName(id)->SetString(" ");
        s->GetLabelByName("login")->SetVisible(false);
        s->GetSpriteByName("load-indicator")->SetVisible(true);
    }
    auto spin = [&self] {
        if (auto s = self.lock()) {
            auto indicator = s->GetSpriteByName("load-indicator");
            // The turn follows elapsed time and not the number of frames: two frames with a Delta
            // of 15 turn the indicator as far as one of 30, by 10.
            indicator->SetRotation(indicator->GetRotation() + Delta() / 3);
        }
    };
    // A moment for the refresh to start, and the end of any sign-in.
    double waited = 0;
    for (;;) {
        auto s = self.lock();
        if (!s) co_return;
        const auto& authorizing = s->GetMenuState().GetServices().authorizing;
        // Both conditions must hold: at least 500 ms have passed and no sign-in is running. A
        // sign-in that takes 3000 ms therefore holds the page for all of it.
        if (waited >= 500 && !(authorizing && authorizing())) break;
        s.reset();
        waited += Delta();
        spin();
        co_await Yield();
    }
    MostJamBoard board;
    int refreshes = 0;
    for (;;) {
        spin();
        auto s = self.lock();
        if (!s) co_return;
        GameSharingService* service = s->Service();
        // No answer about the board counts as not updating, so an unknown board cannot keep this
        // loop waiting.
        if (service && !guid.empty() && service->IsLeaderboardUpdatingByTrackGuid(guid).value_or(false)) {
            s.reset();
            co_await Yield();
            continue;
        }
        // Starts empty on every pass, since rows are appended below and a repeated pass would
        // otherwise list them twice.
        board = MostJamBoard{};
        if (service) {
            const MostJamTable table = service->GetLeaderboardForMostJam(KitchenJamBook::kRows, type);
            board.label = table.label;
            for (const auto& row : table.rows) board.rows.push_back({row.name, row.totalJam});
            board.rank = table.currentGpgs.rank;
            board.score = table.currentGpgs.score;
        }
        TablePtr player = Player();
        // Bought jam does not count: with 120 in total and 20 bought, 100 were cooked. A board
        // score of 80 is then behind, and a refresh is requested if the board also has at most one
        // row.
        const double cooked = player->GetNumber("totalJam") - player->GetNumber("boughtJam");
        // The service may not have the player's latest jars yet: ask again, twice at most.
        if (service && !guid.empty() && refreshes < 2 && board.rows.size() <= 1 && board.score < cooked) {
            if (refreshes == 0)
                service->UpdateLeaderboardByTrackGuid(guid, false, true);
            else
                service->UpdateLeaderboardByTrackGuid(guid);
            // This count ends the loop: when two refreshes still leave the score behind, the page
            // is drawn with what there is.
            ++refreshes;
            s.reset();
            co_await Yield();
            continue;
        }
        break;
    }
    auto s = self.lock();
    if (!s) co_return;
    const auto& signedInFn = s->GetMenuState().GetServices().signedIn;
    const bool signedIn = signedInFn && signedInFn();
    // Also runs with an empty board, as when there is no service, so the page then gets its texts
    // from the sign-in state and the three stored strings.
    const JamBookPage page =
        KitchenJamBook::Page(board, signedIn, s->yourBestText_, s->toSeeTopText_, s->notTopScoreText_);
    s->GetSpriteByName("load-indicator")->SetVisible(false);
    s->GetLabelByName("head")->SetString(page.head.empty() ? " " : page.head);
    for (std::size_t i = 0; i < page.holders.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        auto holder = s->GetLabelByName("record-holder" + n);
        auto jam = s->GetLabelByName("jam-record" + n);
        holder->SetString(page.holders[i]);
        jam->SetString(page.jams[i]);
        // Label names and highlightRow count from 1, the lists from 0: index 0 fills
        // "record-holder1" and is coloured when highlightRow is 1. A value of 0 colours no row.
        const bool own = page.highlightRow == static_cast<int>(i + 1);
        holder->SetTextColor(own ? kOwnColor : kWhite);
        jam->SetTextColor(own ? kOwnColor : kWhite);
    }
    s->GetLabelByName("you")->SetString(page.you);
    s->GetLabelByName("your-jam")->SetString(page.yourJam);
    auto noData = s->GetLabelByName("no-data");
    if (page.showNoData) {
        // The login label can appear only together with the no-data text. The other branch need
        // not hide it, as the start of this task did.
        s->GetLabelByName("login")->SetVisible(page.showLogin);
        noData->SetString(page.noData);
        noData->SetVisible(true);
    } else {
        noData->SetVisible(false);
    }
    s.reset();
    tasks->Remove(kRecordsTask);
}

}  // namespace Vesk
