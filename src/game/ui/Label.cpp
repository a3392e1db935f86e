/*
 * Shows a text as a textured box: the text is rendered into an image when its content or style
 * changes, and the image becomes a texture at the next draw. The setters store a value and call
 * Refresh, which renders through RenderFitted, takes the node's content size from the image and
 * marks the texture stale. With a box set, RenderFitted wraps or shrinks the text. The requested
 * size and width are kept apart from the style, so each fit starts from them and not from the last
 * shrunken result.
 */
#include "game/ui/Label.h"

#include <algorithm>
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
    if (label->overflows_) label->ReportOverflow();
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
    // Tested after translation, so a translated text may itself yield this marker.
    if (shown == "__FENNOK_VERSION") shown = services.versionText;

    double size = 50;
    if (p.size)
        size = *p.size;
    else
        xmlattr::Number(xml, "size", size);
    // A tiny tolerance keeps 50 * 2/3 at 34 rather than letting rounding push 25.0000001 to 26.
    double pixels = std::ceil(size * Units::GetCoefficient() - 1e-9);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(pixels >= 1 && pixels <= platform::TextStyle::kLargestPixelSize)) {
        Log("Label: size " + FormatNumber(size) + " refused; the label keeps size 50");
        pixels = std::ceil(50 * Units::GetCoefficient() - 1e-9);
    }
    // The fallback above has not been range-checked: a coefficient of 0 would give 0 pixels, which
    // becomes 1 here.
    style_.pixelSize =
        static_cast<int>(std::clamp(pixels, 1.0, double(platform::TextStyle::kLargestPixelSize)));
    basePixelSize_ = style_.pixelSize;

    std::string font;
    if (p.font)
        font = *p.font;
    else if (!xmlattr::Text(xml, "file", font) && !xmlattr::Text(xml, "font", font))
        font = SceneServices::kGameFont;
    // Comes last, so for Japanese it replaces even a font given explicitly.
    if (services.language && services.language() == "ja") font = SceneServices::kJapaneseFont;
    style_.fontFile = font;

    // An optional colour "r g b" (each 0 to 255); anything else is logged and ignored.
    std::string colour;
    if (xmlattr::Text(xml, "color", colour)) {
        std::istringstream in(colour);
        // Read as int because a stream would read a uint8_t as a single character. The extra read
        // into `rest` has to fail, so "255 0 0 128" is refused for its fourth number.
        int r = 0, g = 0, b = 0;
        std::string rest;
        if ((in >> r >> g >> b) && !(in >> rest) && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 &&
            b <= 255)
            style_.color = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                            static_cast<std::uint8_t>(b), 255};
        else
            Log("Label: colour refused: " + colour);
    }

    // An outline "r g b" with its width `outlineSize` (at the 1080 scale, default 4), so a text
    // stays readable over whatever lies behind it.
    std::string outline;
    if (xmlattr::Text(xml, "outline", outline)) {
        std::istringstream in(outline);
        int r = 0, g = 0, b = 0;
        std::string rest;
        double width = 4;
        xmlattr::Number(xml, "outlineSize", width);
        if ((in >> r >> g >> b) && !(in >> rest) && r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 &&
            b <= 255 && width > 0 && width <= 40) {
            style_.outlineColor = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b), 255};
            // At a coefficient of 2/3 the default 4 gives 2.67, rounded to 3; a width of 0.5 would
            // round to 0 and is raised to 1 so the outline stays visible.
            style_.outlineSize = std::max(1, static_cast<int>(std::lround(width * Units::GetCoefficient())));
        } else {
            Log("Label: outline refused: " + outline);
        }
    }

    // The box, in pixels of the 1080-line art like `size`, so it keeps to the picture it sits on
    // whatever the screen's shape.
    double boxWidth = 0, boxHeight = 0;
    if (xmlattr::Number(xml, "width", boxWidth) && !(boxWidth > 0 && boxWidth <= 4000)) {
        Log("Label: box width refused");
        boxWidth = 0;
    }
    if (xmlattr::Number(xml, "height", boxHeight) && !(boxHeight > 0 && boxHeight <= 4000)) {
        Log("Label: box height refused");
        boxHeight = 0;
    }
    std::string fit;
    xmlattr::Text(xml, "fit", fit);
    boxWidth_ = boxWidth * Units::GetCoefficient();
    boxHeight_ = boxHeight * Units::GetCoefficient();
    wrap_ = fit == "wrap";

    text_ = shown;
    // One render at the end, when text, style and box are complete; the setters would each render
    // anew.
    Refresh();
}

void Label::SetBox(double width, double height, bool wrap) {
    boxWidth_ = std::max(0.0, width);
    boxHeight_ = std::max(0.0, height);
    wrap_ = wrap;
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
    // Kept apart because wrapping narrows style_.maxWidth, and the next fit has to start from the
    // caller's limit.
    baseMaxWidth_ = pixels;
    Refresh();
}

void Label::SetAlignment(platform::TextStyle::Align align) {
    style_.align = align;
    Refresh();
}

void Label::Refresh() {
    // Cleared first, so an empty text or a missing renderer leaves a content size of 0 by 0 and
    // Draw has nothing to show.
    image_ = platform::Image();
    textureDirty_ = true;
    auto* renderer = Services().textRenderer;
    overflows_ = false;
    if (renderer && !text_.empty()) RenderFitted();
    SetContentSize({static_cast<double>(image_.width), static_cast<double>(image_.height)});
}

void Label::RenderFitted() {
    // Font names are data paths ("data/game/res/fonts/..."); the text renderer finds them through
    // the data search roots.
    auto* renderer = Services().textRenderer;
    // A label that has not been through ApplyLabelParameters has no base size yet and takes the
    // style's.
    if (basePixelSize_ <= 0) basePixelSize_ = style_.pixelSize;
    // Undoes the previous fit; otherwise a short text would stay as small as the long one before
    // it.
    style_.pixelSize = basePixelSize_;
    style_.maxWidth = baseMaxWidth_;
    renderer->RenderText(text_, style_, image_);
    if (boxWidth_ <= 0) return;
    // Half a pixel of slack lets a whole-pixel image fill a fractional box: 400 at 2/3 is 266.67,
    // and an image 267 wide still fits.
    auto fits = [this] {
        return image_.width <= boxWidth_ + 0.5 && (boxHeight_ <= 0 || image_.height <= boxHeight_ + 0.5);
    };
    if (fits()) return;
    // The outline takes room on both sides: a box of 300 with an outline of 3 leaves 294 for the
    // lines.
    const int inner = std::max(1, static_cast<int>(boxWidth_) - 2 * style_.outlineSize);
    // Lines break between words; a text without spaces (Japanese) shrinks rather than breaking
    // inside a word.
    if (wrap_ && text_.find(' ') != std::string::npos)
        style_.maxWidth = baseMaxWidth_ > 0 ? std::min(baseMaxWidth_, inner) : inner;
    const int smallest = std::max(6, basePixelSize_ / 2);
    // The first pass repeats the full size because wrapping alone may be enough. A base of 40 then
    // goes 36, 32, 28, 25, 22 and stops at 20; truncation makes each step smaller, so the loop
    // ends.
    for (int size = basePixelSize_;; size = std::max(smallest, static_cast<int>(size * 0.9))) {
        style_.pixelSize = size;
        renderer->RenderText(text_, style_, image_);
        if (fits() || size == smallest) break;
    }
    if (!fits()) {
        overflows_ = true;
        // While the label is made its name is not known yet; Create reports it then.
        if (!GetId().empty()) ReportOverflow();
    }
}

void Label::ReportOverflow() const {
    Log("Label " + GetId() + ": \"" + text_ + "\" does not fit its box");
}

void Label::Draw(platform::Renderer& renderer, const Affine& m, double opacity) {
    if (image_.width <= 0 || image_.height <= 0) return;
    // A texture belongs to the renderer that made it, so another renderer gets a new one. When
    // creation gives null, the next draw tries again.
    if (textureDirty_ || textureOwner_ != &renderer || !texture_) {
        texture_ = renderer.CreateTexture("label:" + text_, image_.width, image_.height, image_.rgba.data());
        textureOwner_ = &renderer;
        textureDirty_ = false;
    }
    if (texture_) DrawTexturedBox(renderer, m, opacity, texture_, 0, 0, 1, 1);
}

}  // namespace Vesk
