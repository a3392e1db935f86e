#pragma once

#include <optional>
#include <string>

#include "game/ui/Node.h"
#include "game/ui/Rect.h"

namespace Vesk {

struct SpriteParams : NodeParams {
    std::optional<std::string> texture;  // a texture file name, else `file`, else the attributes
    std::optional<std::string> file;
    platform::TexturePtr textureObject;  // a texture already made (wins over the names)
    std::optional<Rect> rect;            // else the element's child "rect"
    std::optional<bool> aspectScale;     // true: the scale becomes the aspect coefficient
};

// A picture: a texture, or a rectangle of it.
class Sprite : public Node {
public:
    explicit Sprite(std::string boundClass = "Vesk.Sprite");
    static std::shared_ptr<Sprite> Create(const SpriteParams& params = {});
    // The sprite's own parameters (after the node construction parameters).
    void ApplySpriteParameters(const SpriteParams& params);

    // Sets the texture by file name (resolved through the scene services) and shows all of it.
    void SetTexture(const std::string& name);
    void SetTexture(platform::TexturePtr texture);
    const platform::TexturePtr& GetTexture() const { return texture_; }
    const std::string& GetTextureName() const { return textureName_; }

    // The shown rectangle in texture fractions, and in texture pixels.
    Rect GetRect() const;
    void SetRect(const Rect& fractions);
    Rect GetPixelRect() const { return pixelRect_; }
    void SetPixelRect(const Rect& pixels);
    // A fraction rectangle in this texture's pixels.
    Rect ToPixels(const Rect& fractions) const;

protected:
    Value ReadProperty(const std::string& name) const override;
    bool WriteProperty(const std::string& name, const Value& value) override;
    void Draw(platform::Renderer& renderer, const Affine& toTarget, double opacity) override;

private:
    Vec2 TextureSize() const;

    platform::TexturePtr texture_;
    std::string textureName_;
    Rect pixelRect_{0, 0, 0, 0};
};

}  // namespace Vesk
