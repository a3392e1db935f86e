/*
 * Gives skeleton tests their input and a renderer that records instead of drawing. The tiny atlas
 * and JSON are parsed from memory, while the runner is loaded from fixture files. Data from either
 * can be posed and drawn into the fake renderer, whose list of quads a test then reads in draw
 * order.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/skeleton/SkeletonData.h"
#include "support/TestSupport.h"

namespace Vesk::platform::testing {

// A small skeleton inline, for tests that change one piece of it: events, draw order, colours,
// stepped keys, an additive slot, a bone that inherits only translation, a turned and stripped
// region. The runner in fixture/ is the whole skeleton of files.
inline const char* kTinyAtlas = R"(tiny.png
size: 64, 32
format: RGBA8888
filter: Linear, Linear
repeat: none
box
  bounds: 0, 0, 16, 8
spark
  bounds: 16, 0, 8, 4
  offsets: 2, 1, 12, 6
  rotate: 90
)";

// In "wave" the arm reaches 90 at 1 s and, because that key is stepped, holds it until 2 s. The
// draw order key at 0.5 s moves "body" one place later, so it is drawn over "glow". The event at 0
// s takes the default int 3, and the one at 1.5 s overrides it with 7.
inline const char* kTinyJson = R"({
"skeleton": {"spine": "4.2.22"},
"bones": [
  {"name": "root"},
  {"name": "arm", "parent": "root", "x": 10, "length": 20},
  {"name": "tip", "parent": "arm", "x": 20, "inherit": "onlyTranslation"}
],
"slots": [
  {"name": "body", "bone": "root", "attachment": "box"},
  {"name": "glow", "bone": "tip", "attachment": "spark", "color": "ff000080", "blend": "additive"}
],
"skins": [{"name": "default", "attachments": {
  "body": {"box": {"width": 16, "height": 8},
           "hitbox": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 4, 0, 0, 4]}},
  "glow": {"spark": {"width": 12, "height": 6, "x": 1}}
}}],
"events": {"step": {"int": 3, "string": "left"}},
"animations": {
  "wave": {
    "bones": {"arm": {"rotate": [{"value": 0}, {"time": 1, "value": 90, "curve": "stepped"}, {"time": 2, "value": 0}]}},
    "slots": {"glow": {"rgba": [{"color": "ffffffff"}, {"time": 2, "color": "00000000"}],
                       "attachment": [{"time": 1, "name": null}]}},
    "drawOrder": [{"time": 0.5, "offsets": [{"slot": "body", "offset": 1}]}],
    "events": [{"time": 0, "name": "step"}, {"time": 1.5, "name": "step", "int": 7}]
  },
  "lift": {"bones": {"arm": {"translate": [{"y": 0}, {"time": 1, "y": 10}]}}}
}
})";

// Returns null if either text is refused, and drops the error. The scale goes to the skeleton
// only, not to the atlas.
inline std::shared_ptr<SkeletonData> LoadTiny(float scale = 1) {
    std::string error;
    auto atlas = Atlas::Parse(kTinyAtlas, &error);
    if (!atlas) return nullptr;
    return SkeletonData::Parse(kTinyJson, atlas, scale, &error);
}

// A file of fixture/: the runner ("runner.json", "runner.atlas", "runner.png") and the variants
// the reader must refuse.
std::string FixturePath(const std::string& file);
std::string RunnerJsonPath();
std::string RunnerAtlasPath();
std::shared_ptr<SkeletonData> LoadRunner(const PageLoader& loader = {});

using FakeTexture = Vesk::testing::FakeTexture;

// The arguments of one DrawQuad call, without its shader.
struct DrawnQuad {
    TexturePtr texture;
    Quad quad;
    BlendMode blend;
};

class FakeRenderer : public Renderer {
public:
    // Succeeds for every path without opening it, and the size is fixed whatever the real picture
    // measures.
    TexturePtr LoadTexture(const std::string& path) override {
        return std::make_shared<FakeTexture>(path, 1024, 128);
    }
    TexturePtr CreateTexture(const std::string& name, int width, int height, const std::uint8_t*) override {
        return std::make_shared<FakeTexture>(name, width, height);
    }
    ShaderPtr CompileProgram(const std::string&, const std::string&, const std::string&) override {
        return nullptr;
    }
    int TargetWidth() const override { return 640; }
    int TargetHeight() const override { return 480; }
    // Starting a frame empties the list, and EndFrame leaves it alone, so a test can still read
    // the quads after the frame ends.
    void BeginFrame(Color) override { drawn.clear(); }
    void DrawQuad(const TexturePtr& texture, const Quad& quad, BlendMode blend, const ShaderPtr&) override {
        drawn.push_back({texture, quad, blend});
    }
    void SetScissor(int, int, int, int) override {}
    void EndFrame() override {}
    // There are no pixels to give back, so the image is left untouched.
    bool ReadPixels(Image&) override { return false; }
    RenderStats LastFrameStats() const override { return {}; }

    std::vector<DrawnQuad> drawn;
};

}  // namespace Vesk::platform::testing
