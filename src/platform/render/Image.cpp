/*
 * Reads single pixels of an RGBA picture held in memory and writes the whole picture to a PNG
 * file; both check the buffer's length against the width and height first.
 */
#include <SDL.h>
#include <SDL_image.h>

#include "platform/Log.h"
#include "platform/render/Renderer.h"

namespace Vesk::platform {

Color Image::At(int x, int y) const {
    // Outside the picture (or a picture whose pixels do not match its size) reads as transparent.
    if (x < 0 || y < 0 || x >= width || y >= height ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return Color{0, 0, 0, 0};
    // Four bytes a pixel, row after row: with a width of 10, pixel (3, 2) starts at (2 * 10 + 3) *
    // 4 = 92.
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return Color{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Image::SavePng(const std::string& path) const {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log("Image: nothing to save to " + path);
        return false;
    }
    // The surface borrows the vector's pixels instead of copying them, so freeing it below leaves
    // rgba intact; SDL takes a non-const pointer, hence the cast.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height,
                                                              32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log("Image: cannot save " + path + ": " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) Log("Image: cannot save " + path + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace Vesk::platform
