/*
 * Builds the widgets of the unlock pop-up and rearranges them on request, while what a tap means
 * comes from the caller as callbacks. Create has to run first: it fits the description's widgets
 * to the screen and stores the line width that SetBannerLine wraps at. The large image hangs on
 * the pop-up itself and the two round buttons hang on the banner sprite. They are found again by
 * fixed ids rather than kept in members, so each maker first removes what an earlier call left
 * behind.
 */
#include "game/menus/screens/BuyCharacterInterface.h"

#include "engine/meta/Units.h"
#include "game/menus/screens/MenuScreen.h"
#include "game/ui/SkeletonAnimation.h"

namespace Vesk {

namespace {

constexpr const char* kButtonSound = "data/game/sounds/menu-button.mp3";

// The button updates its look in every phase and the action runs after that, only when the touch
// ends. An empty action is skipped, so a banner button may be made without a callback.
void OnEnded(const std::shared_ptr<Button>& button, std::function<void()> action) {
    button->SetTouchHandler([action = std::move(action)](Button& b, TouchPhase phase, const TouchEvent&) {
        b.UpdateButton(b, phase);
        if (phase == TouchPhase::Ended && action) action();
    });
}

}  // namespace

BuyCharacterInterface::BuyCharacterInterface() : Interface("Vesk.BuyCharacterInterface") {}

std::shared_ptr<BuyCharacterInterface> BuyCharacterInterface::Create(const InterfaceParams& params) {
    auto screen = std::make_shared<BuyCharacterInterface>();
    screen->ApplyInterfaceParameters(params);
    const double top = Units::GetTop();
    const double a = Units::GetAspectCoefficient();

    MenuScreen::CoverScreen(*screen->GetButtonByName("background"));
    // The band behind the image and the buttons swallows its touches, so only a tap on the shade
    // around it closes the pop-up.
    auto guard = screen->GetButtonByName("guard");
    // The band becomes one screen width wide and half the screen's height tall by scaling its
    // picture. A picture without a size is left as it is, since the scale would divide by zero.
    const Vec2 guardSize = guard->GetContentSize();
    if (guardSize.x > 0 && guardSize.y > 0) {
        guard->SetScaleX(Units::ToPixels(1) / guardSize.x);
        guard->SetScaleY(Units::ToPixels(0.5 * top) / guardSize.y);
    }
    guard->SetTouchHandler([](Button&, TouchPhase, const TouchEvent&) {});

    auto banner = screen->GetSpriteByName("banner");
    // This is the width as drawn, in pixels. Lines take 0.8 of it: starting a tenth of the way in,
    // a full line at scale 1 ends at 0.9 and leaves an equal margin on the right.
    const double bannerWidth = banner->GetContentSize().x * banner->GetScaleX();
    screen->lineWidth_ = 0.8 * bannerWidth;
    // The banner's lines start a tenth of the way into it, whatever the screen's shape.
    const double left = banner->GetX() - banner->GetAnchor().x * Units::ToNormalized(bannerWidth);
    for (const char* id : {"banner", "banner2"}) {
        auto label = screen->GetLabelByName(id);
        // With the anchor at the text's left end, x is where the line begins. For a banner 0.8
        // wide, centred at 0.5 with anchor 0.5, left is 0.1 and both lines begin at 0.18. The
        // vertical anchor is kept.
        label->SetAnchor({0, label->GetAnchor().y});
        label->SetX(left + 0.1 * Units::ToNormalized(bannerWidth));
    }
    screen->ShowBanner(false);

    // The price labels ride on their buttons' pictures: the description gives their place as
    // fractions of the button.
    for (const char* id : {"jam", "ingredients"}) {
        auto label = screen->GetLabelByName(id);
        auto picture = screen->GetButtonByName(id)->GetSprite();
        // Both fractions are read before the label changes parent, because afterwards its position
        // means pixels of the picture. An x of 0.5 on a picture 200 pixels wide becomes 100.
        const double fx = label->GetX();
        const double fy = top > 0 ? label->GetY() / top : 0;
        const Vec2 size = picture->GetContentSize();
        label->RemoveFromParent();
        label->SetPixelPosition(fx * size.x, fy * a * size.y);
        picture->AddChild(label, 2);
    }
    screen->SetVisible(false);
    return screen;
}

// The old image goes first, so an id that the library does not hold leaves the pop-up with no
// image rather than with the previous character's.
void BuyCharacterInterface::ShowImage(const ButtonLibrary& library, const std::string& characterId) {
    RemoveImage();
    if (!library.ButtonElement(characterId)) return;
    ButtonParams bp;
    bp.id = "image";
    bp.aspectScale = true;
    bp.anchor = Vec2{0.5, 0.5};
    bp.x = 0.2;
    bp.y = Units::GetTop() / 2;
    auto image = library.MakeButton(characterId, bp);
    SpriteParams sp;
    sp.id = "buttonImage";
    sp.anchor = Vec2{0.5, 0.5};
    auto picture = library.MakeSprite(characterId, sp);
    // The picture is centred in the content pixels of the button it lies on, so it follows the
    // button's scale and place.
    const Vec2 size = image->GetContentSize();
    picture->SetPixelPosition(size.x / 2, size.y / 2);
    image->AddChild(picture, 100);
    AddChild(image, 9);
}

void BuyCharacterInterface::RemoveImage() {
    if (auto image = GetChildByName("image")) image->RemoveFromParent();
}

std::shared_ptr<Button> BuyCharacterInterface::GetImage() const {
    return std::dynamic_pointer_cast<Button>(GetChildByName("image"));
}

// Showing the banner does not bring its icons back: they stay hidden until ShowIcon or PlaceAfter
// shows them, so a text without an icon needs no extra call.
void BuyCharacterInterface::ShowBanner(bool shown) {
    GetSpriteByName("banner")->SetVisible(shown);
    // The lines and their icons are the screen's own widgets: they go with the banner.
    for (const char* id : {"banner", "banner2"}) GetLabelByName(id)->SetVisible(shown);
    if (!shown)
        for (const char* id : {"banner-image1", "banner-image2"}) GetSpriteByName(id)->SetVisible(false);
}

void BuyCharacterInterface::SetBannerLine(const std::string& id, const std::string& text) {
    auto label = GetLabelByName(id);
    // Wrapped text fills the whole line width, so a short line is left unwrapped: the icon after
    // it must follow its end.
    label->SetMaxWidth(0);
    label->SetString(text);
    // The text is measured with wrapping off, which gives its true length. One exactly as wide as
    // the line stays unwrapped, and a limit of 512.8 is cut to 512.
    if (label->GetContentSize().x > lineWidth_) label->SetMaxWidth(static_cast<int>(lineWidth_));
}

void BuyCharacterInterface::ShowIcon(const std::shared_ptr<Sprite>& sprite, const Rect& cell) {
    if (!sprite) return;
    sprite->SetTexture(kIconTexture);
    sprite->SetRect(cell);
    sprite->SetVisible(true);
}

// Call it after the text is set, as the place comes from the label's current size. Sprite and
// label must share one parent, since coordinates are copied between them. With x 0.2, anchor 0 and
// a width of 0.3 the icon goes to 0.5; with x 0.35 and anchor 0.5 it goes to the same spot.
void BuyCharacterInterface::PlaceAfter(const std::shared_ptr<Sprite>& sprite,
                                       const std::shared_ptr<Label>& label) {
    if (!sprite || !label) return;
    const double width = Units::ToNormalized(label->GetContentSize().x * label->GetScaleX());
    sprite->SetX(label->GetX() + (1 - label->GetAnchor().x) * width);
    // At the height of the text's middle, however the label hangs.
    const double height = Units::ToNormalized(label->GetContentSize().y * label->GetScaleY());
    sprite->SetY(label->GetY() + (0.5 - label->GetAnchor().y) * height);
    sprite->SetVisible(true);
}

// Earlier buttons are removed first because the ids are fixed and a second pair would be hidden
// from lookups by the first.
void BuyCharacterInterface::MakeBannerButtons(const BannerButtons& def) {
    RemoveBannerButtons();
    auto banner = GetSpriteByName("banner");
    const Vec2 bannerSize = banner->GetContentSize();

    ButtonParams ap;
    ap.id = "button1";
    ap.anchor = Vec2{0.5, 1};
    ap.soundEffectPath = kButtonSound;
    ap.zoom = "1";
    ap.normal.image = kIconTexture;
    ap.normal.rect = kActionBackground;
    ap.scale = 1.15;
    auto action = Button::Create(ap);
    action->SetPixelPosition(0.5 * bannerSize.x, 0.2 * bannerSize.y);
    banner->AddChild(action, 11);
    OnEnded(action, def.onAction);
    // Children are laid out in the unscaled size; the button's own scale of 1.15 then enlarges
    // them with it.
    const Vec2 size = action->GetContentSize();

    SpriteParams lp;
    lp.id = "image";
    lp.file = kIconTexture;
    lp.rect = def.leftIcon;
    lp.anchor = Vec2{0.5, 0.5};
    lp.scale = 0.75;
    auto left = Sprite::Create(lp);
    left->SetPixelPosition(0.15 * size.x, size.y / 2);
    action->AddChild(left, 1);

    SpriteParams rp;
    rp.id = "image2";
    rp.file = kIconTexture;
    rp.rect = def.rightIcon;
    rp.anchor = Vec2{0.5, 0.5};
    rp.scale = 0.8;
    auto right = Sprite::Create(rp);
    right->SetPixelPosition(0.8 * size.x, size.y / 2);
    // The right icon is made even when there is none to show, because the title's room below is
    // chosen by its visibility.
    right->SetVisible(!(def.rightIcon == kNoIcon));
    action->AddChild(right, 1);

    // The title sits in the room between the icons (or right of the left icon when it is alone),
    // placed in the left icon's own space so that it scales with it.
    LabelParams tp;
    tp.id = "title";
    tp.string = "";
    tp.size = def.japanese ? 40 : 55;
    auto title = Label::Create(tp);
    title->SetString(def.title);
    // The same number is the title's anchor and its place in the room, so 0 starts it at the left
    // edge, 1 ends it at the right edge and 0.5 centres it.
    title->SetAnchor({def.titleAnchorX, 0.5});
    // The factors 0.15, 0.75 and 0.8 repeat the icons' places and scales above and must change
    // with them. With a button 300 wide and icons 100 wide the room runs from 82.5 to 200, and the
    // middle is 141.25. In the left icon's space that is 96.25 / 0.75 + 50, about 178.3, and the
    // width limit is 156. Without a right icon the room reaches 300.
    const double leftEdge = 0.15 * size.x + 0.75 * left->GetContentSize().x / 2;
    const double rightEdge = right->IsVisible() ? 0.8 * size.x - 0.8 * right->GetContentSize().x / 2 : size.x;
    const double target = leftEdge + (rightEdge - leftEdge) * def.titleAnchorX;
    const Vec2 leftSize = left->GetContentSize();
    title->SetPixelPosition((target - 0.15 * size.x) / 0.75 + leftSize.x / 2, leftSize.y / 2);
    title->SetMaxWidth(static_cast<int>((rightEdge - leftEdge) / 0.75));
    left->AddChild(title, 2);

    ButtonParams cp;
    cp.id = "button2";
    cp.anchor = Vec2{0.5, 1};
    cp.soundEffectPath = kButtonSound;
    cp.zoom = "1";
    cp.normal.image = kIconTexture;
    cp.normal.rect = kCloseBackground;
    cp.scale = 0.8;
    auto close = Button::Create(cp);
    close->SetPixelPosition(0.97 * bannerSize.x, 1.07 * bannerSize.y);
    banner->AddChild(close, 11);
    SpriteParams xp;
    xp.id = "cross";
    xp.file = kIconTexture;
    xp.rect = kCrossIcon;
    xp.anchor = Vec2{0.5, 0.5};
    auto cross = Sprite::Create(xp);
    const Vec2 closeSize = close->GetContentSize();
    cross->SetPixelPosition(closeSize.x / 2, closeSize.y / 2);
    close->AddChild(cross, 2);
    OnEnded(close, def.onClose);

    if (def.finger) {
        SkeletonParams fp;
        fp.id = "character-bought-tutorial";
        fp.json = "data/game/res/menuItems/finger.json";
        fp.atlas = "menu-map-details.atlas";
        fp.anchor = Vec2{1, 1};
        fp.localZ = 24;
        auto finger = SkeletonAnimation::Create(fp);
        finger->SetScale(Units::GetAspectCoefficient());
        finger->SetRotation(-15);
        // The finger stands left of the button: for a width of 300 this is 150 - 200 = -50. As a
        // child of the button it is removed together with it.
        finger->SetPixelPosition(size.x / 2 - size.x / 1.5, size.y);
        finger->SetAnimation(0, "tap", true);
        action->AddChild(finger, 24);
    }
}

void BuyCharacterInterface::RemoveBannerButtons() {
    auto banner = GetSpriteByName("banner");
    // The two buttons are made together, so a missing "button1" is taken to mean that neither is
    // there.
    if (!banner->GetChildByName("button1")) return;
    banner->GetChildByName("button1")->RemoveFromParent();
    if (auto close = banner->GetChildByName("button2")) close->RemoveFromParent();
}

std::shared_ptr<Button> BuyCharacterInterface::GetBannerButton(const std::string& id) const {
    return std::dynamic_pointer_cast<Button>(GetSpriteByName("banner")->GetChildByName(id));
}

}  // namespace Vesk
