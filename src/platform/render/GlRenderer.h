#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace Vesk::platform {

class Window;
struct GlFunctions;

// Draws through OpenGL ES 2.0 (or the same calls on a desktop context) into an offscreen target of
// the window's frame size, then shows that target on the window; the target is what ReadPixels
// reads, so headless runs can take screenshots. The window's owner swaps its buffers after
// EndFrame.
class GlRenderer : public Renderer {
public:
    // Null with a logged line when the context lacks what is needed.
    static std::unique_ptr<GlRenderer> Create(Window& window);
    ~GlRenderer() override;

    TexturePtr LoadTexture(const std::string& path) override;
    TexturePtr CreateTexture(const std::string& name, int width, int height,
                             const std::uint8_t* rgba) override;
    ShaderPtr CompileProgram(const std::string& name, const std::string& vertexPath,
                             const std::string& fragmentPath) override;
    // The same from source texts (tests, built-in programs).
    ShaderPtr CompileProgramSource(const std::string& name, const std::string& vertexSource,
                                   const std::string& fragmentSource);

    int TargetWidth() const override { return width_; }
    int TargetHeight() const override { return height_; }

    void BeginFrame(Color clear) override;
    void DrawQuad(const TexturePtr& texture, const Quad& quad, BlendMode blend,
                  const ShaderPtr& shader) override;
    void SetScissor(int x, int y, int width, int height) override;
    void EndFrame() override;
    bool ReadPixels(Image& out) override;
    RenderStats LastFrameStats() const override { return lastStats_; }

    // Waits until the GPU has drawn everything submitted (benchmarks measure whole frames).
    void Finish();

    // The program used for a null shader.
    const ShaderPtr& DefaultProgram() const { return defaultProgram_; }

private:
    explicit GlRenderer(Window& window);
    bool Init();
    bool MakeTarget(int width, int height);
    void Flush();
    void Present();
    void DrainOffscreenQueue();

    Window& window_;
    std::unique_ptr<GlFunctions> gl_;
    std::shared_ptr<bool> alive_;  // textures and programs freed after the renderer skip the GL calls
    int width_ = 0, height_ = 0;
    unsigned framebuffer_ = 0, colorTexture_ = 0;
    unsigned vertexBuffer_ = 0, indexBuffer_ = 0;
    ShaderPtr defaultProgram_;
    ShaderPtr presentProgram_;
    TexturePtr white_;
    std::map<std::string, std::weak_ptr<Texture>> loaded_;

    // The batch being collected.
    std::vector<Vertex> vertices_;
    TexturePtr batchTexture_;
    ShaderPtr batchShader_;
    BlendMode batchBlend_ = BlendMode::Alpha;
    bool inFrame_ = false;
    bool frameDone_ = false;
    RenderStats stats_, lastStats_;
    long long offscreenFrames_ = 0;
};

}  // namespace Vesk::platform
