#include "game/ui/Label.h"

#include <cmath>
#include <sstream>

#include "engine/meta/Units.h"
#include "game/ui/Rect.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"

namespace Vesk {

Label::Label(std::string boundClass) : Node(std::move(boundClass)) {}

std::shared_ptr<Label> Label::Create(const LabelParams& params) {
    auto label = std::make_shared<Label>();
    label->ApplyLabelParameters(params);
    label->ApplyNodeParameters(params);
    return label;
}

void Label::ApplyLabelParameters(const LabelParams& p) {
    const auto& xml = p.xml;
    std::string key;
    if (p.string) {
        key = *p.string;
    } else if (!xmlattr::Text(xml, "text", key)) {
        xmlattr::Text(xml, "string", key);
    }
    const auto& services = Services();
    std::string shown = services.translate ? services.translate(key) : key;
    if (shown == "__FENNOK_VERSION") shown = services.versionText;

    double size = 50;
    if (p.size)
        size = *p.size;
    else
        xmlattr::Number(xml, "size", size);
    // A tiny tolerance keeps 50 * 2/3 at 34 rather than letting rounding push 25.0000001 to 26.
    double pixels = std::ceil(size * Units::GetCoefficient() - 1e-9);
    if (!(pixels >= 1 && pixels <= platform::TextStyle::kLargestPixelSize)) {
        Log("Label: size " + FormatNumber(size) + " refused; the label keeps size 50");
        pixels = std::ceil(50 * Units::GetCoefficient() - 1e-9);
    }
    style_.pixelSize =
        static_cast<int>(std::clamp(pixels, 1.0, double(platform::TextStyle::kLargestPixelSize)));

    std::string font;
    if (p.font)
        font = *p.font;
    else if (!xmlattr::Text(xml, "file", font) && !xmlattr::Text(xml, "font", font))
        font = SceneServices::kGameFont;
    if (services.language && services.language() == "ja") font = SceneServices::kJapaneseFont;
    style_.fontFile = font;

    // An optional colour "r g b" (each 0 to 255); anything else is logged and ignored.
    std::string colour;
    if (xmlattr::Text(xml, "color", colour)) {
        std::istringstream in(colour);
        int r = 0, g = 0, b = 0;
        std::string rest;
        if ((in >> r >> g >> b) && !(in >> rest) && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 &&
            b <= 255)
            style_.color = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                            static_cast<std::uint8_t>(b), 255};
        else
            Log("Label: colour refused: " + colour);
    }

    text_ = shown;
    Refresh();
}

void Label::SetString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    Refresh();
}

void Label::SetTextColor(platform::Color color) {
    style_.color = color;
    Refresh();
}

void Label::EnableOutline(platform::Color color, int size) {
    style_.outlineColor = color;
    style_.outlineSize = size;
    Refresh();
}

void Label::SetMaxWidth(int pixels) {
    style_.maxWidth = pixels;
    Refresh();
}

void Label::SetAlignment(platform::TextStyle::Align align) {
    style_.align = align;
    Refresh();
}

void Label::Refresh() {
    image_ = platform::Image();
    textureDirty_ = true;
    auto* renderer = Services().textRenderer;
    if (renderer && !text_.empty()) {
        // Font names are data paths ("data/game/res/fonts/..."); the text renderer finds them
        // through the data search roots.
        renderer->RenderText(text_, style_, image_);
    }
    SetContentSize({static_cast<double>(image_.width), static_cast<double>(image_.height)});
}

void Label::Draw(platform::Renderer& renderer, const Affine& m, double opacity) {
    if (image_.width <= 0 || image_.height <= 0) return;
    if (textureDirty_ || textureOwner_ != &renderer || !texture_) {
        texture_ = renderer.CreateTexture("label:" + text_, image_.width, image_.height, image_.rgba.data());
        textureOwner_ = &renderer;
        textureDirty_ = false;
    }
    if (texture_) DrawTexturedBox(renderer, m, opacity, texture_, 0, 0, 1, 1);
}

}  // namespace Vesk
