/*
 * Shows a texture, or a rectangle of it, as a scene node. The rectangle is stored in pixels and
 * also sets the node's content size; fractions are converted with the texture's size as they are
 * read or written. Setting a texture resets the rectangle to the whole picture, so a rectangle has
 * to be set after the texture.
 */
#include "game/ui/Sprite.h"

#include "engine/core/Error.h"
#include "engine/meta/Units.h"
#include "game/ui/SceneServices.h"

namespace Vesk {

Sprite::Sprite(std::string boundClass) : Node(std::move(boundClass)) {}

std::shared_ptr<Sprite> Sprite::Create(const SpriteParams& params) {
    auto sprite = std::make_shared<Sprite>();
    // The node parameters go first, because aspectScale below replaces the scale they set.
    sprite->ApplyNodeParameters(params);
    sprite->ApplySpriteParameters(params);
    return sprite;
}

void Sprite::ApplySpriteParameters(const SpriteParams& p) {
    const auto& xml = p.xml;
    std::string name;
    if (p.textureObject) {
        SetTexture(p.textureObject);
    } else if (p.texture) {
        SetTexture(*p.texture);
    } else if (p.file) {
        SetTexture(*p.file);
    } else if (xmlattr::Text(xml, "texture", name) || xmlattr::Text(xml, "file", name)) {
        SetTexture(name);
    }
    if (p.rect) {
        SetRect(*p.rect);
    } else if (xml && xml.child("rect")) {
        SetRect(ToRect(xml.child("rect")));
    }
    // Any aspectScale attribute at all counts, even "false".
    bool aspect = p.aspectScale ? *p.aspectScale : static_cast<bool>(xml && xml.attribute("aspectScale"));
    if (aspect) SetScale(Units::GetAspectCoefficient());
}

void Sprite::SetTexture(const std::string& name) {
    textureName_ = name;
    // The name is kept even if no texture comes back, so the property still reads as it was
    // written.
    texture_ = Services().resolveTexture ? Services().resolveTexture(name) : nullptr;
    Vec2 size = TextureSize();
    // TextureSize gives 1 by 1 without a texture, so the empty rectangle has to be asked for here.
    SetPixelRect({0, 0, texture_ ? size.x : 0, texture_ ? size.y : 0});
}

void Sprite::SetTexture(platform::TexturePtr texture) {
    texture_ = std::move(texture);
    // Reads the member because the parameter has been moved from. A null texture clears the name.
    textureName_ = texture_ ? texture_->Name() : std::string();
    Vec2 size = TextureSize();
    SetPixelRect({0, 0, texture_ ? size.x : 0, texture_ ? size.y : 0});
}

Vec2 Sprite::TextureSize() const {
    // Without a texture fractions stay fractions, so a rectangle still reads back as it was written.
    if (!texture_) return {1, 1};
    return {static_cast<double>(texture_->Width()), static_cast<double>(texture_->Height())};
}

// On a 256 by 128 texture, {0.5, 0, 0.5, 1} becomes {128, 0, 128, 128}. Nothing is clamped to the
// texture.
Rect Sprite::ToPixels(const Rect& f) const {
    Vec2 s = TextureSize();
    return {f.x * s.x, f.y * s.y, f.width * s.x, f.height * s.y};
}

Rect Sprite::GetRect() const {
    Vec2 s = TextureSize();
    return {pixelRect_.x / s.x, pixelRect_.y / s.y, pixelRect_.width / s.x, pixelRect_.height / s.y};
}

void Sprite::SetRect(const Rect& fractions) {
    SetPixelRect(ToPixels(fractions));
}

void Sprite::SetPixelRect(const Rect& pixels) {
    pixelRect_ = pixels;
    // Without a texture the rectangle is kept but the node takes up no space.
    SetContentSize(texture_ ? Vec2{pixels.width, pixels.height} : Vec2{0, 0});
}

Value Sprite::ReadProperty(const std::string& name) const {
    if (name == "rect") {
        Rect r = GetRect();
        return Table::Make({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
    }
    if (name == "texture") return textureName_.empty() ? Value() : Value(textureName_);
    return Node::ReadProperty(name);
}

bool Sprite::WriteProperty(const std::string& name, const Value& value) {
    if (name == "rect") {
        // Nil throws here, whereas a texture value that is not text is turned down by returning
        // false.
        if (value.IsNil()) throw Error("Cannot set rect to nil.");
        SetRect(ToRect(value));
        return true;
    }
    if (name == "texture") {
        if (!value.IsText()) return false;
        SetTexture(value.AsText());
        return true;
    }
    return Node::WriteProperty(name, value);
}

void Sprite::Draw(platform::Renderer& renderer, const Affine& m, double opacity) {
    if (!texture_ || pixelRect_.width == 0 || pixelRect_.height == 0) return;
    Vec2 s = TextureSize();
    // Passes edges, not sizes: pixels 128 to 256 of a 256 wide texture give 0.5 and 1.
    DrawTexturedBox(renderer, m, opacity, texture_, pixelRect_.x / s.x, pixelRect_.y / s.y,
                    (pixelRect_.x + pixelRect_.width) / s.x, (pixelRect_.y + pixelRect_.height) / s.y);
}

}  // namespace Vesk
