/*
 * Renders the library's drawings to PNG files through cairo and describes them for a Spine
 * runtime, as atlas text and skeleton JSON. Textures and atlases are handed out as jobs to worker
 * threads, each job with its own cairo surface, so the drawing callbacks of different entries can
 * run at the same time and must not share mutable state. An atlas is first packed into pages, then
 * each page is drawn while its text entry is built from the same rectangles. Skeletons are plain
 * data, written one after the other without drawing. The three writers only read the library and
 * can be called in any order.
 */
#include "Writer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <mutex>
#include <thread>

namespace Vesk::art {

namespace fs = std::filesystem;

// Hands out indices from one shared counter, so a slow job holds up its own thread while the
// others carry on. Returns after every index has been worked through; the order in which jobs
// finish is not fixed.
static void RunParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    // A thread count of zero or less still gives one worker.
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back([&] {
            // The post-increment is atomic, so no two threads get the same index. With more
            // threads than jobs, the surplus ones draw an index past the end and stop.
            for (std::size_t i = next++; i < count; i = next++) job(i);
        });
    for (auto& th : pool) th.join();
}

static void SavePng(cairo_surface_t* surface, const fs::path& path) {
    fs::create_directories(path.parent_path());
    cairo_surface_flush(surface);
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<fs::path> WriteTextures(const Library& library, const fs::path& setDir, double scale, int threads) {
    std::vector<fs::path> written;
    // The paths are collected before the threads start, which keeps the result in library order
    // and needs no lock.
    for (const auto& t : library.textures) written.push_back(setDir / t.path);
    RunParallel(library.textures.size(), threads, [&](std::size_t i) {
        const TextureArt& t = library.textures[i];
        const int w = std::max(1, static_cast<int>(std::lround(t.width * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(t.height * scale)));
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        // The factor comes from the rounded pixel size, not from the requested scale, so the art
        // fills the image exactly: a width of 5 at scale 0.5 becomes 3 pixels and is drawn at 0.6.
        cairo_scale(cr, static_cast<double>(w) / t.width, static_cast<double>(h) / t.height);
        Painter p(cr);
        t.draw(p);
        // The surface has its own reference count and outlives the context, so it can still be
        // saved.
        cairo_destroy(cr);
        SavePng(s, setDir / t.path);
        cairo_surface_destroy(s);
    });
    return written;
}

namespace {

// Points into the atlas's region list, which must stay unchanged while the pages are in use.
struct Placed {
    const RegionArt* region;
    int page = 0, x = 0, y = 0, w = 0, h = 0;
};

struct Page {
    int width = 0, height = 0;
    std::vector<Placed> items;
};

// Never returns less than 64: 50 gives 64, 65 gives 128.
int NextPow2(int v) {
    int p = 64;
    while (p < v) p *= 2;
    return p;
}

// Shelf packing: regions are set left to right in rows, and a row is as high as its tallest
// region. An atlas without regions still yields one page of 64 x 64.
std::vector<Page> Pack(const AtlasArt& atlas, double scale) {
    constexpr int pad = 2, maxSize = 2048;
    std::vector<Placed> items;
    long area = 0;
    int widest = 0;
    for (const auto& r : atlas.regions) {
        Placed p{&r};
        p.w = std::max(1, static_cast<int>(std::ceil(r.width * scale)));
        p.h = std::max(1, static_cast<int>(std::ceil(r.height * scale)));
        area += static_cast<long>(p.w + pad) * (p.h + pad);
        widest = std::max(widest, p.w + 2 * pad);
        items.push_back(p);
    }
    // Tallest first, so the first region of a row fixes its height. The stable sort keeps equal
    // heights in library order, which makes the layout repeatable.
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.h > b.h; });
    // Aims at a roughly square page with 30% spare area, but wide enough for the widest region: an
    // area of 100000 gives a root of about 360 and so 512, while a widest region of 700 raises it
    // to 1024.
    const int width = std::min(maxSize, std::max(NextPow2(widest), NextPow2(static_cast<int>(std::sqrt(area * 1.3)))));
    std::vector<Page> pages(1);
    int x = pad, y = pad, shelf = 0;
    for (auto& it : items) {
        // On a 64 wide page a second 30 x 20 region would start at 34 and need 66, so it drops to
        // x 2, y 24. The shelf height must be added to y before it is reset.
        if (x + it.w + pad > width) x = pad, y += shelf + pad, shelf = 0;
        if (y + it.h + pad > maxSize) {
            pages.back().height = maxSize;
            pages.emplace_back();
            x = pad, y = pad, shelf = 0;
        }
        it.x = x, it.y = y, it.page = static_cast<int>(pages.size()) - 1;
        x += it.w + pad;
        shelf = std::max(shelf, it.h);
        pages.back().items.push_back(it);
        pages.back().height = std::max(pages.back().height, y + shelf + pad);
    }
    for (auto& p : pages) p.width = width, p.height = NextPow2(p.height);
    return pages;
}

// The first page has no number and the second gets 2: "hero.png", "hero2.png".
std::string PageName(const std::string& base, std::size_t index) {
    return base + (index == 0 ? "" : std::to_string(index + 1)) + ".png";
}

}  // namespace

std::vector<fs::path> WriteAtlases(const Library& library, const fs::path& setDir, double scale, int threads) {
    std::vector<const AtlasArt*> atlases;
    for (const auto& [path, atlas] : library.atlases) atlases.push_back(&atlas);
    // Guards the list of written files, whose order depends on which atlas finishes first.
    std::mutex mutex;
    std::vector<fs::path> written;
    RunParallel(atlases.size(), threads, [&](std::size_t ai) {
        const AtlasArt& atlas = *atlases[ai];
        const fs::path atlasPath = setDir / (atlas.path + ".atlas");
        const std::string base = fs::path(atlas.path).filename().string();
        std::vector<Page> pages = Pack(atlas, scale);
        std::ostringstream text;
        for (std::size_t pi = 0; pi < pages.size(); ++pi) {
            const Page& page = pages[pi];
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, page.width, page.height);
            cairo_t* cr = cairo_create(s);
            if (pi > 0) text << "\n";
            // The page name in the text must match the PNG saved below, so both come from
            // PageName.
            text << PageName(base, pi) << "\n\tsize: " << page.width << ", " << page.height
                 << "\n\tformat: RGBA8888\n\tfilter: Linear, Linear\n\trepeat: none\n";
            for (const Placed& it : page.items) {
                cairo_save(cr);
                cairo_rectangle(cr, it.x, it.y, it.w, it.h);
                // Keeps a drawing that overshoots its bounds from spilling into neighbouring
                // regions.
                cairo_clip(cr);
                cairo_translate(cr, it.x, it.y);
                cairo_scale(cr, it.w / it.region->width, it.h / it.region->height);
                // Regions are drawn around their centre, unlike textures, whose origin is the top
                // left corner. Cairo applies the latest transform first: shift by half the size,
                // then scale, then move to the packed place.
                cairo_translate(cr, it.region->width / 2, it.region->height / 2);
                Painter p(cr);
                it.region->draw(p);
                cairo_restore(cr);
                text << it.region->name << "\n\tbounds: " << it.x << ", " << it.y << ", " << it.w << ", " << it.h
                     << "\n";
            }
            cairo_destroy(cr);
            SavePng(s, atlasPath.parent_path() / PageName(base, pi));
            {
                std::lock_guard<std::mutex> lock(mutex);
                written.push_back(atlasPath.parent_path() / PageName(base, pi));
            }
            cairo_surface_destroy(s);
        }
        // The folder exists by now, because Pack returns at least one page and SavePng creates its
        // directory.
        std::ofstream out(atlasPath);
        out << text.str();
        if (!out) throw std::runtime_error("cannot write " + atlasPath.string());
        std::lock_guard<std::mutex> lock(mutex);
        written.push_back(atlasPath);
    });
    return written;
}

namespace {

// Rounds to three decimals to keep the JSON short.
double R(double v) { return std::round(v * 1000.0) / 1000.0; }

// Bezier handles at one and two thirds of the time, level with their own key, so the value eases
// out of one key and into the next. From 10 at time 0 to 40 at 0.6 the handles are 0.2, 10, 0.4,
// 40.
nlohmann::json Curve1(const Key& a, const Key& b) {
    const double d = (b.time - a.time) / 3;
    return nlohmann::json::array({R(a.time + d), R(a.a), R(b.time - d), R(b.a)});
}

// The same easing for two values: four numbers for x, then four for y.
nlohmann::json Curve2(const Key& a, const Key& b) {
    const double d = (b.time - a.time) / 3;
    return nlohmann::json::array(
        {R(a.time + d), R(a.a), R(b.time - d), R(b.a), R(a.time + d), R(a.b), R(b.time - d), R(b.b)});
}

nlohmann::json Timeline(const std::vector<Key>& keys, bool two, bool smooth) {
    nlohmann::json out = nlohmann::json::array();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        nlohmann::json k;
        k["time"] = R(keys[i].time);
        if (two) {
            k["x"] = R(keys[i].a);
            k["y"] = R(keys[i].b);
        } else {
            k["value"] = R(keys[i].a);
        }
        // A curve belongs to the key it starts from, so the last key has none. Without one Spine
        // interpolates linearly.
        if (smooth && i + 1 < keys.size())
            k["curve"] = two ? Curve2(keys[i], keys[i + 1]) : Curve1(keys[i], keys[i + 1]);
        out.push_back(k);
    }
    return out;
}

}  // namespace

// Takes no scale: positions and sizes stay in the units of the definitions, whatever scale the
// images are written at.
void WriteSkeletons(const Library& library, const fs::path& dataDir) {
    for (const SkeletonDef& s : library.skeletons) {
        nlohmann::ordered_json j;
        j["skeleton"] = {{"hash", "fennok"},         {"spine", "4.1.24"},          {"x", R(s.minX)},
                         {"y", R(s.minY)},           {"width", R(s.maxX - s.minX)}, {"height", R(s.maxY - s.minY)},
                         {"images", "./images/"},    {"audio", ""}};
        auto bones = nlohmann::ordered_json::array();
        // Written in the given order; Spine looks up a parent among the bones already read, so
        // parents must come before their children. Zero values are left out because they are the
        // reader's defaults.
        for (const BoneDef& b : s.bones) {
            nlohmann::ordered_json o{{"name", b.name}};
            if (!b.parent.empty()) o["parent"] = b.parent;
            if (b.x != 0) o["x"] = R(b.x);
            if (b.y != 0) o["y"] = R(b.y);
            if (b.rotation != 0) o["rotation"] = R(b.rotation);
            bones.push_back(o);
        }
        j["bones"] = bones;
        auto slots = nlohmann::ordered_json::array();
        // The order of the slots is also their drawing order, back to front.
        for (const SlotDef& sl : s.slots) {
            nlohmann::ordered_json o{{"name", sl.name}, {"bone", sl.bone}};
            if (!sl.attachment.empty()) o["attachment"] = sl.attachment;
            slots.push_back(o);
        }
        j["slots"] = slots;
        nlohmann::ordered_json attachments = nlohmann::ordered_json::object();
        for (const AttachmentDef& a : s.attachments) {
            nlohmann::ordered_json o;
            // Spine falls back to the attachment's name when there is no path.
            if (!a.path.empty() && a.path != a.name) o["path"] = a.path;
            o["x"] = R(a.x);
            o["y"] = R(a.y);
            if (a.rotation != 0) o["rotation"] = R(a.rotation);
            o["width"] = R(a.width);
            o["height"] = R(a.height);
            // Creates the slot's entry on first use; a second attachment with the same slot and
            // name replaces the first.
            attachments[a.slot][a.name] = o;
        }
        j["skins"] = nlohmann::ordered_json::array({{{"name", "default"}, {"attachments", attachments}}});
        nlohmann::ordered_json anims = nlohmann::ordered_json::object();
        for (const auto& [name, anim] : s.animations) {
            nlohmann::ordered_json a = nlohmann::ordered_json::object();
            for (const auto& [slot, tl] : anim.slots) {
                nlohmann::ordered_json o;
                if (!tl.attachment.empty()) {
                    auto keys = nlohmann::ordered_json::array();
                    // An empty name becomes JSON null, which makes the slot show nothing from that
                    // time on.
                    for (const auto& [t, n] : tl.attachment)
                        keys.push_back({{"time", R(t)}, {"name", n.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(n)}});
                    o["attachment"] = keys;
                }
                if (!tl.rgba.empty()) {
                    auto keys = nlohmann::ordered_json::array();
                    for (const auto& [t, c] : tl.rgba) keys.push_back({{"time", R(t)}, {"color", c}});
                    o["rgba"] = keys;
                }
                a["slots"][slot] = o;
            }
            for (const auto& [bone, tl] : anim.bones) {
                nlohmann::ordered_json o;
                if (!tl.rotate.empty()) o["rotate"] = Timeline(tl.rotate, false, anim.smooth);
                if (!tl.translate.empty()) o["translate"] = Timeline(tl.translate, true, anim.smooth);
                if (!tl.scale.empty()) o["scale"] = Timeline(tl.scale, true, anim.smooth);
                a["bones"][bone] = o;
            }
            anims[name] = a;
        }
        j["animations"] = anims;
        const fs::path out = dataDir / s.path;
        fs::create_directories(out.parent_path());
        std::ofstream f(out);
        f << j.dump(1, '\t') << "\n";
        if (!f) throw std::runtime_error("cannot write " + out.string());
    }
}

}  // namespace Vesk::art
