#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Painter.h"

namespace Vesk::art {

// Draws in design pixels of the 1080-line set. Textures: origin at the top left. Regions: origin at
// the centre of the region's box, y down.
using DrawFn = std::function<void(Painter&)>;

struct TextureArt {
    std::string path;  // relative to the texture set folder
    int width = 0, height = 0;
    DrawFn draw;
};

struct RegionArt {
    std::string name;
    double width = 0, height = 0;
    DrawFn draw;
};

struct AtlasArt {
    std::string path;  // relative to the texture set folder, without ".atlas"
    std::vector<RegionArt> regions;
};

struct BoneDef {
    std::string name, parent;
    double x = 0, y = 0, rotation = 0;
};

struct SlotDef {
    std::string name, bone, attachment;
};

struct AttachmentDef {
    std::string slot, name;
    std::string path;  // atlas region when it differs from the name
    double x = 0, y = 0, rotation = 0, width = 0, height = 0;
};

struct Key {
    double time = 0;
    double a = 0, b = 0;
};

struct BoneTimelines {
    std::vector<Key> rotate, translate, scale;
};

struct SlotTimelines {
    std::vector<std::pair<double, std::string>> attachment;  // "" hides the slot
    std::vector<std::pair<double, std::string>> rgba;        // "rrggbbaa"
};

struct AnimationDef {
    bool smooth = false;  // ease every key with a bezier curve instead of linear steps
    std::map<std::string, BoneTimelines> bones;
    std::map<std::string, SlotTimelines> slots;

    AnimationDef& Rotate(const std::string& bone, std::vector<std::pair<double, double>> keys);
    AnimationDef& Translate(const std::string& bone, std::vector<std::array<double, 3>> keys);
    AnimationDef& Scale(const std::string& bone, std::vector<std::array<double, 3>> keys);
    AnimationDef& Attach(const std::string& slot, std::vector<std::pair<double, std::string>> keys);
    AnimationDef& Rgba(const std::string& slot, std::vector<std::pair<double, std::string>> keys);
};

struct SkeletonDef {
    std::string path;   // relative to the data folder, such as "res/tobrick.json"
    std::string atlas;  // atlas path (relative to the texture set folder, without ".atlas")
    std::vector<BoneDef> bones;
    std::vector<SlotDef> slots;
    std::vector<AttachmentDef> attachments;
    std::map<std::string, AnimationDef> animations;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Everything the generators draw, gathered once and written per texture set.
struct Library {
    std::vector<TextureArt> textures;
    std::map<std::string, AtlasArt> atlases;
    std::vector<SkeletonDef> skeletons;

    AtlasArt& Atlas(const std::string& path);
    void AddTexture(std::string path, int width, int height, DrawFn draw);
};

// Builds skeletons with unrotated setup bones: parts are placed in skeleton coordinates (y up)
// and turned into region attachments relative to their bone.
class Rig {
public:
    Rig(Library& library, std::string path, std::string atlas);
    // A bone at skeleton position (x, y).
    Rig& Bone(const std::string& name, const std::string& parent, double x, double y);
    // A slot on `bone` showing region `region`, centred at skeleton position (cx, cy), of size w by h.
    Rig& Part(const std::string& slot, const std::string& bone, const std::string& region, double cx,
              double cy, double w, double h, DrawFn draw, double rotation = 0);
    // A further attachment of an existing slot (shown by attachment timelines).
    Rig& Alternative(const std::string& slot, const std::string& region, double cx, double cy, double w,
                     double h, DrawFn draw, double rotation = 0);
    // A slot whose attachment is shared with a region drawn elsewhere.
    Rig& Reuse(const std::string& slot, const std::string& bone, const std::string& region, double cx,
               double cy, double w, double h, double rotation = 0, bool visible = true);
    AnimationDef& Animation(const std::string& name);
    SkeletonDef& Def() { return library_.skeletons[index_]; }
    std::pair<double, double> BoneAt(const std::string& name) const { return world_.at(name); }

private:
    void Attach(const std::string& slot, const std::string& bone, const std::string& region, double cx,
                double cy, double w, double h, double rotation);
    void AddRegion(const std::string& region, double w, double h, DrawFn draw);

    Library& library_;
    std::size_t index_;
    std::map<std::string, std::pair<double, double>> world_;
    std::map<std::string, std::string> slotBone_;
};

// Key helpers: samples of a sine wave over one period, as (time, value) pairs.
std::vector<std::pair<double, double>> Sine(double period, int samples, double amplitude, double phase = 0,
                                            double offset = 0);
std::vector<std::array<double, 3>> SineY(double period, int samples, double amplitude, double phase = 0,
                                         double offset = 0);

void BuildTextures(Library& library);
void BuildCharacters(Library& library);
void BuildProps(Library& library);
void BuildCataloguePictures(Library& library);
void BuildTitlePictures(Library& library);
// The hat and the kitchen (after the props, whose hat skeleton it extends).
void BuildHatArt(Library& library);
// The menu hub's pictures.
void BuildHubPictures(Library& library);
// Track looks: the areas' own ground tiles and scenery (TrackLooks.cpp).
void BuildTrackLooks(Library& library);
// The hat and kitchen panels' pictures (after the sheets, whose kitchen items it extends).
void BuildHatKitchenScreens(Library& library);
// The character panel and its unlock pop-up (after the sheets, whose icon sheet it extends).
void BuildCharacterPanelArt(Library& library);
// The medal sheet and the marks of the race's buttons.
void BuildRaceLook(Library& library);
// The world map.
void BuildMapArt(Library& library);
// The track selection: medal badges and ball mode.
void BuildTrackSelectionArt(Library& library);
// Friend races: the invitation screens.
void BuildInvitePictures(Library& library);

}  // namespace Vesk::art
