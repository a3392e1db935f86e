/*
 * Checks that a shader cache asks the renderer for each named program once and hands out the
 * stored result afterwards. A fake renderer records each compile request, so the tests can tell a
 * cached answer from a repeated compile. The record also shows the paths the cache passed on, with
 * or without a path resolver.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/ShaderCache.h"

namespace Vesk {
namespace {

// Compiles nothing; remembers what it was asked for. Programs named "broken" fail.
class FakeRenderer : public platform::Renderer {
public:
    // Name() returns a reference to the member, so it is valid only while the program lives.
    struct Program : platform::ShaderProgram {
        explicit Program(std::string n) : name(std::move(n)) {}
        const std::string& Name() const override { return name; }
        std::string name;
    };
    std::vector<std::string> compiled;  // "name|vertex|fragment"

    // The overrides besides CompileProgram do nothing; they are here because the interface's pure
    // functions must be defined before the fake can be created.
    platform::TexturePtr LoadTexture(const std::string&) override { return nullptr; }
    platform::TexturePtr CreateTexture(const std::string&, int, int, const std::uint8_t*) override {
        return nullptr;
    }
    platform::ShaderPtr CompileProgram(const std::string& name, const std::string& vertexPath,
                                       const std::string& fragmentPath) override {
        // Recorded before the failure check, so a failed attempt leaves an entry too. The failure
        // test relies on this to see whether a second request was made.
        compiled.push_back(name + "|" + vertexPath + "|" + fragmentPath);
        if (name == "broken") return nullptr;
        // Each call makes a new object, so equal pointers in the tests mean the program was
        // reused.
        return std::make_shared<Program>(name);
    }
    int TargetWidth() const override { return 0; }
    int TargetHeight() const override { return 0; }
    void BeginFrame(platform::Color) override {}
    void DrawQuad(const platform::TexturePtr&, const platform::Quad&, platform::BlendMode,
                  const platform::ShaderPtr&) override {}
    void SetScissor(int, int, int, int) override {}
    void EndFrame() override {}
    bool ReadPixels(platform::Image&) override { return false; }
    platform::RenderStats LastFrameStats() const override { return {}; }
};

TEST(ShaderCache, CompilesEachProgramOnce) {
    FakeRenderer renderer;
    ShaderCache cache(renderer);
    auto grey = cache.GetGrayShader();
    auto normal = cache.GetNormalShader();
    // Stops the test on null before the names are read through these pointers.
    ASSERT_TRUE(grey);
    ASSERT_TRUE(normal);
    EXPECT_EQ(grey->Name(), "grey");
    EXPECT_EQ(normal->Name(), "normal");
    EXPECT_EQ(cache.GetGrayShader(), grey);
    EXPECT_EQ(cache.GetNormalShader(), normal);
    // Four requests leave two entries, in the order of first use. Without a resolver the paths go
    // through unchanged.
    EXPECT_EQ(renderer.compiled,
              (std::vector<std::string>{
                  "grey|data/game/res/shaders/grey.vsh|data/game/res/shaders/grey.fsh",
                  "normal|data/game/res/shaders/normal.vsh|data/game/res/shaders/normal.fsh",
              }));
}

TEST(ShaderCache, FailureIsRememberedAndPathsResolved) {
    FakeRenderer renderer;
    // The resolver is applied to both paths but not to the name: "b.vsh" becomes "/data/b.vsh".
    ShaderCache cache(renderer, [](const std::string& p) { return "/data/" + p; });
    EXPECT_FALSE(cache.Get("broken", "b.vsh", "b.fsh"));
    EXPECT_FALSE(cache.Get("broken", "b.vsh", "b.fsh"));
    // Has() tells that a name was already tried, not that its program is usable.
    EXPECT_TRUE(cache.Has("broken"));
    EXPECT_EQ(renderer.compiled, (std::vector<std::string>{"broken|/data/b.vsh|/data/b.fsh"}));
}

}  // namespace
}  // namespace Vesk
