/*
 * Draws two kinds of picture with cairo: a grid of PNG thumbnails saved to a file, and a skeleton
 * posed at one moment of an animation. The pose is painted on a context the caller owns, so many
 * poses can share one surface. Bone timelines are sampled first and turned into one world matrix
 * per bone; the slots are then painted in their listed order, each through the matrix of its bone
 * and a region of an atlas page. PageCache owns the decoded pages, so it has to live through all
 * the drawing that uses them.
 */
#include "DataPictures.h"

#include <algorithm>
#include <cmath>

namespace Vesk::datacheck {

bool SaveContactSheet(const std::vector<fs::path>& pictures, const fs::path& out, int cell) {
    // Rounds up, so 9 pictures take (9 + 7) / 8 = 2 rows. An empty list gives 0 rows, which the
    // surface height raises to 1.
    const int columns = 8, rows = static_cast<int>((pictures.size() + columns - 1) / columns);
    cairo_surface_t* sheet =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, columns * cell, std::max(1, rows) * cell);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.82, 0.86, 0.9);
    cairo_paint(cr);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const int cx = static_cast<int>(i % columns) * cell, cy = static_cast<int>(i / columns) * cell;
        // Checkerboard behind each picture shows its transparency.
        for (int y = 0; y < cell; y += 16)
            for (int x = 0; x < cell; x += 16) {
                const double v = ((x + y) / 16) % 2 ? 0.93 : 0.86;
                cairo_set_source_rgb(cr, v, v, v);
                cairo_rectangle(cr, cx + x, cy + y, 16, 16);
                cairo_fill(cr);
            }
        cairo_surface_t* pic = cairo_image_surface_create_from_png(pictures[i].c_str());
        // An unreadable PNG gives an error surface, not null. Its cell stays a bare checkerboard
        // and the sheet is still saved.
        if (cairo_surface_status(pic) == CAIRO_STATUS_SUCCESS) {
            const double w = cairo_image_surface_get_width(pic), h = cairo_image_surface_get_height(pic);
            // Shrinks to fit with a 4 pixel margin but never enlarges. With a cell of 200, a
            // 384x96 picture gets min(0.5, 2) = 0.5 and is centred at offset (4, 76).
            const double k = std::min(1.0, std::min((cell - 8) / w, (cell - 8) / h));
            cairo_save(cr);
            cairo_translate(cr, cx + (cell - w * k) / 2, cy + (cell - h * k) / 2);
            cairo_scale(cr, k, k);
            cairo_set_source_surface(cr, pic, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(pic);
    }
    cairo_destroy(cr);
    // Cairo does not create folders, so this must come before the write. A failure here throws
    // instead of returning false.
    fs::create_directories(out.parent_path());
    const bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok;
}

namespace {

// Interpolates linearly between the keys around `time`, which must be sorted by time. With 10 at 0
// s and 30 at 1 s, 0.25 s gives 15. Before the first key its value holds, and after the last key
// that one does.
double Sample(const nlohmann::json& keys, double time, const char* field, double fallback) {
    if (!keys.is_array() || keys.empty()) return fallback;
    const nlohmann::json* prev = nullptr;
    for (const auto& k : keys) {
        const double t = k.value("time", 0.0);
        if (t > time) {
            if (!prev) return k.value(field, fallback);
            const double t0 = prev->value("time", 0.0);
            const double u = t > t0 ? (time - t0) / (t - t0) : 1;
            return prev->value(field, fallback) +
                   (k.value(field, fallback) - prev->value(field, fallback)) * u;
        }
        prev = &k;
    }
    return prev->value(field, fallback);
}

}  // namespace

PageCache::~PageCache() {
    for (auto& [path, surface] : surfaces_) cairo_surface_destroy(surface);
}

// The cache keeps ownership, so callers must not destroy the result. A failed load is stored too
// and is not tried again.
cairo_surface_t* PageCache::Get(const fs::path& file) {
    auto it = surfaces_.find(file);
    if (it != surfaces_.end()) return it->second;
    return surfaces_[file] = cairo_image_surface_create_from_png(file.c_str());
}

// An unknown animation name finds no timelines and draws the setup pose.
void DrawSkeletonPose(cairo_t* cr, const nlohmann::json& s, const Atlas& atlas, const fs::path& atlasDir,
                      PageCache& pageCache, const std::string& animation, double time, double x, double y,
                      double scale) {
    struct M {
        // Same field order as cairo_matrix_t: (a, b) is the image of the x axis, (c, d) of the y
        // axis. The default is the identity.
        double a = 1, b = 0, c = 0, d = 1, x = 0, y = 0;
    };
    const auto& anim = s["animations"].value(animation, nlohmann::json::object());
    const auto& boneTl = anim.value("bones", nlohmann::json::object());
    std::map<std::string, M> world;
    for (const auto& b : s["bones"]) {
        const std::string name = b["name"];
        const auto& tl = boneTl.value(name, nlohmann::json::object());
        // Rotation and translation keys are offsets added to the setup pose, while scale keys
        // multiply it; hence the fallbacks 0 and 1.
        const double rot =
            b.value("rotation", 0.0) + Sample(tl.value("rotate", nlohmann::json()), time, "value", 0.0);
        const double bx = b.value("x", 0.0) + Sample(tl.value("translate", nlohmann::json()), time, "x", 0.0);
        const double by = b.value("y", 0.0) + Sample(tl.value("translate", nlohmann::json()), time, "y", 0.0);
        const double sx =
            b.value("scaleX", 1.0) * Sample(tl.value("scale", nlohmann::json()), time, "x", 1.0);
        const double sy =
            b.value("scaleY", 1.0) * Sample(tl.value("scale", nlohmann::json()), time, "y", 1.0);
        const double r = rot * M_PI / 180;
        M local{std::cos(r) * sx, std::sin(r) * sx, -std::sin(r) * sy, std::cos(r) * sy, bx, by};
        // Parents must be listed before their children, because the world matrix is read here as
        // already computed.
        M p = b.contains("parent") ? world[b["parent"].get<std::string>()] : M{};
        // Parent times local: a child at x = 5 under a parent at (10, 0) turned by 90 degrees
        // lands at (10, 5).
        world[name] = {p.a * local.a + p.c * local.b,       p.b * local.a + p.d * local.b,
                       p.a * local.c + p.c * local.d,       p.b * local.c + p.d * local.d,
                       p.a * local.x + p.c * local.y + p.x, p.b * local.x + p.d * local.y + p.y};
    }
    const auto& atts = s["skins"][0]["attachments"];
    const auto& slotTl = anim.value("slots", nlohmann::json::object());
    for (const auto& sl : s["slots"]) {
        const std::string slot = sl["name"];
        std::string att = sl.value("attachment", std::string());
        double alpha = 1;
        if (slotTl.contains(slot)) {
            // Attachments switch without blending: the last key at or before `time` wins, and a
            // null name hides the slot.
            for (const auto& k : slotTl[slot].value("attachment", nlohmann::json::array()))
                if (k.value("time", 0.0) <= time)
                    att = k["name"].is_string() ? k["name"].get<std::string>() : "";
            const auto& rgba = slotTl[slot].value("rgba", nlohmann::json::array());
            // Takes the opacity from the hex digits after the first six, so "ffffff80" gives 128 /
            // 255, about 0.5. The colour digits are not used.
            for (const auto& k : rgba)
                if (k.value("time", 0.0) <= time)
                    alpha = std::stoul(k["color"].get<std::string>().substr(6), nullptr, 16) / 255.0;
        }
        if (att.empty() || !atts.contains(slot) || !atts[slot].contains(att)) continue;
        const auto& a = atts[slot][att];
        const auto it = atlas.regions.find(a.value("path", att));
        if (it == atlas.regions.end()) continue;
        const AtlasRegion& r = it->second;
        cairo_surface_t* page = pageCache.Get(atlasDir / atlas.pages[r.page].file);
        const M& m = world[sl["bone"].get<std::string>()];
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Skeletons have y pointing up and cairo has it pointing down, hence the negative scale.
        cairo_scale(cr, scale, -scale);
        cairo_matrix_t bone{m.a, m.b, m.c, m.d, m.x, m.y};
        cairo_transform(cr, &bone);
        cairo_translate(cr, a.value("x", 0.0), a.value("y", 0.0));
        cairo_rotate(cr, a.value("rotation", 0.0) * M_PI / 180);
        const double w = a.value("width", 1.0), h = a.value("height", 1.0);
        // Moves from the attachment's centre to its top left corner. The next scale flips y back
        // so the image stands upright, and stretches region pixels to the attachment's size.
        cairo_translate(cr, -w / 2, h / 2);
        cairo_scale(cr, w / r.width, -h / r.height);
        // The clip keeps neighbouring regions of the page out, and the negative source offset puts
        // the region's corner at the origin.
        cairo_rectangle(cr, 0, 0, r.width, r.height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, page, -r.x, -r.y);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
}

}  // namespace Vesk::datacheck
