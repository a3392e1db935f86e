// Figures for the scene layer: building a screen from its description, drawing a tree, and
// advancing many tweens in one frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Frame.h"
#include "engine/meta/Units.h"
#include "engine/tween/Transition.h"
#include "game/ui/Interface.h"
#include "game/ui/SceneServices.h"

namespace {

using namespace Vesk;

// Measures scene code without a GPU: building a screen, visiting a tree of sprites and stepping
// many tweens. The texture and renderer classes here do next to nothing, so the time measured is
// that of the scene code. Each benchmark calls Setup first, as it sets the units and the texture
// lookup before any node is made. Loading the description, filling the tree and creating the
// tweens all stay outside the timing.
class SizedTexture : public platform::Texture {
public:
    explicit SizedTexture(std::string n) : name_(std::move(n)) {}
    int Width() const override { return 128; }
    int Height() const override { return 64; }
    const std::string& Name() const override { return name_; }

private:
    std::string name_;
};

// Counts quads and does nothing else.
class CountingRenderer : public platform::Renderer {
public:
    // A running total: BeginFrame does not reset it, so the reader has to divide by the number of
    // frames.
    long quads = 0;
    platform::TexturePtr LoadTexture(const std::string& p) override {
        return std::make_shared<SizedTexture>(p);
    }
    platform::TexturePtr CreateTexture(const std::string& n, int, int, const std::uint8_t*) override {
        return std::make_shared<SizedTexture>(n);
    }
    platform::ShaderPtr CompileProgram(const std::string&, const std::string&, const std::string&) override {
        return nullptr;
    }
    int TargetWidth() const override { return 1920; }
    int TargetHeight() const override { return 1080; }
    void BeginFrame(platform::Color) override {}
    void DrawQuad(const platform::TexturePtr&, const platform::Quad&, platform::BlendMode,
                  const platform::ShaderPtr&) override {
        ++quads;
    }
    void SetScissor(int, int, int, int) override {}
    void EndFrame() override {}
    bool ReadPixels(platform::Image&) override { return false; }
    platform::RenderStats LastFrameStats() const override { return {}; }
};

void Setup() {
    Units::Set(1920, 0.5625, 1);
    // Any name gets a 128 x 64 texture, so no image file is needed.
    Services().resolveTexture = [](const std::string& n) { return std::make_shared<SizedTexture>(n); };
}

void BM_BuildScreen(benchmark::State& state) {
    Setup();
    auto doc =
        Interface::LoadDescription(std::string(FENNOK_SOURCE_DIR) + "/data/game/res/test-screens/nested.xml");
    if (!doc) {
        state.SkipWithError("no screen description");
        return;
    }
    for (auto _ : state) {
        InterfaceParams p;
        // A handle into `doc`, which is loaded once and has to stay alive for the whole loop.
        p.xml = doc->document_element();
        auto screen = Interface::Create(p);
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(BM_BuildScreen);

void BM_DrawTree(benchmark::State& state) {
    Setup();
    auto root = Node::Create();
    for (int i = 0; i < state.range(0); ++i) {
        SpriteParams p;
        p.parent = root;
        p.file = "tile.png";
        // Lays the sprites out in rows of 40. i / 40 is a whole-number division: sprite 85 is in
        // column 5, row 2, at x = 0.125 and y = 0.05.
        p.x = (i % 40) / 40.0;
        p.y = (i / 40) / 40.0;
        // Neighbours differ in depth, so the order of creation is not the order of depth.
        p.localZ = i % 3;
        Sprite::Create(p);
    }
    // One renderer serves all rounds, hence the division by iterations below.
    CountingRenderer r;
    for (auto _ : state) root->Visit(r, Affine{});
    state.counters["quads/frame"] = static_cast<double>(r.quads) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawTree)->Arg(100)->Arg(1000);

void BM_TweenFrame(benchmark::State& state) {
    Setup();
    TaskTable tasks;
    std::vector<std::shared_ptr<Node>> nodes;
    SetDelta(25);
    for (auto _ : state) {
        // Each round starts from new tweens; making them is not timed.
        state.PauseTiming();
        tasks.Clear();
        nodes.clear();
        for (int i = 0; i < state.range(0); ++i) {
            nodes.push_back(Node::Create());
            // Each tween has its own key, and a length of 1e9 against a step of 25 keeps any from
            // ending during the measured frame.
            Transition::EaseOutCubic(tasks, "t" + std::to_string(i), nodes.back(), "x", 1, 1e9);
        }
        // The first step runs untimed, so what a tween does only on starting is left out; the
        // timed call is the second step.
        tasks.ResumeAll();
        state.ResumeTiming();
        tasks.ResumeAll();
    }
}
BENCHMARK(BM_TweenFrame)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
