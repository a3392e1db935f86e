/*
 * Lets skeleton tests run without a window or real atlas images. The renderer stores the quads
 * passed to it, while the environment swaps the shared units, services, skeleton cache and
 * director for known ones and puts defaults back when it is destroyed. An environment has to exist
 * before a skeleton is made, because page textures are asked for through the resolver it installs.
 * The helpers at the end build a skeleton from fixture files on disk.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/meta/Units.h"
#include "engine/system/Director.h"
#include "game/ui/SceneServices.h"
#include "game/ui/SkeletonAnimation.h"
#include "platform/render/Renderer.h"
#include "support/TestSupport.h"

namespace Vesk::testing {

using BlankTexture = FakeTexture;

// Keeps the quads it is given and draws nothing.
class RecordingRenderer : public platform::Renderer {
public:
    // One DrawQuad call with its arguments, kept so a test can check order, blend and texture
    // after the drawing code has returned.
    struct Drawn {
        platform::TexturePtr texture;
        platform::Quad quad;
        platform::BlendMode blend;
        platform::ShaderPtr shader;
    };
    platform::TexturePtr LoadTexture(const std::string& path) override {
        return std::make_shared<BlankTexture>(path, 1024, 128);
    }
    platform::TexturePtr CreateTexture(const std::string& name, int width, int height,
                                       const std::uint8_t*) override {
        return std::make_shared<BlankTexture>(name, width, height);
    }
    platform::ShaderPtr CompileProgram(const std::string&, const std::string&, const std::string&) override {
        return nullptr;
    }
    int TargetWidth() const override { return 800; }
    int TargetHeight() const override { return 600; }
    // Clearing here means `drawn` holds what came after the latest BeginFrame; drawing without a
    // BeginFrame adds to what is already there.
    void BeginFrame(platform::Color) override { drawn.clear(); }
    void DrawQuad(const platform::TexturePtr& texture, const platform::Quad& quad, platform::BlendMode blend,
                  const platform::ShaderPtr& shader) override {
        drawn.push_back({texture, quad, blend, shader});
    }
    void SetScissor(int, int, int, int) override {}
    void EndFrame() override {}
    bool ReadPixels(platform::Image&) override { return false; }
    platform::RenderStats LastFrameStats() const override { return {}; }

    std::vector<Drawn> drawn;
};

// Units, services and the skeleton cache as each test wants them, put back afterwards. Atlas pages
// become blank textures of the page's name: these tests look at quads, not pixels.
class SkeletonEnvironment {
public:
    explicit SkeletonEnvironment(double coefficient = 1) {
        Units::Set(1920 * coefficient, 0.5625, coefficient);
        ResetServices();
        // The resolver captures `this`, so it must not be called once the environment is gone.
        Services().resolveTexture = [this](const std::string& name) -> platform::TexturePtr {
            // The name is noted before the availability check, so a refused page shows up in
            // `requested` too.
            requested.push_back(name);
            if (!pagesAvailable) return nullptr;
            return std::make_shared<BlankTexture>(name, 1024, 128);
        };
        SkeletonAnimation::ClearCache();
        Director::Get().Reset();
    }
    ~SkeletonEnvironment() {
        SkeletonAnimation::ClearCache();
        ResetServices();
        Director::Get().Reset();
        Units::Set(1920, 0.5625, 1);
    }

    // Read on each request, so a test can turn pages off or on after construction.
    bool pagesAvailable = true;
    std::vector<std::string> requested;
};

// The runner of the skeleton runtime's tests and the variants beside it.
inline std::string RunnerFixture(const std::string& file) {
    return SourcePath("tests/platform/skeleton/fixture/" + file);
}
inline std::string RunnerJson() {
    return RunnerFixture("runner.json");
}
inline std::string RunnerAtlas() {
    return RunnerFixture("runner.atlas");
}

inline std::shared_ptr<SkeletonAnimation> MakeRunner(double scale = 1, double timeScale = 1) {
    SkeletonParams p;
    p.json = RunnerJson();
    p.atlas = RunnerAtlas();
    p.scale = scale;
    p.timeScale = timeScale;
    return SkeletonAnimation::Create(p);
}

}  // namespace Vesk::testing
