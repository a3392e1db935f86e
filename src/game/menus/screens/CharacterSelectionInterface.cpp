/*
 * Runs the character panel: a scrolling row of character buttons and the pop-up in which a locked
 * character is bought or won. A tap on an unlocked button goes to SelectCharacter, which saves the
 * choice and slides the panel away. A tap on a locked one lands on an invisible hover button and
 * opens the pop-up, from where PressBuy, the banner's action button, Confirm and BuyLabelTask lead
 * to the payment. Purchase, ruby and direct unlock meet in ShowUnlocked, whose task takes the lock
 * off. currentBuyCharacter_ and currentUnlockMethod_ carry the choice from one tap to the next,
 * and the named tasks in the hub's table tell Busy when new taps must be refused.
 */
#include "game/menus/screens/CharacterSelectionInterface.h"

#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/screens/BuyCharacterInterface.h"
#include "game/menus/screens/ForegroundInterface.h"
#include "game/menus/screens/WorldMap.h"
#include "game/online/GameSharingService.h"
#include "game/progression/CharacterData.h"
#include "game/progression/CharacterLockRules.h"
#include "game/states/MenuState.h"
#include "platform/Log.h"
#include "platform/analytics/Analytics.h"

namespace Vesk {

namespace {

constexpr Rect kNamePlate{0.5625, 0.627, 0.3125, 0.0625};
// Open means above this y, closed below it.
constexpr double kOpenBelowY = 0.1;
constexpr double kSlideMs = 300;

// Without a localizer the key itself is shown, so a label is never left without text for want of
// one.
std::string Text(const std::string& key) {
    return G().localizer ? G().localizer->GetString(key) : key;
}

void PlaySound(const std::string& file) {
    if (Audio* audio = G().audio.get()) audio->PlaySound(file);
}

void ScreenName(const std::string& name) {
    platform::GetAnalytics().ScreenName(name);
}

// The analytics name of the map screen of the current world.
std::string MapScreenName() {
    // A world with uid "w1" gives "w1Map"; with no world loaded the name is just "Map".
    TablePtr world = G().global ? G().global->GetTable("world") : nullptr;
    return (world ? world->GetText("uid") : std::string()) + "Map";
}

TablePtr Player() {
    return G().data ? G().data->GetTable("player") : nullptr;
}

// A missing save, player or tutorials table counts as no lesson running.
bool CharacterBoughtLesson() {
    TablePtr player = Player();
    TablePtr tutorials = player ? player->GetTable("tutorials") : nullptr;
    return tutorials && tutorials->GetBool("characterBought");
}

// The name is taken by value because the coroutine goes on after the caller's expression has
// ended. The table is held by reference and must outlive the wait. When no task has the name, the
// loop ends without yielding.
Task WaitWhile(TaskTable& tasks, std::string name) {
    while (tasks.Has(name)) co_await Yield();
}

}  // namespace

CharacterSelectionInterface::CharacterSelectionInterface() : MenuScreen("Vesk.CharacterSelectionInterface") {}

CharacterSelectionInterface::~CharacterSelectionInterface() = default;

std::shared_ptr<CharacterSelectionInterface> CharacterSelectionInterface::Create(
    const CharacterSelectionParams& params) {
    // An empty catalogue is refused before anything is built, since each button of the row is
    // looked up in it.
    if (params.characterData.empty())
        throw Error("CharacterSelectionInterface should have parameter `characterData`");
    auto screen = std::make_shared<CharacterSelectionInterface>();
    screen->Build(params, "character selection interface");
    screen->characterButtons_.Load(ButtonLibrary::kCharacterButtons);
    screen->characterData_ = params.characterData;

    const double top = Units::GetTop();
    screen->SetContentSize({Units::ToPixels(1), Units::ToPixels(top)});
    CoverScreen(*screen->GetSpriteByName("character-interface-background"));

    // Both calls use shared_from_this, which works only once a shared_ptr owns the screen; that is
    // why they are here and not in the constructor. BuildRow also needs the catalogue stored
    // above.
    screen->InitBuyCharacter();
    screen->BuildRow();

    screen->unlockText_ = Text("ykaocj");
    screen->remainingText_ = Text("u0emoq");
    screen->foundText_ = Text("eqrgqj");
    screen->cookedText_ = Text("6i9a5w");
    return screen;
}

// ---------------------------------------------------------------------------------------------
// The row

void CharacterSelectionInterface::BuildRow() {
    scrollView_ = GetScrollViewByName("character-scroll");
    // The list is held as taken here, so the hover buttons added during the loop below do not join
    // it.
    const std::vector<std::shared_ptr<Button>> buttons = GetButtons();
    // The description and the catalogue must agree; a stray button is a data error, found here
    // rather than at the first tap on it.
    for (const auto& button : buttons)
        if (!characterData_.count(button->GetId()))
            throw Error("Character button " + button->GetId() + " names no character of the catalogue");

    const double top = Units::GetTop();
    const std::string selected = G().data ? G().data->GetText("selectedCharacterId") : std::string();
    std::weak_ptr<CharacterSelectionInterface> weak =
        std::static_pointer_cast<CharacterSelectionInterface>(shared_from_this());
    // The row assumes buttons of one width: each stands at its index times its own width, and the
    // inner container is the count times the last width. Ten buttons of 200 pixels put the third
    // at 400 and make the container 2000 wide.
    double widthPx = 0;
    int i = 0;
    for (const auto& button : buttons) {
        const std::string id = button->GetId();
        const CharacterData& character = *characterData_.at(id);
        // The handler is kept by the button and the button by the screen, so strong pointers in it
        // would form a ring that never frees either.
        std::weak_ptr<Button> weakButton = button;
        // The look follows the selection, not the finger (a drag over the row must not change it).
        button->SetTouchHandler([weak, weakButton](Button&, TouchPhase phase, const TouchEvent&) {
            if (phase != TouchPhase::Ended) return;
            if (auto s = weak.lock())
                if (auto pressed = weakButton.lock()) s->SelectCharacter(pressed);
        });
        widthPx = button->GetContentSize().x * button->GetScaleX();
        button->SetX(i * Units::ToNormalized(widthPx));
        button->SetY(top / 2);
        if (id == selected) button->ManualSelect();

        const Vec2 size = button->GetContentSize();
        SpriteParams pp;
        pp.id = "title";
        pp.file = kSelectionTexture;
        pp.rect = kNamePlate;
        pp.anchor = Vec2{0.5, 0.5};
        auto plate = Sprite::Create(pp);
        // A negative height puts the plate's centre a tenth of the button's height below its lower
        // edge.
        plate->SetPixelPosition(0.5 * size.x, -0.1 * size.y);
        // The plate and its name keep their own size whatever the stamp's scale.
        if (button->GetScaleX() > 0) plate->SetScale(0.85 / button->GetScaleX());
        // A stamp at scale 0.5 gives the plate a scale of 1.7, which is seen as 0.85 once the two
        // are multiplied.
        button->AddChild(plate, 3);
        LabelParams lp;
        lp.id = "characterName";
        lp.string = character.GetName();
        lp.size = 35;
        auto name = Label::Create(lp);
        name->SetAnchor({0.5, 0.45});
        name->SetTextColor({60, 35, 15, 255});
        const Vec2 plateSize = plate->GetContentSize();
        name->SetPixelPosition(plateSize.x / 2, plateSize.y / 2);
        plate->AddChild(name, 1);

        // A locked character gets two things: AddLock greys its button and hangs the lock pictures
        // on it, and a second button with the same picture, scale and place is laid over it to
        // catch the tap.
        if (CharacterLockRules::StateOf(character, G().data) == CharacterLockRules::State::Locked) {
            AddLock(button, character);
            ButtonParams hp;
            // GetHoverButton builds the same "-hover" name to find this button again when the lock
            // comes off, so the two must stay alike.
            hp.id = id + "-hover";
            hp.normal.image = button->GetNormalLook().image;
            hp.normal.rect = button->GetNormalLook().rect;
            hp.anchor = Vec2{0, 0.65};
            hp.scale = button->GetScaleX();
            hp.x = button->GetX();
            hp.y = button->GetY();
            auto hover = Button::Create(hp);
            // Seen through: it only takes the touches the greyed button cannot.
            hover->GetSprite()->SetVisible(false);
            hover->SetTouchHandler([weak, id](Button& b, TouchPhase phase, const TouchEvent&) {
                b.UpdateButton(b, phase);
                if (phase != TouchPhase::Ended) return;
                if (auto s = weak.lock()) s->OpenBuyCharacter(id);
            });
            // One layer above its character's button, so that the touch reaches the hover button
            // first.
            scrollView_->AddChild(hover, button->GetLocalZ() + 1);
        }
        ++i;
    }
    const Vec2 panel = GetContentSize();
    scrollView_->SetContentSize(panel);
    scrollView_->SetInnerContainerSize({static_cast<double>(buttons.size()) * widthPx, panel.y});
    scrollView_->SetDirection(ScrollView::Direction::Horizontal);
    scrollView_->ScrollToPercentHorizontal(30, 1.5, true);
}

// Hangs a badge and a lock on the character's picture as the unlock method demands, then greys the
// button. Their names, "unlock" for the badge and "lock" for the lock, are what RemoveLockTask
// searches for.
void CharacterSelectionInterface::AddLock(const std::shared_ptr<Button>& button,
                                          const CharacterData& character) {
    const std::string method = character.GetUnlockMethod().value_or("");
    if (auto look = CharacterLockRules::LookFor(method)) {
        // The picture is a child named after the character. Without it there is nothing to carry
        // the lock, so the mismatch is raised as a data error.
        NodePtr image = button->GetChildByName(character.GetId());
        if (!image)
            throw Error("Character button " + character.GetId() + " has no image " + character.GetId());
        SpriteParams bp;
        bp.id = "unlock";
        bp.file = kSelectionTexture;
        bp.rect = Rect{look->badge.x, look->badge.y, look->badge.width, look->badge.height};
        // A negative anchor moves the badge inwards from the picture's corner: one 100 pixels wide
        // starts 7.5 pixels in.
        bp.anchor = Vec2{-0.075, -0.075};
        auto badge = Sprite::Create(bp);
        badge->SetPixelPosition(0, 0);
        image->AddChild(badge, 5);
        SpriteParams kp;
        kp.id = "lock";
        kp.file = kSelectionTexture;
        kp.rect = Rect{look->lock.x, look->lock.y, look->lock.width, look->lock.height};
        kp.anchor = Vec2{0.5, 0.5};
        kp.scale = 1.2;
        auto lock = Sprite::Create(kp);
        const Vec2 size = image->GetContentSize();
        lock->SetPixelPosition(size.x / 2, size.y / 2 * Units::GetAspectCoefficient());
        image->AddChild(lock, 6);
    } else {
        Log("CharacterSelection: " + character.GetId() + " is won by \"" + method +
            "\", which has no lock look");
    }
    // This runs for an unknown method too: the character is greyed without a lock picture, and its
    // hover button still opens the pop-up.
    button->Deactivate();
}

std::shared_ptr<Button> CharacterSelectionInterface::GetCharacterButton(
    const std::string& characterId) const {
    for (const auto& button : GetButtons())
        if (button->GetId() == characterId) return button;
    return nullptr;
}

// Null before the row is built, for a character that was not locked when it was built, and after
// RemoveLockTask has removed the button.
std::shared_ptr<Button> CharacterSelectionInterface::GetHoverButton(const std::string& characterId) const {
    if (!scrollView_) return nullptr;
    return std::dynamic_pointer_cast<Button>(
        scrollView_->GetInnerContainer()->GetChildByName(characterId + "-hover"));
}

// Null for an id outside the catalogue, which the callers test before they go on; the empty id
// before the first pop-up is handled the same way.
std::shared_ptr<const CharacterData> CharacterSelectionInterface::Find(const std::string& characterId) const {
    auto it = characterData_.find(characterId);
    return it == characterData_.end() ? nullptr : it->second;
}

// The state is read from the panel's place and not from a flag. In a slide it therefore changes on
// the way: a closing panel counts as open until its y reaches 0.1.
bool CharacterSelectionInterface::IsOpen() const {
    return GetY() < kOpenBelowY;
}

// False means that there is no save, that the hub has no writer, or that the writer itself failed.
bool CharacterSelectionInterface::WriteSave() const {
    const auto& write = GetMenuState().GetServices().writeSaveData;
    if (!G().data || !write) {
        Log("CharacterSelection: the save data cannot be written");
        return false;
    }
    return write(G().data);
}

// The closed place is one screen height up. The caller names the task, so a slide that starts from
// the map banner does not share the name of the ordinary toggle.
void CharacterSelectionInterface::SlideClosed(const std::string& taskName) {
    Transition::EaseInOutQuad(GetMenuState().GetTasks(), taskName, shared_from_this(), "y", Units::GetTop(),
                              kSlideMs);
}

// Makes the button's character the player's choice. Unknown and locked characters are turned away
// before anything changes, so a refused call leaves the old selection, the save and the panel as
// they were.
void CharacterSelectionInterface::SelectCharacter(const std::shared_ptr<Button>& button) {
    if (!button) return;
    auto character = Find(button->GetId());
    if (!character) {
        Log("CharacterSelection: no character " + button->GetId() + " to select");
        return;
    }
    // Only the hover button reaches a locked character; a call from anywhere else is refused.
    if (CharacterLockRules::StateOf(*character, G().data) == CharacterLockRules::State::Locked) {
        Log("CharacterSelection: " + button->GetId() + " is locked and cannot be selected");
        return;
    }
    ScreenName(MapScreenName());
    // The other buttons are deselected first, which leaves exactly one selected look in the row.
    for (const auto& other : GetButtons())
        if (other != button) other->ManualDeselect();
    button->ManualSelect();
    if (G().data) G().data->Set("selectedCharacterId", button->GetId());
    // The result is not needed here: if the write fails, the new choice still holds in memory and
    // the panel still closes.
    WriteSave();
    std::weak_ptr<CharacterSelectionInterface> weak =
        std::static_pointer_cast<CharacterSelectionInterface>(shared_from_this());
    // The panel closes from a task and not at once, so the new selection can be seen for a moment.
    GetMenuState().GetTasks().Start(kStartToggleTask, StartToggleTask(weak));
}

Task CharacterSelectionInterface::StartToggleTask(std::weak_ptr<CharacterSelectionInterface> weak) {
    co_await WaitMs(200);
    // The panel may have been destroyed during the 200 ms, so it is looked up again before use.
    auto self = weak.lock();
    if (!self) co_return;
    TaskTable& tasks = self->GetMenuState().GetTasks();
    // When a slide already runs under this name, neither a second one is started nor the compass
    // button changed.
    if (!tasks.Has(kToggleTask)) {
        self->SlideClosed(kToggleTask);
        if (auto foreground = self->GetMenuState().GetForeground())
            foreground->GetButtonByName("charSelOpen")->ManualDeselect();
    }
    tasks.Remove(kStartToggleTask);
}

// Without an id the row moves to the saved selection. An id with no button is logged and the row
// stays where it is.
void CharacterSelectionInterface::MoveToSelected(std::optional<std::string> characterId, double seconds) {
    const std::string id =
        characterId ? *characterId : (G().data ? G().data->GetText("selectedCharacterId") : std::string());
    auto button = GetCharacterButton(id);
    if (!button) {
        Log("CharacterSelection: no button of " + id + " to scroll to");
        return;
    }
    const double width = Units::ToNormalized(button->GetContentSize().x * button->GetScaleX());
    // The length of the row is taken from the catalogue's size, so the percentage fits only while
    // row and catalogue hold the same number of characters.
    const double percent = CharacterLockRules::ScrollPercent(
        button->GetX(), width, Units::GetAspectCoefficient(), static_cast<int>(characterData_.size()));
    scrollView_->ScrollToPercentHorizontal(percent, seconds, true);
}

// A panel that is not open must not leave its pop-up showing, so that is hidden first. The buy
// buttons are then brought in line with the balance.
void CharacterSelectionInterface::UpdateLabels() {
    if (!IsOpen()) buyCharacter_->SetVisible(false);
    UpdateBuyButtons();
}

std::shared_ptr<Interface> CharacterSelectionInterface::GetBuyCharacterInterface() const {
    return buyCharacter_;
}

const std::string& CharacterSelectionInterface::GetCurrentBuyCharacter() const {
    return currentBuyCharacter_;
}

std::string CharacterSelectionInterface::ProgressHint(const CharacterData& character) const {
    // The words were taken once at construction; the hint keys are looked up now.
    return CharacterLockRules::ProgressHint(character, G().data, G().GUIDS, [this](const std::string& key) {
        if (key == "eqrgqj") return foundText_;
        if (key == "6i9a5w") return cookedText_;
        return Text(key);
    });
}

// ---------------------------------------------------------------------------------------------
// The unlock pop-up

void CharacterSelectionInterface::InitBuyCharacter() {
    // The parsed document is kept in a member because the parameters below refer to its root
    // element.
    buyDescription_ = Interface::LoadDescription(kBuyDescription);
    if (!buyDescription_)
        throw Error(std::string("CharacterSelectionInterface cannot read ") + kBuyDescription);
    InterfaceParams p;
    p.xml = buyDescription_->document_element();
    p.id = "buyCharacter";
    buyCharacter_ = BuyCharacterInterface::Create(p);
    AddChild(buyCharacter_, 20);
    buyCharacter_->SetVisible(false);

    std::weak_ptr<CharacterSelectionInterface> weak =
        std::static_pointer_cast<CharacterSelectionInterface>(shared_from_this());
    // A tap on the shade leaves the banner and its buttons as they are inside the hidden pop-up;
    // the next OpenBuyCharacter sets them afresh.
    OnRelease(buyCharacter_->GetButtonByName("background"), [weak] {
        auto s = weak.lock();
        if (!s) return;
        ScreenName("CharacterSelection");
        s->buyCharacter_->SetVisible(false);
        s->buyCharacter_->RemoveImage();
    });
    TaskTable& tasks = GetMenuState().GetTasks();
    // The two buttons get opposite first angles, -3 and 3, and their tasks are named
    // "jam-buy-rotate" and "ingredients-buy-rotate".
    for (const auto& [id, currency, first] :
         {std::tuple{"jam", Currency::Jam, -3.0}, std::tuple{"ingredients", Currency::Ingredients, 3.0}}) {
        auto button = buyCharacter_->GetButtonByName(id);
        const Currency c = currency;
        OnRelease(button, [weak, c] {
            if (auto s = weak.lock()) s->PressBuy(c);
        });
        RotateObject(tasks, button, std::string(id) + "-buy-rotate", first, -3, 3);
    }
}

// True from the start of the count-down until the lock is gone. OpenBuyCharacter, PressBuy and
// Confirm all ask it, so a second purchase cannot begin while the first is being counted or shown.
bool CharacterSelectionInterface::Busy() const {
    const TaskTable& tasks = GetMenuState().GetTasks();
    return tasks.Has(kBuyLabelTask) || tasks.Has(kRemoveLockTask);
}

// A new object is made for each question, from the save as it is now, so no purchase is kept from
// one tap to the next. Nothing is returned for an unknown character or without a save.
std::optional<CharacterPurchase> CharacterSelectionInterface::PurchaseOf(
    const std::string& characterId) const {
    auto character = Find(characterId);
    if (!character || !G().data) return std::nullopt;
    const auto& write = GetMenuState().GetServices().writeSaveData;
    return CharacterPurchase(CharacterPurchase::Def{character, G().data, write});
}

void CharacterSelectionInterface::OpenBuyCharacter(const std::string& characterId) {
    if (Busy()) return;
    auto character = Find(characterId);
    if (!character) {
        Log("CharacterSelection: no character " + characterId + " to show");
        return;
    }
    ScreenName("CharacterSelectionBuy");
    PlaySound(kButtonSound);
    // Buttons can be left over from a pop-up that was closed by its shade.
    buyCharacter_->RemoveBannerButtons();
    buyCharacter_->SetVisible(true);
    buyCharacter_->GetLabelByName("unlock")->SetString(Text(character->GetName()));
    // Set before the banner is filled, because SetBannerLabels and MakeBannerButtons both read it.
    currentBuyCharacter_ = characterId;

    const std::string method = character->GetUnlockMethod().value_or("");
    auto jam = buyCharacter_->GetButtonByName("jam");
    auto ingredients = buyCharacter_->GetButtonByName("ingredients");
    if (method == "jam") {
        // A jam character is sold for either currency, and the ingredient price is the jam price
        // times kIngredientJamMultiplier. When the catalogue's price is not a whole number both
        // labels show "-".
        const std::optional<long long> price = CharacterPurchase::JamPrice(*character);
        if (!price) Log("CharacterSelection: the jam character " + characterId + " has no whole price");
        buyCharacter_->GetLabelByName("jam")->SetString(price ? character->GetPrice().value_or("") : "-");
        buyCharacter_->GetLabelByName("ingredients")
            ->SetString(price ? FormatNumber(
                                    static_cast<double>(*price * CharacterPurchase::kIngredientJamMultiplier))
                              : "-");
        jam->SetVisible(true);
        ingredients->SetVisible(true);
        buyCharacter_->ShowBanner(false);
    } else {
        jam->SetVisible(false);
        ingredients->SetVisible(false);
        buyCharacter_->ShowBanner(true);
        currentUnlockMethod_ = method;
        // Any other method gets the banner with its text but without buttons, so only a tap on the
        // shade closes it.
        if (method == "achievement" || method == "found" || method == "hat" || method == "ruby")
            MakeBannerButtons(method);
        SetBannerLabels();
    }
    GetMenuState().UpdateLabels();
    buyCharacter_->ShowImage(characterButtons_, characterId);
}

// Turns the pop-up from the two prices to the confirming banner. It needs a character chosen by
// OpenBuyCharacter and does nothing without one.
void CharacterSelectionInterface::PressBuy(Currency currency) {
    if (Busy() || currentBuyCharacter_.empty()) return;
    ScreenName("CharacterSelectionBuyPopUp");
    buyCharacter_->ShowBanner(true);
    buyCharacter_->GetButtonByName("jam")->SetVisible(false);
    buyCharacter_->GetButtonByName("ingredients")->SetVisible(false);
    // From here on this holds the currency and not the catalogue's method, which is "jam" for
    // both. Confirm and SetBannerLabels tell the currencies apart by it.
    currentUnlockMethod_ = currency == Currency::Jam ? "jam" : "ingredients";
    SetBannerLabels();
    MakeBannerButtons(currentUnlockMethod_);
}

// Chooses icons, title and callbacks for one way of winning a character and hands them to the
// pop-up. A method it does not know leaves the banner's buttons as they are.
void CharacterSelectionInterface::MakeBannerButtons(const std::string& method) {
    std::weak_ptr<CharacterSelectionInterface> weak =
        std::static_pointer_cast<CharacterSelectionInterface>(shared_from_this());
    BuyCharacterInterface::BannerButtons def;
    def.japanese = G().data && G().data->GetText("selectedLanguage") == "ja";
    def.finger = CharacterBoughtLesson();
    // The method is copied into the callback, so the button follows the branch it was made for
    // even if currentUnlockMethod_ changes later.
    def.onAction = [weak, method] {
        if (auto s = weak.lock()) s->BannerAction(method);
    };
    def.onClose = [weak] {
        if (auto s = weak.lock()) s->CloseBanner();
    };
    auto purchase = PurchaseOf(currentBuyCharacter_);
    if (method == "jam" || method == "ingredients") {
        const Currency currency = method == "jam" ? Currency::Jam : Currency::Ingredients;
        def.leftIcon = BuyCharacterInterface::kPayIcon;
        def.rightIcon =
            method == "jam" ? BuyCharacterInterface::kJamIcon : BuyCharacterInterface::kIngredientIcon;
        const std::optional<long long> price = purchase ? purchase->Price(currency) : std::nullopt;
        def.title = price ? FormatNumber(static_cast<double>(*price)) : "-";
        // For a currency the close button only steps back to the two prices; for the other methods
        // it closes the whole pop-up.
        def.onClose = [weak] {
            if (auto s = weak.lock()) s->Back();
        };
    } else if (method == "achievement") {
        def.leftIcon = BuyCharacterInterface::kAchievementsIcon;
        def.title = Text("zzk6zf");
        def.titleAnchorX = 0.4;
    } else if (method == "found") {
        def.leftIcon = BuyCharacterInterface::kMapIcon;
        def.title = Text("8dc905");
    } else if (method == "hat") {
        def.leftIcon = BuyCharacterInterface::kHatIcon;
        def.title = Text("ykps6d");
    } else if (method == "ruby") {
        TablePtr player = Player();
        // The ruby can be offered only while the player has one. Otherwise the button looks and
        // reads as it does for the hat method, and BannerAction sends the player there.
        if (player && player->GetNumber("ruby") > 0) {
            def.leftIcon = BuyCharacterInterface::kPayIcon;
            def.rightIcon = BuyCharacterInterface::kRubyIcon;
            def.title = Text("5ff667");
        } else {
            def.leftIcon = BuyCharacterInterface::kHatIcon;
            def.title = Text("ykps6d");
        }
    } else {
        return;
    }
    buyCharacter_->MakeBannerButtons(def);
}

void CharacterSelectionInterface::RemoveBannerButtons() {
    buyCharacter_->RemoveBannerButtons();
}

// Closes the pop-up altogether. The character's image stays on it until ShowImage replaces it.
void CharacterSelectionInterface::CloseBanner() {
    ScreenName("CharacterSelection");
    RemoveBannerButtons();
    buyCharacter_->ShowBanner(false);
    buyCharacter_->SetVisible(false);
}

// Undoes PressBuy: the banner goes, the two prices return and the pop-up stays open. BuyLabelTask
// uses it as well when a payment falls through.
void CharacterSelectionInterface::Back() {
    ScreenName("CharacterSelectionBuy");
    buyCharacter_->GetButtonByName("jam")->SetVisible(true);
    buyCharacter_->GetButtonByName("ingredients")->SetVisible(true);
    RemoveBannerButtons();
    buyCharacter_->ShowBanner(false);
}

void CharacterSelectionInterface::BannerAction(const std::string& method) {
    if (method == "jam" || method == "ingredients") {
        Confirm();
    } else if (method == "achievement") {
        GameSharingService* service = GetMenuState().GetServices().leaderboards;
        // The hub's own service comes first; the global one stands in for it unless it is marked
        // as a placeholder.
        if (!service && !G().gssServiceIsPlaceholder) service = G().gssService.get();
        if (service)
            service->ShowAchievements();
        else
            Log("CharacterSelection: no game service to show the achievements");
    } else if (method == "found") {
        ScreenName(MapScreenName());
        buyCharacter_->SetVisible(false);
        buyCharacter_->ShowBanner(false);
        // The character's id makes the task name, for example "anna-close-from-map" for the id
        // "anna".
        SlideClosed(currentBuyCharacter_ + "-close-from-map");
        if (auto map = GetMenuState().GetWorldMap()) map->MoveToMapPosition(95, 5, 2);
        if (auto foreground = GetMenuState().GetForeground())
            foreground->GetButtonByName("charSelOpen")->ManualDeselect();
    } else if (method == "hat") {
        GetMenuState().GuideToHatInterface();
    } else if (method == "ruby") {
        auto magrel = Find(kRubyCharacterId);
        TablePtr player = Player();
        // The balance is tested again at the tap, as it may have changed since the button was
        // made. With no ruby left the tap leads to the hat, just as the button without a ruby
        // does.
        if (magrel && player && player->GetNumber("ruby") > 0) {
            // The ruby is spent and the character given in one write.
            if (CharacterPurchase::UnlockWithRuby(*magrel, G().data,
                                                  GetMenuState().GetServices().writeSaveData))
                ShowUnlocked(kRubyCharacterId);
            else
                Log("CharacterSelection: the ruby did not unlock " + std::string(kRubyCharacterId));
        } else {
            GetMenuState().GuideToHatInterface();
        }
    }
}

// Fills both lines and their icons from currentBuyCharacter_ and currentUnlockMethod_, so both
// must be set before the call. An unknown character leaves the banner untouched.
void CharacterSelectionInterface::SetBannerLabels() {
    auto character = Find(currentBuyCharacter_);
    if (!character) return;
    auto banner = buyCharacter_->GetLabelByName("banner");
    auto banner2 = buyCharacter_->GetLabelByName("banner2");
    auto image1 = buyCharacter_->GetSpriteByName("banner-image1");
    auto image2 = buyCharacter_->GetSpriteByName("banner-image2");
    const std::string& method = currentUnlockMethod_;
    if (method == "jam" || method == "ingredients") {
        auto purchase = PurchaseOf(currentBuyCharacter_);
        if (!purchase) return;
        const Currency currency = method == "jam" ? Currency::Jam : Currency::Ingredients;
        const CharacterPurchase::BannerTexts texts = purchase->Banner(currency, unlockText_, remainingText_);
        // The lines are set before the icons are placed, because PlaceAfter measures the finished
        // text.
        buyCharacter_->SetBannerLine("banner", texts.banner);
        buyCharacter_->SetBannerLine("banner2", texts.banner2);
        const Rect icon =
            method == "jam" ? BuyCharacterInterface::kJamIcon : BuyCharacterInterface::kIngredientIcon;
        BuyCharacterInterface::ShowIcon(image1, icon);
        BuyCharacterInterface::ShowIcon(image2, icon);
        BuyCharacterInterface::PlaceAfter(image1, banner);
        BuyCharacterInterface::PlaceAfter(image2, banner2);
        return;
    }
    // Icons may still be showing from a currency banner. Both are hidden first and only the ruby
    // branch brings the second one back.
    image1->SetVisible(false);
    image2->SetVisible(false);
    if (method == "achievement" || method == "found") {
        buyCharacter_->SetBannerLine("banner", ProgressHint(*character));
        // The second line is emptied on purpose, since it would otherwise keep the text of the
        // method shown before.
        buyCharacter_->SetBannerLine("banner2", "");
    } else if (method == "hat") {
        buyCharacter_->SetBannerLine("banner", Text("34506e"));
        buyCharacter_->SetBannerLine("banner2", "");
    } else if (method == "ruby") {
        buyCharacter_->SetBannerLine("banner", Text("bdvrpc"));
        buyCharacter_->SetBannerLine("banner2", CharacterPurchase::RubyCount(G().data));
        BuyCharacterInterface::ShowIcon(image2, BuyCharacterInterface::kRubyIcon);
        BuyCharacterInterface::PlaceAfter(image2, banner2);
    } else {
        // A way of winning the panel does not know: the catalogue's own words, if any.
        buyCharacter_->SetBannerLine("banner",
                                     character->GetPrice() ? Text(*character->GetPrice()) : std::string());
        buyCharacter_->SetBannerLine("banner2", "");
    }
}

// Greys each buy button whose price the player cannot pay. It goes by the catalogue's method, so
// it works both while the prices are shown and after PressBuy, and does nothing for characters
// that are not sold.
void CharacterSelectionInterface::UpdateBuyButtons() {
    auto character = Find(currentBuyCharacter_);
    if (!character || character->GetUnlockMethod().value_or("") != "jam") return;
    SetBannerLabels();
    auto purchase = PurchaseOf(currentBuyCharacter_);
    if (!purchase) return;
    for (const auto& [id, currency] :
         {std::pair{"jam", Currency::Jam}, std::pair{"ingredients", Currency::Ingredients}}) {
        auto button = buyCharacter_->GetButtonByName(id);
        if (purchase->CanPay(currency))
            button->Activate();
        else
            button->Deactivate();
    }
}

void CharacterSelectionInterface::Confirm() {
    if (Busy()) return;
    ScreenName("CharacterSelection");
    const Currency currency = currentUnlockMethod_ == "jam" ? Currency::Jam : Currency::Ingredients;
    auto purchase = PurchaseOf(currentBuyCharacter_);
    // The tap must still be affordable. This is tested before the lesson is ended, so a refused
    // tap leaves the finger in place.
    if (!purchase || !purchase->CanPay(currency)) return;
    if (CharacterBoughtLesson()) {
        if (auto action = buyCharacter_->GetBannerButton("button1"))
            if (auto finger = action->GetChildByName("character-bought-tutorial")) finger->RemoveFromParent();
        GetMenuState().RemoveTutorialCharacterBought();
    }
    // These are the ids of the balance labels in the foreground, where ingredients are called
    // "ing"; they are not the pop-up's own ids.
    AnimateCharacterBought(currency == Currency::Jam ? "jam" : "ing", currency);
}

void CharacterSelectionInterface::AnimateCharacterBought(const std::string& labelId, Currency currency) {
    std::weak_ptr<CharacterSelectionInterface> weak =
        std::static_pointer_cast<CharacterSelectionInterface>(shared_from_this());
    // The task receives its own copies of the character and the currency, so it does not depend on
    // the members while it runs.
    GetMenuState().GetTasks().Start(kBuyLabelTask,
                                    BuyLabelTask(weak, currentBuyCharacter_, labelId, currency));
}

// Counts the balance label down, then pays, makes the label swell and hands over to ShowUnlocked.
// The payment comes after the count-down, so a panel destroyed during the counting ends the task
// before Pay is called.
Task CharacterSelectionInterface::BuyLabelTask(std::weak_ptr<CharacterSelectionInterface> weak,
                                               std::string characterId, std::string labelId,
                                               Currency currency) {
    std::shared_ptr<Label> label;
    std::optional<CharacterPurchase::Countdown> countdown;
    {
        // The block lets go of the panel before the loop begins, so the count-down does not keep
        // it alive from frame to frame.
        auto self = weak.lock();
        if (!self) co_return;
        // Without a foreground the label stays null; the counting, the sounds and the payment go
        // on without it.
        if (auto foreground = self->GetMenuState().GetForeground())
            label = foreground->GetLabelByName(labelId);
        auto purchase = self->PurchaseOf(characterId);
        if (!purchase) {
            self->GetMenuState().GetTasks().Remove(kBuyLabelTask);
            co_return;
        }
        countdown = purchase->StartCountdown(currency);
    }
    for (;;) {
        // Advance returns how many count sounds are due for the time passed, so a long frame can
        // play several. The figure is written before Done is tested, which lets the last value
        // appear.
        const int sounds = countdown->Advance(Delta());
        if (label) label->SetString(FormatNumber(countdown->Shown()));
        for (int k = 0; k < sounds; ++k) PlaySound(kCountSound);
        if (countdown->Done()) break;
        co_await Yield();
    }
    auto self = weak.lock();
    if (!self) co_return;
    states::MenuState& hub = self->GetMenuState();
    TaskTable& tasks = hub.GetTasks();
    // Count sounds that are still playing are cut before the outcome is shown.
    if (Audio* audio = G().audio.get()) audio->StopSounds();
    // The balance is read again at the payment: what was spent during the count-down (the kitchen,
    // the hat) must not leave the player below zero.
    auto purchase = self->PurchaseOf(characterId);
    if (!purchase || !purchase->Pay(currency)) {
        Log("CharacterSelection: the purchase of " + characterId + " is called off");
        hub.UpdateLabels();
        // The player returns to the two prices, and the buy buttons are then checked against the
        // balance that was too low.
        self->Back();
        self->UpdateBuyButtons();
        tasks.Remove(kBuyLabelTask);
        co_return;
    }
    // The real balance after the payment replaces the count-down's last figure.
    if (label) label->SetString(FormatNumber(purchase->Balance(currency)));
    hub.UpdateLabels();
    PlaySound(kJamSound);
    if (label) {
        const std::string scaleTask = labelId + "-scale";
        // The label grows to 1.2 and returns to 1, each in 310 ms. Both steps use one task name
        // and one property, so the first must finish before the second starts.
        Transition::EaseOutCubic(tasks, scaleTask, label, "scale", 1.2, 310);
        co_await WaitWhile(tasks, scaleTask);
        Transition::EaseOutCubic(tasks, scaleTask, label, "scale", 1, 310);
        co_await WaitWhile(tasks, scaleTask);
    }
    self = weak.lock();
    if (!self) co_return;
    // Paid and owned in one write already; what is left is the lock's way out.
    self->ShowUnlocked(characterId);
    // ShowUnlocked has already started the lock's task, so Busy stays true across the handover.
    tasks.Remove(kBuyLabelTask);
}

// The button's id is only compared and logged; the character's id decides who is unlocked.
void CharacterSelectionInterface::UnlockCharacter(const std::string& buttonId,
                                                  const std::string& characterId) {
    if (buttonId != characterId)
        Log("CharacterSelection: the button " + buttonId + " is unlocked as " + characterId);
    UnlockCharacter(characterId);
}

// Gives a character without payment. If the save cannot be written the lock is still taken off,
// because the character is owned in memory.
void CharacterSelectionInterface::UnlockCharacter(const std::string& characterId) {
    auto character = Find(characterId);
    if (!character) {
        Log("CharacterSelection: no character " + characterId + " to unlock");
        return;
    }
    if (!CharacterPurchase::GiveCharacter(*character, G().data, GetMenuState().GetServices().writeSaveData))
        Log("CharacterSelection: " + characterId + " is owned but the save data was not written");
    Log("Character unlocked: " + characterId);
    ShowUnlocked(characterId);
}

// Clears the pop-up and starts the lock's removal. It does not record the ownership itself, so
// callers must have done that before.
void CharacterSelectionInterface::ShowUnlocked(const std::string& characterId) {
    RemoveBannerButtons();
    buyCharacter_->ShowBanner(false);
    buyCharacter_->SetVisible(false);
    GetMenuState().AddJamRibbons();
    std::weak_ptr<CharacterSelectionInterface> weak =
        std::static_pointer_cast<CharacterSelectionInterface>(shared_from_this());
    GetMenuState().GetTasks().Start(kRemoveLockTask, RemoveLockTask(weak, characterId));
}

Task CharacterSelectionInterface::RemoveLockTask(std::weak_ptr<CharacterSelectionInterface> weak,
                                                 std::string characterId) {
    bool wasClosed = false;
    {
        auto self = weak.lock();
        if (!self) co_return;
        // Read once at the start, because the panel may open while the task waits.
        wasClosed = !self->IsOpen();
    }
    // The panel is on its way down meanwhile when the hub's pop-up led here.
    if (wasClosed) co_await WaitMs(1000);
    if (auto self = weak.lock())
        self->MoveToSelected(characterId, 1.5);
    else
        co_return;
    // As long as the scroll before it takes, so the lock comes off once the character has stopped
    // in view; the two times belong together.
    co_await WaitMs(1500);
    auto self = weak.lock();
    if (!self) co_return;
    TaskTable& tasks = self->GetMenuState().GetTasks();
    NodePtr lock, badge;
    if (auto button = self->GetCharacterButton(characterId)) {
        // The button takes touches again from here, and the hover button has to go with it: left
        // in place it would lie on top and open the pop-up for an owned character.
        button->Activate();
        if (NodePtr image = button->GetChildByName(characterId)) {
            lock = image->GetChildByName("lock");
            badge = image->GetChildByName("unlock");
        }
    }
    if (auto hover = self->GetHoverButton(characterId)) hover->RemoveFromParent();
    // A character that never carried a lock (a hat gift, an unknown way of winning) has nothing to
    // scale away.
    if (lock || badge) {
        const std::string lockTask = characterId + "-scale-locks";
        const std::string badgeTask = characterId + "-scale-unlocks";
        // Lock and badge move for the same 300 ms, so waiting for one of them is enough. The badge
        // is chosen when there is one and the lock otherwise.
        const std::string& last = badge ? badgeTask : lockTask;
        if (lock) Transition::EaseInOutQuad(tasks, lockTask, lock, "scale", 1.1, 300);
        if (badge) Transition::EaseInOutQuad(tasks, badgeTask, badge, "scale", 1.1, 300);
        co_await WaitWhile(tasks, last);
        PlaySound(kScaleSound);
        if (lock) Transition::EaseInOutQuad(tasks, lockTask, lock, "scale", 0, 300);
        if (badge) Transition::EaseInOutQuad(tasks, badgeTask, badge, "scale", 0, 300);
        // The shrinking takes 300 ms of this second, so both are down to nothing before they are
        // hidden. They stay in the tree as invisible children.
        co_await WaitMs(1000);
        if (lock) lock->SetVisible(false);
        if (badge) badge->SetVisible(false);
    }
    // With the name gone Busy turns false and the pop-up can be opened again.
    if (auto again = weak.lock()) again->GetMenuState().GetTasks().Remove(kRemoveLockTask);
}

bool CharacterSelectionInterface::IsOwned(const std::string& characterId) const {
    auto it = characterData_.find(characterId);
    // Without a save the answer is no for every character, including those that need no unlocking.
    if (it == characterData_.end() || !G().data) return false;
    // A character without an unlock method is the player's from the start.
    if (!it->second->GetUnlockMethod()) return true;
    TablePtr guids = G().data->GetTable("guids");
    TablePtr pc = guids ? guids->GetTable("pc") : nullptr;
    // Ownership is an entry in the "pc" table under the character's guid, so a guid of "a1" is
    // looked up as "guid_a1". A missing table or entry means not owned.
    return pc && pc->Get("guid_" + it->second->GetGuid()).Truthy();
}

}  // namespace Vesk
