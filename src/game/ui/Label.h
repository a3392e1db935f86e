#pragma once

#include <optional>
#include <string>

#include "game/ui/Node.h"
#include "platform/text/TextRenderer.h"

namespace Vesk {

struct LabelParams : NodeParams {
    std::optional<std::string> string;  // a translation key; else the attributes `text`, `string`
    std::optional<double> size;       // else the attribute `size`, else 50 (times the resolution coefficient)
    std::optional<std::string> font;  // else the attributes `file`, `font`, else the game font
};

// A text: a translation key shown in the current language, drawn as a texture made from the text
// renderer's picture and kept until the text or its style changes.
class Label : public Node {
public:
    explicit Label(std::string boundClass = "Vesk.Label");
    static std::shared_ptr<Label> Create(const LabelParams& params = {});
    // The creation step: text, font and size (before the node construction parameters).
    void ApplyLabelParameters(const LabelParams& params);

    // Shows the text as it is (no translation).
    void SetString(const std::string& text);
    const std::string& GetString() const { return text_; }
    const std::string& GetFontFile() const { return style_.fontFile; }
    int GetFontPixelSize() const { return style_.pixelSize; }
    void SetTextColor(platform::Color color);
    void EnableOutline(platform::Color color, int size);
    void SetMaxWidth(int pixels);
    void SetAlignment(platform::TextStyle::Align align);
    const platform::TextStyle& GetStyle() const { return style_; }
    // The picture of the current text (empty when no text renderer is set).
    const platform::Image& GetImage() const { return image_; }

    // The box the text must fit, in the label's own pixels (0: unbounded). A text wider than the
    // box is wrapped onto more lines when `wrap` is set and the box's height allows, and is drawn
    // smaller until it fits, down to half its size. Descriptions give it as `width` and `height`
    // in pixels of the 1080-line art (as `size`), with `fit="wrap"` for texts that may take
    // several lines.
    void SetBox(double width, double height, bool wrap);
    double GetBoxWidth() const { return boxWidth_; }
    double GetBoxHeight() const { return boxHeight_; }
    // True when the text, even at its smallest, is wider (or taller) than its box.
    bool Overflows() const { return overflows_; }

protected:
    void Draw(platform::Renderer& renderer, const Affine& toTarget, double opacity) override;

private:
    void Refresh();
    void RenderFitted();
    void ReportOverflow() const;

    std::string text_;
    platform::TextStyle style_;
    platform::Image image_;
    platform::TexturePtr texture_;
    platform::Renderer* textureOwner_ = nullptr;
    bool textureDirty_ = true;
    double boxWidth_ = 0, boxHeight_ = 0;
    bool wrap_ = false;
    bool overflows_ = false;
    int basePixelSize_ = 0;  // the size asked for; fitting draws at or below it
    int baseMaxWidth_ = 0;
};

}  // namespace Vesk
