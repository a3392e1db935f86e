// 2,000 rotating sprites from 4 textures drawn headless with the GL renderer (software GL under
// SDL_VIDEODRIVER=offscreen); prints frames per second and draw calls per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "platform/render/GlRenderer.h"
#include "platform/window/Window.h"

namespace {

using namespace Vesk::platform;

// Draws the same set of turning sprites over and over and measures the cost of a frame. MakeScene
// creates the window, then the renderer on it, then the textures and sprites; DrawFrames turns
// each sprite a little and submits it as one quad. The two benchmarks differ only in how textures
// are spread over the drawing order. If the window or renderer can't be made, the scene comes back
// with a null renderer, which must be checked before drawing.
constexpr int kSprites = 2000;
constexpr int kTextures = 4;

// x and y are the centre in pixels, size the side length, angle is in radians.
struct Sprite {
    float x, y, size, angle, spin;
    int texture;
};

// Members are destroyed in reverse order: the textures go before the renderer, and the renderer
// before its window.
struct Scene {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    std::vector<TexturePtr> textures;
    std::vector<Sprite> sprites;
};

// Sprites come in layers, as a scene tree draws them: each layer shares one texture.
// `interleaved` puts every sprite on another texture than the one before (the worst case).
Scene* MakeScene(bool interleaved) {
    // The 0 keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The caller owns the scene; DrawFrames puts it into a unique_ptr.
    auto scene = new Scene;
    WindowDef def;
    def.title = "bench";
    def.width = 1280;
    def.height = 720;
    scene->window = Window::Create(def);
    if (!scene->window) return scene;
    scene->renderer = GlRenderer::Create(*scene->window);
    if (!scene->renderer) return scene;
    for (int t = 0; t < kTextures; ++t) {
        std::vector<std::uint8_t> px(64 * 64 * 4);
        for (int i = 0; i < 64 * 64; ++i) {
            px[static_cast<std::size_t>(i) * 4 + 0] = static_cast<std::uint8_t>(60 * t);
            px[static_cast<std::size_t>(i) * 4 + 1] = static_cast<std::uint8_t>(i % 64 * 4);
            px[static_cast<std::size_t>(i) * 4 + 2] = static_cast<std::uint8_t>(i / 64 * 4);
            // Opaque inside a disc of radius 30 (900 = 30 * 30) around the centre: pixel (32, 32)
            // gives 0 and is opaque, the corner (0, 0) gives 2048 and is clear.
            px[static_cast<std::size_t>(i) * 4 + 3] =
                (i % 64 - 32) * (i % 64 - 32) + (i / 64 - 32) * (i / 64 - 32) < 900 ? 255 : 0;
        }
        std::string name = "texture";
        name += std::to_string(t);
        scene->textures.push_back(scene->renderer->CreateTexture(name, 64, 64, px.data()));
    }
    // A fixed seed gives both benchmarks the same positions, sizes and angles.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0, 1);
    const int layers = 8;
    for (int i = 0; i < kSprites; ++i) {
        // In layers, 250 sprites in a row share a texture: sprite 1300 is in layer 1300 * 8 / 2000
        // = 5 and takes texture 5 % 4 = 1.
        int texture = interleaved ? i % kTextures : (i * layers / kSprites) % kTextures;
        scene->sprites.push_back(Sprite{unit(random) * 1280, unit(random) * 720, 16 + unit(random) * 48,
                                        unit(random) * 6.28f, unit(random) - 0.5f, texture});
    }
    return scene;
}

void DrawFrames(benchmark::State& state, bool interleaved) {
    std::unique_ptr<Scene> scene(MakeScene(interleaved));
    if (!scene->renderer) {
        state.SkipWithError("no GL context can be created here");
        return;
    }
    int drawCalls = 0;
    for (auto _ : state) {
        scene->renderer->BeginFrame(Color{40, 60, 90, 255});
        for (auto& s : scene->sprites) {
            s.angle += s.spin * 0.05f;
            // Half the side turned by the angle; the corners below are sums of these two. At angle
            // 0 and size 64, c is 32 and sn is 0, which gives an upright square.
            float c = std::cos(s.angle) * s.size / 2, sn = std::sin(s.angle) * s.size / 2;
            Color tint{255, 255, 255, 255};
            Quad q{Vertex{s.x - c + sn, s.y - sn - c, 0, 1, tint},
                   Vertex{s.x + c + sn, s.y + sn - c, 1, 1, tint},
                   Vertex{s.x + c - sn, s.y + sn + c, 1, 0, tint},
                   Vertex{s.x - c - sn, s.y - sn + c, 0, 0, tint}};
            scene->renderer->DrawQuad(scene->textures[static_cast<std::size_t>(s.texture)], q,
                                      BlendMode::Alpha, nullptr);
        }
        scene->renderer->EndFrame();
        scene->renderer->Finish();
        // Overwritten each round, so the counter shows the last frame and not a total.
        drawCalls = scene->renderer->LastFrameStats().drawCalls;
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCallsPerFrame"] = drawCalls;
    state.counters["sprites"] = kSprites;
}

void BM_SpritesInLayers(benchmark::State& state) {
    DrawFrames(state, false);
}
void BM_SpritesInterleaved(benchmark::State& state) {
    DrawFrames(state, true);
}

// With real time the fps rate is taken against the wall clock, so work done on other threads
// counts too.
BENCHMARK(BM_SpritesInLayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpritesInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
