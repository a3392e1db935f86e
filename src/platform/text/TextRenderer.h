#pragma once

#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace Vesk::platform {

struct TextStyle {
    // Larger fonts than this are refused: FreeType would be asked for glyphs bigger than any screen.
    static constexpr int kLargestPixelSize = 2048;
    std::string fontFile;  // full path of an .otf/.ttf file
    int pixelSize = 32;    // font size in target pixels
    Color color;           // the text's colour
    int maxWidth = 0;      // wrap at this width in pixels (0: no wrapping)
    enum class Align { Left, Center, Right } align = Align::Center;
    int outlineSize = 0;  // outline in pixels (0: none)
    Color outlineColor{0, 0, 0, 255};
};

// Renders UTF-8 text into pictures (SDL2_ttf with HarfBuzz shaping where available).
class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    // The text as an RGBA picture; false with a logged line when the font cannot be opened or the
    // size, wrap width or outline is one it cannot draw.
    virtual bool RenderText(const std::string& utf8, const TextStyle& style, Image& out) = 0;
};

// The process-wide text renderer (SDL2_ttf); always available, also headless.
TextRenderer& GetTextRenderer();

}  // namespace Vesk::platform
