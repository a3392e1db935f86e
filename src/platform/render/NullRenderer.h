#pragma once

#include <map>
#include <string>

#include "platform/render/Renderer.h"

namespace Vesk::platform {

// Draws nothing: keeps textures as sizes and counts quads and batches the way the GL renderer
// would, so logic tests and headless runs see the same stats and failures.
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(int width = 1024, int height = 768) : width_(width), height_(height) {}

    // Reads the size from a PNG header, or through SDL_image for other formats; null with a
    // logged line when the file is missing or not a picture.
    TexturePtr LoadTexture(const std::string& path) override;
    TexturePtr CreateTexture(const std::string& name, int width, int height, const std::uint8_t* rgba) override;
    // Checks that both files can be read; null with a logged line when not.
    ShaderPtr CompileProgram(const std::string& name, const std::string& vertexPath,
                             const std::string& fragmentPath) override;

    int TargetWidth() const override { return width_; }
    int TargetHeight() const override { return height_; }
    void BeginFrame(Color clear) override;
    void DrawQuad(const TexturePtr& texture, const Quad& quad, BlendMode blend, const ShaderPtr& shader) override;
    void SetScissor(int x, int y, int width, int height) override;
    void EndFrame() override;
    bool ReadPixels(Image&) override { return false; }
    RenderStats LastFrameStats() const override { return lastStats_; }

    Color LastClearColor() const { return clear_; }
    int FramesDrawn() const { return frames_; }

private:
    int width_, height_;
    Color clear_;
    int frames_ = 0;
    bool inFrame_ = false;
    bool batchOpen_ = false;
    const Texture* batchTexture_ = nullptr;
    const ShaderProgram* batchShader_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Alpha;
    RenderStats stats_, lastStats_;
};

}  // namespace Vesk::platform
