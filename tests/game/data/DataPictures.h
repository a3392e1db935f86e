#pragma once

// Pictures of the generated data for people to look at: contact sheets of textures and skeletons
// drawn in a pose (cairo; the tests save them where the test output is kept).

#include <cairo/cairo.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/datacheck/DataChecks.h"

namespace Vesk::datacheck {

// Pictures for people to look at.
bool SaveContactSheet(const std::vector<fs::path>& pictures, const fs::path& out, int cell = 200);
// Atlas pages loaded once for many drawings.
class PageCache {
public:
    PageCache() = default;
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;
    ~PageCache();
    cairo_surface_t* Get(const fs::path& file);

private:
    std::map<fs::path, cairo_surface_t*> surfaces_;
};
// Draws a skeleton posed at `time` of `animation` with its feet at (x, y) of the target.
void DrawSkeletonPose(cairo_t* cr, const nlohmann::json& skeleton, const Atlas& atlas,
                      const fs::path& atlasDir, PageCache& pages, const std::string& animation, double time,
                      double x, double y, double scale);

}  // namespace Vesk::datacheck
