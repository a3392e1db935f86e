#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Renderer.h"

namespace Vesk::platform {

// Loads the picture of one atlas page; gets the page file joined with the atlas file's folder.
using PageLoader = std::function<TexturePtr(const std::string& pageFile)>;

struct AtlasPage {
    std::string name;  // the file name as the atlas writes it
    int width = 0;
    int height = 0;
    std::string format = "RGBA8888";
    std::string minFilter = "Nearest";
    std::string magFilter = "Nearest";
    std::string repeat = "none";
    bool pma = false;
    TexturePtr texture;  // null until LoadPages found it
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    // Where the packed pixels sit on the page; width and height are in the picture's own
    // orientation, so a region turned by 90 degrees covers height x width page pixels.
    int x = 0, y = 0, width = 0, height = 0;
    // Whitespace stripped from the left and bottom, and the size before stripping.
    int offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
    int degrees = 0;  // counter-clockwise turn on the page: 0, 90, 180 or 270
    int index = -1;
    // Texture coordinates (0..1, v down) of the picture's corners bottom-left, bottom-right,
    // top-right, top-left, with the turn on the page already applied.
    std::array<float, 8> uvs{};
};

// A text texture atlas: pages and named regions.
class Atlas {
public:
    static constexpr std::size_t kMaxFileBytes = 4u << 20;
    static constexpr int kMaxPages = 64;
    static constexpr int kMaxRegions = 20000;
    static constexpr int kMaxPageSize = 16384;

    // Null with a message in `error` when the text is refused.
    static std::shared_ptr<Atlas> Parse(std::string_view text, std::string* error);
    static std::shared_ptr<Atlas> Load(const std::string& path, std::string* error);

    // Asks `loader` for every page picture; returns false when one could not be had.
    bool LoadPages(const PageLoader& loader, const std::string& folder);

    const std::vector<AtlasPage>& Pages() const { return pages_; }
    const std::vector<AtlasRegion>& Regions() const { return regions_; }
    // The first region of that name, or null.
    const AtlasRegion* FindRegion(std::string_view name) const;

private:
    std::vector<AtlasPage> pages_;
    std::vector<AtlasRegion> regions_;
};

}  // namespace Vesk::platform
