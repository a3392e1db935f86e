/*
 * Draws text into RGBA pictures with SDL_ttf. A request passes the style checks, gets its font
 * from the cache or disk, is drawn once for the fill and once more for an outline, and is copied
 * from the SDL surface into the caller's image. The font library starts with the first font asked
 * for. Every failure returns false before the image is touched, so the caller's old picture
 * survives.
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstring>
#include <map>
#include <utility>

#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/text/TextRenderer.h"

namespace Vesk::platform {

namespace {

// Fonts stay open for the whole run, one per file and size; the outline width is set per call.
class SdlTextRenderer : public TextRenderer {
public:
    // Fonts must be closed while the library is still running, so TTF_Quit comes last.
    ~SdlTextRenderer() override {
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        if (ready_) TTF_Quit();
    }

    bool RenderText(const std::string& utf8, const TextStyle& style, Image& out) override {
        if (style.pixelSize < 1 || style.pixelSize > TextStyle::kLargestPixelSize || style.maxWidth < 0 ||
            style.outlineSize < 0 || style.outlineSize > TextStyle::kLargestPixelSize) {
            Log("TextRenderer: refused to draw text at size " + std::to_string(style.pixelSize) + ", width " +
                std::to_string(style.maxWidth) + ", outline " + std::to_string(style.outlineSize));
            return false;
        }
        TTF_Font* font = Font(style.fontFile, style.pixelSize);
        if (!font) return false;
        // SDL_ttf reports an error for text of zero width, so empty text gets its own transparent
        // picture, one pixel wide.
        if (utf8.empty()) {
            // Nothing to draw, but a label still has its line height.
            out.width = 1;
            out.height = TTF_FontHeight(font) + 2 * style.outlineSize;
            out.rgba.assign(static_cast<std::size_t>(out.height) * 4, 0);
            return true;
        }
        // Fonts are shared between calls and keep their settings, so the alignment is set anew
        // each time.
        TTF_SetFontWrappedAlign(font, style.align == TextStyle::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : style.align == TextStyle::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                               : TTF_WRAPPED_ALIGN_CENTER);
        SDL_Surface* fill = Render(font, utf8, style.color, style.maxWidth);
        if (!fill) {
            Log("TextRenderer: cannot render text with " + style.fontFile + ": " + TTF_GetError());
            return false;
        }
        SDL_Surface* result = fill;
        if (style.outlineSize > 0) {
            TTF_SetFontOutline(font, style.outlineSize);
            SDL_Surface* outline = Render(font, utf8, style.outlineColor, style.maxWidth);
            // The cached font must go back to no outline, or the next fill drawn with it would be
            // outlined and its measured height could change.
            TTF_SetFontOutline(font, 0);
            // If the outline cannot be drawn, the plain fill is still returned as a success.
            if (outline) {
                // The outlined glyphs are larger by the outline on every side; the fill sits inside.
                SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
                SDL_Rect at{style.outlineSize, style.outlineSize, fill->w, fill->h};
                SDL_BlitSurface(fill, nullptr, outline, &at);
                SDL_FreeSurface(fill);
                result = outline;
            }
        }
        // One surface is left here: the fill, or the outline that has already taken it in.
        bool ok = ToImage(result, out);
        SDL_FreeSurface(result);
        return ok;
    }

private:
    static SDL_Surface* Render(TTF_Font* font, const std::string& text, Color c, int maxWidth) {
        SDL_Color color{c.r, c.g, c.b, c.a};
        // The plain call draws a single line, so a line break also needs the wrapped one. There a
        // width of 0 breaks at newlines only.
        bool multiline = maxWidth > 0 || text.find('\n') != std::string::npos;
        return multiline ? TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color,
                                                          static_cast<Uint32>(maxWidth > 0 ? maxWidth : 0))
                         : TTF_RenderUTF8_Blended(font, text.c_str(), color);
    }

    static bool ToImage(SDL_Surface* surface, Image& out) {
        // RGBA32 means the bytes lie in the order R, G, B, A on any processor.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        if (!rgba) {
            Log(std::string("TextRenderer: cannot convert text picture: ") + SDL_GetError());
            return false;
        }
        out.width = rgba->w;
        out.height = rgba->h;
        const std::size_t stride = static_cast<std::size_t>(rgba->w) * 4;
        out.rgba.resize(stride * static_cast<std::size_t>(rgba->h));
        SDL_LockSurface(rgba);
        // SDL may pad its rows, while the image is packed tightly: a width of 3 takes 12 bytes
        // here even if the pitch is 16. Hence one copy per row.
        for (int row = 0; row < rgba->h; ++row)
            std::memcpy(&out.rgba[static_cast<std::size_t>(row) * stride],
                        static_cast<const std::uint8_t*>(rgba->pixels) +
                            static_cast<std::ptrdiff_t>(row) * rgba->pitch,
                        stride);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        return true;
    }

    TTF_Font* Font(const std::string& file, int size) {
        // A failed start leaves ready_ false, so the next request tries again and the destructor
        // skips TTF_Quit.
        if (!ready_) {
            if (TTF_Init() != 0) {
                Log(std::string("TextRenderer: cannot start the font library: ") + TTF_GetError());
                return nullptr;
            }
            ready_ = true;
        }
        if (size <= 0) {
            Log("TextRenderer: refused font size " + std::to_string(size) + " for " + file);
            return nullptr;
        }
        // The key is the name as given, not the path found, so a cached font needs no file search.
        auto key = std::make_pair(file, size);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        // Face 0, so a collection file (.ttc) opens as its first face.
        // Font files are game data: found through the search paths like every other file.
        std::string full = FullPathForFilename(file);
        TTF_Font* font = TTF_OpenFontIndex((full.empty() ? file : full).c_str(), size, 0);
        if (!font) {
            Log("TextRenderer: cannot open font " + file + ": " + TTF_GetError());
            return nullptr;  // not cached: the file may appear later (built fonts)
        }
        fonts_[key] = font;
        return font;
    }

    bool ready_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace

// Built on first use. Calls change settings on shared fonts without a lock, so they must not
// overlap.
TextRenderer& GetTextRenderer() {
    static SdlTextRenderer renderer;
    return renderer;
}

}  // namespace Vesk::platform
