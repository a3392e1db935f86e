/*
 * Collects pictures and skeletons as plain data; nothing is drawn here, since the draw functions
 * are stored to be called later. A Rig appends one skeleton to the library and fills it through
 * chained calls, while the regions it draws go into the atlas that the skeleton names. Positions
 * arrive in skeleton coordinates and are stored relative to their bone, so a bone must exist
 * before anything refers to it. Animations are filled separately, by appending keys to named
 * timelines.
 */
#include "Library.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vesk::art {

// Keys are appended in the order given, neither sorted nor merged, so repeated calls for one bone
// must continue in time. A rotation needs one value, hence the zero in b. A misspelt bone name
// raises no error; it starts a new entry.
AnimationDef& AnimationDef::Rotate(const std::string& bone, std::vector<std::pair<double, double>> keys) {
    auto& t = bones[bone].rotate;
    for (auto [time, v] : keys) t.push_back({time, v, 0});
    return *this;
}

AnimationDef& AnimationDef::Translate(const std::string& bone, std::vector<std::array<double, 3>> keys) {
    auto& t = bones[bone].translate;
    for (auto k : keys) t.push_back({k[0], k[1], k[2]});
    return *this;
}

AnimationDef& AnimationDef::Scale(const std::string& bone, std::vector<std::array<double, 3>> keys) {
    auto& t = bones[bone].scale;
    for (auto k : keys) t.push_back({k[0], k[1], k[2]});
    return *this;
}

AnimationDef& AnimationDef::Attach(const std::string& slot, std::vector<std::pair<double, std::string>> keys) {
    auto& t = slots[slot].attachment;
    t.insert(t.end(), keys.begin(), keys.end());
    return *this;
}

AnimationDef& AnimationDef::Rgba(const std::string& slot, std::vector<std::pair<double, std::string>> keys) {
    auto& t = slots[slot].rgba;
    t.insert(t.end(), keys.begin(), keys.end());
    return *this;
}

AtlasArt& Library::Atlas(const std::string& path) {
    auto& a = atlases[path];
    a.path = path;
    return a;
}

void Library::AddTexture(std::string path, int width, int height, DrawFn draw) {
    textures.push_back({std::move(path), width, height, std::move(draw)});
}

// The rig keeps an index and not a pointer, because a later rig's push_back can move the skeletons
// in memory.
Rig::Rig(Library& library, std::string path, std::string atlas) : library_(library) {
    index_ = library_.skeletons.size();
    SkeletonDef def;
    def.path = std::move(path);
    def.atlas = std::move(atlas);
    // Bounds start inside out so that the first attachment replaces all four. A skeleton without
    // attachments keeps these values.
    def.minX = def.minY = 1e9;
    def.maxX = def.maxY = -1e9;
    library_.skeletons.push_back(std::move(def));
    library_.Atlas(library_.skeletons[index_].atlas);
    Def().bones.push_back({"root", "", 0, 0, 0});
    world_["root"] = {0, 0};
}

// An unknown parent makes at() throw, so parents come first. With the parent at (10, 20), a bone
// at (15, 50) is stored as (5, 30).
Rig& Rig::Bone(const std::string& name, const std::string& parent, double x, double y) {
    auto p = world_.at(parent);
    Def().bones.push_back({name, parent, x - p.first, y - p.second, 0});
    world_[name] = {x, y};
    return *this;
}

void Rig::AddRegion(const std::string& region, double w, double h, DrawFn draw) {
    auto& atlas = library_.Atlas(Def().atlas);
    for (const auto& r : atlas.regions)
        if (r.name == region) throw std::runtime_error("region drawn twice: " + region);
    atlas.regions.push_back({region, w, h, std::move(draw)});
}

void Rig::Attach(const std::string& slot, const std::string& bone, const std::string& region, double cx, double cy,
                 double w, double h, double rotation) {
    auto b = world_.at(bone);
    Def().attachments.push_back({slot, region, "", cx - b.first, cy - b.second, rotation, w, h});
    auto& d = Def();
    // Half the diagonal covers the box at whatever angle it is turned: 30 by 40 gives a reach of
    // 25 in each direction.
    const double r = std::hypot(w, h) / 2;
    d.minX = std::min(d.minX, cx - r), d.maxX = std::max(d.maxX, cx + r);
    d.minY = std::min(d.minY, cy - r), d.maxY = std::max(d.maxY, cy + r);
}

Rig& Rig::Part(const std::string& slot, const std::string& bone, const std::string& region, double cx, double cy,
               double w, double h, DrawFn draw, double rotation) {
    AddRegion(region, w, h, std::move(draw));
    Def().slots.push_back({slot, bone, region});
    slotBone_[slot] = bone;
    Attach(slot, bone, region, cx, cy, w, h, rotation);
    return *this;
}

Rig& Rig::Alternative(const std::string& slot, const std::string& region, double cx, double cy, double w, double h,
                      DrawFn draw, double rotation) {
    AddRegion(region, w, h, std::move(draw));
    Attach(slot, slotBone_.at(slot), region, cx, cy, w, h, rotation);
    return *this;
}

Rig& Rig::Reuse(const std::string& slot, const std::string& bone, const std::string& region, double cx, double cy,
                double w, double h, double rotation, bool visible) {
    // A hidden slot starts with an empty attachment name, but the attachment is still registered
    // below, so a timeline can show it later.
    Def().slots.push_back({slot, bone, visible ? region : ""});
    slotBone_[slot] = bone;
    Attach(slot, bone, region, cx, cy, w, h, rotation);
    return *this;
}

AnimationDef& Rig::Animation(const std::string& name) { return Def().animations[name]; }

std::vector<std::pair<double, double>> Sine(double period, int samples, double amplitude, double phase,
                                            double offset) {
    std::vector<std::pair<double, double>> keys;
    // The loop includes both ends, giving samples + 1 keys, and the last repeats the first value
    // so that the cycle closes. Four samples over 2 seconds fall at 0, 0.5, 1, 1.5 and 2. Zero
    // samples would divide by zero.
    for (int i = 0; i <= samples; ++i) {
        const double t = period * i / samples;
        keys.emplace_back(t, offset + amplitude * std::sin(2 * M_PI * i / samples + phase));
    }
    return keys;
}

std::vector<std::array<double, 3>> SineY(double period, int samples, double amplitude, double phase, double offset) {
    std::vector<std::array<double, 3>> keys;
    for (auto [t, v] : Sine(period, samples, amplitude, phase, offset)) keys.push_back({t, 0, v});
    return keys;
}

}  // namespace Vesk::art
